#include "settings-ui/SettingsWindowController.h"

#include "composition/SoundLibrary.h"
#include "model/Preferences.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/DesktopAppearance.h"
#include "platform/input/RawInputMonitor.h"
#include "services/Reviews.h"
#include "services/ServiceContext.h"
#include "settings-kit/RZAboutPage.h"
#include "settings-kit/RZShell.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZWindow.h"
#include "settings-ui/AnimationSettings.h"
#include "settings-ui/BrandSettings.h"
#include "settings-ui/GeneralSettings.h"
#include "settings-ui/NewProjectSettings.h"
#include "settings-ui/PermissionSettingsView.h"
#include "settings-ui/RecordingSettings.h"
#include "settings-ui/SoundSettings.h"
#include "settings-ui/StorageSettings.h"
#include "settings/SyncSettingsSwitch.h"
#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"
#include "window-kit/WindowGeometry.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}

SettingsHooks& sharedHooks() {
    static SettingsHooks hooks = defaultSettingsHooks();
    return hooks;
}

QString supportLinkTitle() {
    return localized("Support Nembor",
                     "Settings footer and About: the link to the page that supports the maker");
}

// A mug outline with its handle, stroked in the painter's colour.
void drawCoffeeMug(QPainter& painter, const QRectF& square) {
    const qreal u = square.width() / 15.0;
    QPainterPath mug;
    mug.moveTo(square.left() + 2 * u, square.top() + 5 * u);
    mug.lineTo(square.left() + 2 * u, square.top() + 11 * u);
    mug.quadTo(square.left() + 2 * u, square.top() + 14 * u, square.left() + 5 * u, square.top() + 14 * u);
    mug.lineTo(square.left() + 8 * u, square.top() + 14 * u);
    mug.quadTo(square.left() + 11 * u, square.top() + 14 * u, square.left() + 11 * u, square.top() + 11 * u);
    mug.lineTo(square.left() + 11 * u, square.top() + 5 * u);
    mug.closeSubpath();
    mug.moveTo(square.left() + 11 * u, square.top() + 7 * u);
    mug.quadTo(square.left() + 14 * u, square.top() + 7 * u, square.left() + 14 * u, square.top() + 9 * u);
    mug.quadTo(square.left() + 14 * u, square.top() + 11 * u, square.left() + 11 * u, square.top() + 11 * u);
    mug.moveTo(square.left() + 5 * u, square.top() + 1 * u);
    mug.lineTo(square.left() + 5 * u, square.top() + 3 * u);
    mug.moveTo(square.left() + 8 * u, square.top() + 1 * u);
    mug.lineTo(square.left() + 8 * u, square.top() + 3 * u);
    QPen pen(painter.pen().color(), 17.0 / 15.0 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mug);
    painter.restore();
}

} // namespace

SettingsWindowController::SettingsWindowController(SettingsContext context,
                                                   SettingsPermissions::Reader reader, QObject* parent)
    : QObject(parent), context_(std::move(context)), permissions_(std::move(reader)) {}

SettingsWindowController::~SettingsWindowController() {
    // The shared controller outlives the application object: its window went when the application
    // quit (below), and no widget may be deleted once the application object is gone.
    if (QCoreApplication::instance()) delete window_;
}

void SettingsWindowController::setHooks(SettingsHooks hooks) {
    sharedHooks() = std::move(hooks);
}

const SettingsHooks& SettingsWindowController::hooks() {
    return sharedHooks();
}

SettingsWindowController& SettingsWindowController::shared() {
    static SettingsWindowController controller(SettingsContext{SettingsModels::shared(), sharedHooks()});
    return controller;
}

void SettingsWindowController::show(std::optional<SettingsSection> section) {
    shared().open(section);
}

void SettingsWindowController::open(std::optional<SettingsSection> section) {
    if (section) SettingsNavigation::shared().setSection(*section);
    if (!window_) makeWindow();
    permissions_.start();
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

qreal SettingsWindowController::sidebarWidth() const {
    QStringList titles;
    QStringList attention;
    for (SettingsSection section : allSettingsSections) {
        titles << sectionTitle(section);
        if (sectionAttention(section, SettingsPermissions::screenRecordingDenied()))
            attention << sectionTitle(section);
    }
    return RZShell::sidebarWidth(titles, footer(), attention);
}

RZFooter SettingsWindowController::footer() const {
    RZFooter footer;
    footer.linkTitle = supportLinkTitle();
    footer.linkURL = coffeePageURL(interfaceLanguage());
    footer.linkIcon = drawCoffeeMug;
    footer.appName = appShortName();
    footer.version = appBuildNumber().isEmpty()
                         ? appVersion()
                         : appVersion() + QStringLiteral(" (") + appBuildNumber() + QLatin1Char(')');
    footer.appIcon = [](bool dark) { return smallAppIcon(dark).pixmap(16, 16); };
    return footer;
}

RZAboutContent SettingsWindowController::aboutContent() const {
    const SettingsHooks& hooks = context_.hooks;
    const auto open = [open = hooks.openWebLink](QUrl url) {
        return [open, url] {
            if (open) open(url);
        };
    };
    const QString language = interfaceLanguage();
    const QString arrow = QStringLiteral("arrow.up.right");
    RZAboutContent content;
    content.icon = smallAppIcon(false).pixmap(84, 84);
    content.name = appShortName();
    content.versionLine = localized("Version %1").arg(footer().version);
    content.description =
        localized("Screen recordings that look produced: smooth zooms, a clean cursor and exports for every "
                  "platform, without editing skills.");
    content.linksTitle =
        localized("Links", "About: the group of links to the vendor's site, the Welcome Guide and reviews");
    content.links.push_back({QUuid::createUuid(), std::nullopt, ServiceContext::standard().siteName, arrow,
                             open(productPageURL(language))});
    content.links.push_back({QUuid::createUuid(), std::nullopt, localized("Welcome Guide"), std::nullopt,
                             hooks.showWelcomeWindow});
    content.links.push_back({QUuid::createUuid(), std::nullopt,
                             localized("What’s New", "Update alert: opens the release notes"), arrow,
                             open(whatsNewPageURL(language))});
    content.links.push_back({QUuid::createUuid(), std::nullopt,
                             localized("Support", "About: the link to the support page on the vendor's site"),
                             arrow, open(supportPageURL(language))});
    if (context_.models.reviews.isAvailable() && !context_.models.reviews.reviewSent())
        content.links.push_back({QUuid::createUuid(), std::nullopt, localized("Write a Review…"),
                                 std::nullopt, hooks.showReviewWindow});
    content.links.push_back(
        {QUuid::createUuid(), std::nullopt, supportLinkTitle(), arrow, open(coffeePageURL(language))});
    content.privacyTitle = localized("Privacy", "Help topic");
    content.privacyHeadline = localized("No account, no ads, nothing uploaded");
    content.privacyText =
        localized("Kavrel Nembor works entirely on this computer. It has no account and no ads, and it "
                  "uploads nothing: nothing about what you record or how you use it leaves this computer. "
                  "Recordings and exports go only where you save them.");
    content.privacyLink = RZAboutLink{QUuid::createUuid(), std::nullopt, localized("Privacy Policy"), arrow,
                                      open(privacyPageURL())};
    if (!hooks.copyright.isEmpty()) content.legal << hooks.copyright;
    return content;
}

qreal SettingsWindowController::listSidebarWidth(const QStringList& titles, const std::vector<qreal>& extras,
                                                 int sizeMode) {
    const qreal points = sizeMode == 1 ? 11 : sizeMode == 3 ? 15 : 13;
    const qreal inset = sizeMode == 1 ? 62 : sizeMode == 3 ? 70 : 66;
    const QFont font = rzSystemFont(points);
    qreal widest = 0;
    for (qsizetype i = 0; i < titles.size(); ++i)
        widest = std::max(widest, rzTextWidth(titles[i], font) +
                                      (std::size_t(i) < extras.size() ? extras[std::size_t(i)] : 0.0));
    return std::max<qreal>(160, std::ceil(inset + widest + 8));
}

void SettingsWindowController::makeWindow() {
    const qreal width = sidebarWidth();
    window_ = new RZWindow;
    // The window goes before the application object does (it would otherwise go with the shared
    // controller, after the application, when no widget may be deleted any more).
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window_, [this] {
        delete window_;
        window_ = nullptr;
    });
    window_->setWindowTitle(localized("Nembor Settings",
                                      "Title of the Settings window: the app's name without Kavrel, then "
                                      "Settings. Do not translate Nembor."));
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    std::vector<RZSection> sections;
    for (SettingsSection section : allSettingsSections)
        sections.push_back(shellSection(section, SettingsPermissions::screenRecordingDenied()));
    SettingsNavigation& navigation = SettingsNavigation::shared();
    RZBinding<QString> selection{[&navigation] { return sectionID(navigation.section()); },
                                 [&navigation](QString id) {
                                     if (auto section = sectionFromID(id)) navigation.setSection(*section);
                                 }};
    shell_ = new RZShell(
        sections, selection, RZChrome::window,
        localized("Close", "Settings: the button at the top right that closes Settings (Esc too)"),
        appShortName(), footer(), [this] { window_->close(); },
        [this](const RZSection& section) {
            return makePage(sectionFromID(section.id).value_or(SettingsSection::general));
        },
        [](const RZSection&) -> QWidget* { return nullptr; });
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(shell_);
    window_->resize(int(std::ceil(width)) + 600, 600);
    window_->setMinimumSize(int(std::ceil(width)) + 580, 460);
    if (!keepWindowGeometry(window_, QStringLiteral("Settings"), context_.models.defaults) &&
        window_->screen())
        window_->move(window_->screen()->availableGeometry().center() - window_->rect().center());
    context_.models.syncSwitch.setWindow(window_);
    window_->installEventFilter(this);

    connect(&navigation, &SettingsNavigation::sectionChanged, shell_, &RZShell::reload);
    connect(&permissions_, &SettingsPermissions::changed, this, &SettingsWindowController::sectionsChanged);
    connect(&context_.models.reviews, &Reviews::reviewSentChanged, shell_, [&navigation, this] {
        if (navigation.section() == SettingsSection::about) shell_->reload();
    });
}

void SettingsWindowController::sectionsChanged() {
    std::vector<RZSection> sections;
    for (SettingsSection section : allSettingsSections)
        sections.push_back(shellSection(section, SettingsPermissions::screenRecordingDenied()));
    shell_->setSections(std::move(sections));
}

QWidget* SettingsWindowController::makePage(SettingsSection section) {
    QWidget* page = makePageContent(section);
    if (page) page->setAccessibleName(sectionTitle(section));
    return page;
}

QWidget* SettingsWindowController::makePageContent(SettingsSection section) {
    const SettingsModels& models = context_.models;
    switch (section) {
    case SettingsSection::general:
        return new GeneralSettings(context_);
    case SettingsSection::recording:
        return new RecordingSettings(context_, RawInputMonitor::isAvailable);
    case SettingsSection::animation:
        return new AnimationSettings(models.preferences, DesktopAppearance::prefersReducedMotion);
    case SettingsSection::newProjects:
        return new NewProjectSettings(models.preferences, models.looks);
    case SettingsSection::brand:
        return new BrandSettings(models.brand);
    case SettingsSection::sounds:
        return new SoundSettings(models.sounds);
    case SettingsSection::storage:
        return new StorageSettings(models.storage, context_.hooks.showFolder);
    case SettingsSection::permissions:
        return new PermissionSettingsView(permissions_, context_.hooks.relaunchApp);
    case SettingsSection::about:
        return new RZAboutPage(aboutContent(), nullptr);
    }
    return nullptr;
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() == QEvent::WindowActivate) permissions_.refresh();
        if (event->type() == QEvent::Hide) {
            permissions_.stop();
            context_.models.sounds.stopEngine();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace nembor
