#include "app/AppShell.h"

#include "app/AboutView.h"
#include "app/AppMenus.h"
#include "app/AppQuitting.h"
#include "app/DocumentRouting.h"
#include "app/OpenPanel.h"
#include "editor-ui/EditorWindowController.h"
#include "guide-editor-ui/GuideWindowController.h"
#include "home/LibraryCardContent.h"
#include "model/Preferences.h"
#include "model/ProjectLibrary.h"
#include "model/SampleProject.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/RecentDocuments.h"
#include "platform/input/WindowList.h"
#include "recording-ui/RecoveryAlert.h"
#include "recording/RecordingController.h"
#include "services/InstallCount.h"
#include "services/Reviews.h"
#include "services/Updates.h"
#include "settings-ui/InstallCountSettingsSection.h"
#include "settings-kit/PlainText.h"
#include "settings/NemborSettingsSync.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"
#include "window-kit/WindowGeometry.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaObject>
#include <QProgressDialog>
#include <QStyle>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

constexpr QSize homeWindowSize{960, 640};

void bringForward(QWidget* window) {
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

// What a window manager's title bar takes beside the title: the window's buttons on one side and
// as much room on the other, where the title is centred between them.
constexpr int titleBarButtonsRoom = 2 * 96;

// Sizes a progress window to what it shows: the title whole in its title bar, a margin above the
// text as below the bar (the dialog's own size leaves none above), the text and the bar each at
// their full height.
void fitToContent(QProgressDialog* dialog) {
    QFont titleFont = dialog->font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle());
    const int top = dialog->style()->pixelMetric(QStyle::PM_LayoutTopMargin, nullptr, dialog);
    const QSize content = dialog->sizeHint();
    const QSize size(std::max(content.width(), titleWidth + titleBarButtonsRoom), content.height() + top);
    dialog->setMinimumSize(size);
    dialog->resize(size);
}

} // namespace

QWidget* makeEmptyHomeWindow() {
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("home"));
    window->setWindowTitle(appShortName());
    window->setCentralWidget(new QWidget(window));
    window->resize(homeWindowSize);
    return window;
}

AppShell::AppShell(QObject* parent) : QObject(parent), registry_(ActionRegistry::shared()) {
    delegate_ = new AppDelegate(systemServices(), this);
    declareActions();
}

AppShell::AppShell(LaunchServices services, ActionRegistry& registry, QObject* parent)
    : QObject(parent), registry_(registry) {
    if (!services.openProject)
        services.openProject = [this](const QString& package) {
            documents_.open(DocumentKind::project, package);
        };
    if (!services.openGuide)
        services.openGuide = [this](const QString& package) {
            documents_.open(DocumentKind::guide, package);
        };
    if (!services.showWelcomeWindow)
        services.showWelcomeWindow = [this] { auxiliary_.show(AuxiliaryWindows::welcome); };
    if (!services.showSampleProgress)
        services.showSampleProgress = [this](std::optional<double> part) { showSampleProgress(part); };
    if (!services.showUnopenedDocuments)
        services.showUnopenedDocuments = [this](const QString& message, std::function<void()> dismissed) {
            showUnopenedDocuments(message, std::move(dismissed));
        };
    delegate_ = new AppDelegate(std::move(services), this);
    declareActions();
}

AppShell::~AppShell() {
    delete unopenedAlert_.data();
    // The window controllers outlive the shell: their noters must not call into it once it is gone.
    if (notesOpenedDocuments_) {
        EditorWindowController::setRecentDocumentNoter({});
        GuideWindowController::setRecentDocumentNoter({});
    }
}

LaunchServices AppShell::systemServices() {
    LaunchServices s;
    s.applyAppearance = [] { Preferences::shared().applyAppearance(); };
    s.welcomeGuideSeen = [] {
        return SettingsStore::shared().boolValue(QStringLiteral("welcomeGuideSeen"), false);
    };
    s.markWelcomeGuideSeen = [] {
        SettingsStore::shared().setBool(QStringLiteral("welcomeGuideSeen"), true);
    };
    s.migrateDefaults = [](bool returningUser) {
        StorageLocations::migrateDefaults(SettingsStore::shared(), returningUser);
    };
    s.showWelcomeWindow = [this] { auxiliary_.show(AuxiliaryWindows::welcome); };
    s.startInstallCount = [] { InstallCount::shared().start(); };
    s.startUpdates = [] { Updates::shared().start(); };
    s.startSettingsSync = [] { NemborSettingsSync::start(); };
    s.projectsFolder = [] { return StorageLocations::shared().projectsFolder(); };
    s.migrateOlderProjects = [this](const QString& folder, std::function<void()> done) {
        // Moving whole folders can take long: off the main thread, then back.
        QPointer<AppShell> self(this);
        QThreadPool::globalInstance()->start([folder, self, done = std::move(done)] {
            ProjectLibrary::migrateOlderProjects(folder);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, done] {
                if (self) done();
            });
        });
    };
    s.reloadLibrary = [] { ProjectLibrary::shared().reload(); };
    s.checkRecovery = [this](std::function<void()> done) {
        offerInterruptedSessions(
            [this](const QString& package) { documents_.open(DocumentKind::project, package); },
            [this](const QString& package) { documents_.open(DocumentKind::guide, package); },
            std::move(done));
    };
    s.launchProject = [] { return SettingsStore::shared().textValue(QStringLiteral("openProject")); };
    s.newestPackage = [](const QString& folder) -> std::optional<QString> {
        const std::vector<LibraryItem> items = ProjectLibrary::scan(folder);
        if (items.empty()) return std::nullopt;
        return items.front().url;
    };
    s.openProject = [this](const QString& package) { documents_.open(DocumentKind::project, package); };
    s.openGuide = [this](const QString& package) { documents_.open(DocumentKind::guide, package); };
    s.recordingPhase = [] { return RecordingController::shared().phase(); };
    s.stopRecording = [](std::function<void()> done) {
        RecordingController::shared().stop(std::nullopt, std::move(done));
    };
    s.createSample = [this](std::function<void(double)> progress,
                            std::function<void(std::expected<QString, QString>)> done) {
        SampleProject::start(this, SampleProject::Options::current(), std::move(progress),
                             [done = std::move(done)](std::expected<QString, SampleError> made) {
                                 if (made)
                                     done(*made);
                                 else
                                     done(std::unexpected(made.error().message));
                             });
    };
    s.showSampleProgress = [this](std::optional<double> part) { showSampleProgress(part); };
    s.showError = [](const QString& message) {
        showPlainAlert(QApplication::activeWindow(), alertTitle(), message); // it may quote a path
    };
    s.showUnopenedDocuments = [this](const QString& message, std::function<void()> dismissed) {
        showUnopenedDocuments(message, std::move(dismissed));
    };
    return s;
}

void AppShell::declareActions() {
    AppCommands commands;
    commands.showAbout = [this] { showAboutWindow(); };
    commands.showSettings = [this] { showSettings(); };
    commands.quit = [] { quitAskingFirst(QApplication::activeWindow()); };
    commands.showOpenProjectPanel = [this] { showOpenProjectPanel(); };
    commands.showHelp = [this] { auxiliary_.show(AuxiliaryWindows::help); };
    commands.showWelcome = [this] { auxiliary_.show(AuxiliaryWindows::welcome); };
    commands.showReview = [this] { auxiliary_.show(AuxiliaryWindows::review); };
    commands.openIdeasPage = [] { openIdeasPage(InstallCount::shared()); };
    commands.openPrivacyPolicy = [] { openWebLink(privacyPageURL()); };
    commands.contactSupport = [] { openWebLink(supportMailURL()); };
    const bool own = &registry_ == &ActionRegistry::shared() && !isRunningTests();
    declareAppActions(registry_, std::move(commands), own ? &Updates::shared() : nullptr,
                      own ? &Reviews::shared() : nullptr);
    recentFile_ = RecentDocuments::defaultFile();
    recentMenu_ = std::make_unique<QMenu>();
    recentMenu_->setObjectName(QStringLiteral("openRecentMenu"));
    // The menu shows what was last read at once, and the list is read again meanwhile.
    connect(recentMenu_.get(), &QMenu::aboutToShow, this, &AppShell::refreshRecentDocuments);
    registry_.action(AppAction::openRecent)->setMenu(recentMenu_.get());
    fillRecentMenu();
    refreshRecentDocuments();
    auxiliary_.setMaker(AuxiliaryWindows::about, [this] { return makeAboutWindow(); });
    if (own) auxiliary_.setBeforeReview([] { Reviews::shared().refreshState(); });
    auxiliary_.setWindowSetup([this](const QString& key, QWidget* window) {
        // The help window is a full window with the menu bar; the small ones take the shortcuts.
        if (key == AuxiliaryWindows::help)
            installMenuBar(window);
        else
            registry_.installShortcuts(window);
    });
    documents_.setMenuInstaller([this](QWidget* window) { installMenuBar(window); });
}

QWidget* AppShell::makeAboutWindow() {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    window->setObjectName(QStringLiteral("about"));
    //: Title of the About window; %1 is the application's short name
    window->setWindowTitle(QCoreApplication::translate("AboutView", "About %1").arg(appShortName()));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new AboutView(
        {[this] { auxiliary_.show(AuxiliaryWindows::welcome); }, [this] { showSettings(); }}, window));
    return window;
}

void AppShell::installMenuBar(QWidget* window) {
    QMenuBar* bar = registry_.installMenuBar(window);
    if (qobject_cast<QMainWindow*>(window)) return;
    if (QLayout* layout = window->layout()) layout->setMenuBar(bar);
}

void AppShell::showHomeWindow() {
    if (!home_) {
        home_ = homeMaker_ ? homeMaker_() : makeEmptyHomeWindow();
        if (!home_) return;
        home_->setAttribute(Qt::WA_DeleteOnClose, false);
        keepWindowOnScreen(home_);
        installMenuBar(home_);
    }
    bringForward(home_);
}

void AppShell::start(const QStringList& documents) {
    showHomeWindow();
    delegate_->finishLaunching();
    delegate_->openDocuments(documents);
}

namespace {

// Activates its window once the window manager has mapped it: a request about a window that the
// manager does not manage yet is dropped (ours goes over a connection of its own, and may reach the
// server before the window's map request does).
class ActivateWhenExposed : public QObject {
public:
    explicit ActivateWhenExposed(QWindow* window) : QObject(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed()) {
            if (WindowList* windows = WindowList::shared()) windows->activate(std::uint32_t(window->winId()));
            window->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

// Asks the window manager to activate the window, as a pager does (a later launch is the
// person's own request), and ends the launch's startup notification.
void activateForLaunch(QWidget* window, const QString& activationToken) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    WindowList* windows = WindowList::shared();
    if (!windows) return;
    if (window && window->isVisible()) {
        QWindow* handle = window->windowHandle();
        if (handle && !handle->isExposed())
            new ActivateWhenExposed(handle);
        else
            windows->activate(std::uint32_t(window->winId()));
    }
    windows->endStartupNotification(activationToken);
}

} // namespace

void AppShell::openFromLaterLaunch(const QStringList& documents, const QString& activationToken) {
    if (documents.isEmpty()) {
        reopen(activationToken);
        return;
    }
    delegate_->openDocuments(documents);
    QWidget* opened = nullptr;
    for (const QString& document : documents)
        if (QWidget* window = documents_.window(document)) opened = window;
    activateForLaunch(opened, activationToken);
}

void AppShell::reopen(const QString& activationToken) {
    if (!delegate_->handleReopen()) {
        activateForLaunch(nullptr, activationToken);
        return;
    }
    // Starting the program again with nothing given asks for the home window: it comes back, in
    // front of the application's other windows, with the focus.
    showHomeWindow();
    activateForLaunch(home_, activationToken);
}

void AppShell::showUnopenedDocuments(const QString& message, std::function<void()> dismissed) {
    if (unopenedAlert_) {
        unopenedAlert_->setText(message);
        return;
    }
    // Not waited for: requests from outside keep being answered while it shows.
    auto* alert = new QMessageBox(QMessageBox::Warning, alertTitle(), message, QMessageBox::Ok,
                                  QApplication::activeWindow());
    alert->setObjectName(QStringLiteral("unopenedDocumentsAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    showAsPlainText(alert); // it quotes paths
    connect(alert, &QObject::destroyed, this, [dismissed = std::move(dismissed)] {
        if (dismissed) dismissed();
    });
    unopenedAlert_ = alert;
    alert->open();
}

QMessageBox* AppShell::unopenedDocumentsAlert() const {
    return unopenedAlert_.data();
}

void AppShell::showOpenProjectPanel() {
    const QStringList chosen = OpenPanel::choose(delegate_->services().projectsFolder());
    for (const QString& package : chosen)
        delegate_->route(package);
}

void AppShell::showSampleProgress(std::optional<double> part) {
    if (!part) {
        if (sampleProgress_) sampleProgress_->deleteLater();
        sampleProgress_ = nullptr;
        return;
    }
    if (!sampleProgress_) {
        auto* dialog = new QProgressDialog;
        dialog->setObjectName(QStringLiteral("sampleProgress"));
        //: Title of the small window that shows the sample project being made
        dialog->setWindowTitle(QCoreApplication::translate("AppShell", "Sample Project"));
        //: Shown while the sample project is made, above its progress bar
        dialog->setLabelText(QCoreApplication::translate("AppShell", "Making the sample project…"));
        dialog->setAccessibleName(dialog->labelText());
        dialog->setCancelButton(nullptr);
        dialog->setRange(0, 100);
        dialog->setMinimumDuration(0);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setWindowModality(Qt::NonModal);
        registry_.installShortcuts(dialog);
        sampleProgress_ = dialog;
        dialog->setValue(0);
        fitToContent(dialog);
    }
    sampleProgress_->setValue(int(std::lround(std::clamp(*part, 0.0, 1.0) * 100)));
    bringForward(sampleProgress_);
}

namespace {

RecentApplication recentApplication() {
    QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty()) name = QStringLiteral("com.tovu.KavrelNembor");
    return {name, QStringLiteral("'kavrel-nembor %u'")};
}

// Runs `opened` once the window's session has read its package; nothing when it fails or the window
// closes first.
template <typename Session>
void whenOpened(Session& session, QObject* context, std::function<void()> opened) {
    if (session.state() == Session::State::ready) {
        opened();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&session, &Session::stateChanged, context, [&session, connection, opened] {
        if (session.state() == Session::State::ready) opened();
        if (session.state() == Session::State::ready || session.state() == Session::State::failed)
            QObject::disconnect(*connection);
    });
}

} // namespace

void AppShell::noteRecentDocument(const QString& package) {
    const QString mimeType = documentKind(package) == DocumentKind::guide
                                 ? QStringLiteral("application/x-kavrelnembor-guide")
                                 : QStringLiteral("application/x-kavrelnembor-project");
    // Reading and writing the list may take a moment when it is long: off the main thread. The
    // menu reads it again afterwards.
    QPointer<AppShell> self(this);
    QThreadPool::globalInstance()->start(
        [self, package, mimeType, file = recentFile_, application = recentApplication()] {
            RecentDocuments::note(package, mimeType, application, QDateTime::currentDateTimeUtc(), file);
            QMetaObject::invokeMethod(QCoreApplication::instance(), [self, file] {
                if (self && self->recentFile_ == file) self->refreshRecentDocuments();
            });
        });
}

void AppShell::noteOpenedDocuments() {
    notesOpenedDocuments_ = true;
    EditorWindowController::setRecentDocumentNoter([this](const QString& path) {
        if (EditorWindow* window = EditorWindowController::windowFor(path))
            whenOpened(window->session(), this, [this, path] { noteRecentDocument(path); });
    });
    GuideWindowController::setRecentDocumentNoter([this](const QString& path) {
        if (GuideWindow* window = GuideWindowController::windowFor(path))
            whenOpened(window->session(), this, [this, path] { noteRecentDocument(path); });
    });
}

void AppShell::setRecentDocumentsFile(const QString& file) {
    recentFile_ = file;
    recentItems_.clear();
    fillRecentMenu();
    refreshRecentDocuments();
}

QString AppShell::recentItemText(const RecentItem& item) {
    const QString title = plainMenuText(item.title);
    if (!item.guide) return title;
    //: An item of File > Open Recent that is a guide; %1 is the guide's title
    return QCoreApplication::translate("AppShell", "%1 — Guide").arg(title);
}

void AppShell::refreshRecentDocuments() {
    const quint64 generation = ++recentGeneration_;
    QPointer<AppShell> self(this);
    QThreadPool::globalInstance()->start([self, generation, file = recentFile_,
                                          name = recentApplication().name] {
        // Each package is read as the library reads it; a project whose record cannot be read is
        // not offered, as the library does not show it.
        std::vector<RecentItem> items;
        for (const RecentDocument& document : RecentDocuments::list(name, 10, file)) {
            const std::optional<LibraryItem> item = ProjectLibrary::libraryItem(document.path);
            if (!item) continue;
            const LibraryCardContent card = libraryCardContent(*item);
            items.push_back({document.path, card.title, card.isGuide});
        }
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, generation, items = std::move(items)] {
            if (!self || generation != self->recentGeneration_) return;
            self->recentItems_ = items;
            self->fillRecentMenu();
            Q_EMIT self->recentDocumentsRead();
        });
    });
}

void AppShell::fillRecentMenu() {
    recentMenu_->clear();
    for (const RecentItem& document : recentItems_) {
        QAction* item = recentMenu_->addAction(recentItemText(document));
        item->setToolTip(plainToolTip(document.path));
        item->setStatusTip(document.path);
        connect(item, &QAction::triggered, this, [this, path = document.path] { delegate_->route(path); });
    }
    recentMenu_->addSeparator();
    //: Last item of File > Open Recent: takes this application's documents off the desktop's list
    QAction* clear = recentMenu_->addAction(QCoreApplication::translate("AppShell", "Clear Menu"));
    clear->setEnabled(!recentItems_.empty());
    connect(clear, &QAction::triggered, this, &AppShell::clearRecentDocuments);
}

void AppShell::clearRecentDocuments() {
    recentItems_.clear();
    fillRecentMenu();
    ++recentGeneration_; // a reading under way is out of date
    QPointer<AppShell> self(this);
    QThreadPool::globalInstance()->start([self, file = recentFile_, name = recentApplication().name] {
        RecentDocuments::forget(name, file);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, file] {
            if (self && self->recentFile_ == file) self->refreshRecentDocuments();
        });
    });
}

QWidget* AppShell::sampleProgressWindow() const {
    return sampleProgress_;
}

void AppShell::showAboutWindow() {
    auxiliary_.show(AuxiliaryWindows::about);
}

void AppShell::showSettings() {
    if (showSettings_) showSettings_();
}

} // namespace nembor
