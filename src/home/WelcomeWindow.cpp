#include "home/WelcomeWindow.h"

#include "platform/core/SettingsStore.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/RZAccessibility.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/AppValues.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace nembor {

namespace {

QFont pixelFont(const QFont& base, int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font(base);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

QPixmap badge(int number, const QColor& fill) {
    QPixmap pixmap(26, 26);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, 26, 26));
    QFont font;
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(themeTextOn(fill));
    painter.drawText(QRect(0, 0, 26, 26), Qt::AlignCenter, QString::number(number));
    return pixmap;
}

// A card's rounded background: the text colour at 5 % over the window.
class CardFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = themeColor(ThemeRole::primaryText, palette());
        fill.setAlphaF(0.05);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

WelcomeWindow::Services withDefaults(WelcomeWindow::Services services) {
    if (!services.defaults) services.defaults = &SettingsStore::shared();
    if (!services.screenAccess) services.screenAccess = currentScreenAccess;
    return services;
}

} // namespace

WelcomeWindow::WelcomeWindow(Services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      services_(withDefaults(std::move(services))), defaults_(*services_.defaults) {
    //: Welcome Guide: window title and heading, the app's name without Kavrel
    const QString heading = tr("Welcome to Nembor");
    setWindowTitle(heading);
    // Assistive technologies list it among the application's windows as a frame, not a filler.
    rzSetAccessibleRole(this, QAccessible::Window);
    ActionRegistry::shared().installShortcuts(this);
    access_ = services_.screenAccess();
    requested_ = defaults_.boolValue(QStringLiteral("screenRecordingRequested"), false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QWidget(this);
    header->setFixedWidth(580);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(28, 34, 28, 24);
    headerColumn->setSpacing(8);
    icon_ = new QLabel(header);
    icon_->setFixedSize(84, 84);
    auto* title = new QLabel(heading, header);
    title->setFont(pixelFont(font(), 26, QFont::Bold));
    auto* subtitle = new QLabel(tr("From screen recording to finished video in three steps."), header);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    headerColumn->addWidget(icon_, 0, Qt::AlignHCenter);
    headerColumn->addWidget(title, 0, Qt::AlignHCenter);
    headerColumn->addWidget(subtitle, 0, Qt::AlignHCenter);
    column->addWidget(header);

    auto* cards = new QWidget(this);
    cards->setFixedWidth(580);
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(28, 0, 28, 0);
    cardColumn->setSpacing(12);

    auto* permissionButtons = new QWidget;
    auto* buttonRow = new QHBoxLayout(permissionButtons);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    check_ = new QLabel(permissionButtons);
    check_->setAccessibleName(tr("Screen & System Audio Recording is on"));
    continue_ =
        new QPushButton(welcomePermissionButtons(WelcomePermission::notAsked).front(), permissionButtons);
    restart_ = new QPushButton(welcomePermissionButtons(WelcomePermission::asked).front(), permissionButtons);
    buttonRow->addWidget(check_);
    buttonRow->addWidget(continue_);
    buttonRow->addWidget(restart_);
    connect(continue_, &QPushButton::clicked, this, [this] {
        requested_ = true;
        defaults_.setBool(QStringLiteral("screenRecordingRequested"), true);
        // Nothing asks the person here: access is there or it is not.
        access_ = services_.screenAccess();
        refresh();
    });
    connect(restart_, &QPushButton::clicked, this, [this] {
        if (services_.relaunch) services_.relaunch();
    });
    cardColumn->addWidget(
        makeCard(1, tr("Screen & System Audio Recording"), &permissionDetail_, permissionButtons));

    recordSymbol_ = new QLabel;
    QLabel* recordDetail = nullptr;
    cardColumn->addWidget(makeCard(2, tr("Record"), &recordDetail, recordSymbol_));
    recordDetail->setText(
        tr("Choose Record Video, Create Guide or Video + Guide, then a display or a window. After a "
           "short countdown Nembor starts; the control bar pauses and stops it. Just use your "
           "computer as usual: clicks become smooth zooms, or steps of your guide."));

    auto* sample = new QPushButton(tr("Try a Sample"));
    QLabel* polishDetail = nullptr;
    cardColumn->addWidget(makeCard(3, tr("Polish and export"), &polishDetail, sample));
    polishDetail->setText(
        tr("The editor opens with zooms, background and cursor already done, or with your guide's "
           "steps. Add text or describe the steps, then export a video for YouTube, Shorts, LinkedIn "
           "or X, or a guide as PDF, web page or Markdown."));
    connect(sample, &QPushButton::clicked, this, [this] {
        if (services_.openSampleProject) services_.openSampleProject();
        markSeen();
        if (services_.onDone) services_.onDone();
    });
    column->addWidget(cards);

    auto* footer = new QWidget(this);
    footer->setFixedWidth(580);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(28, 26, 28, 26);
    bottom_ = new QPushButton(footer);
    bottom_->setObjectName(QStringLiteral("bottomButton"));
    bottom_->setMinimumSize(120, 32);
    bottom_->setDefault(true);
    bottom_->setAutoDefault(true);
    footerRow->addStretch(1);
    footerRow->addWidget(bottom_);
    footerRow->addStretch(1);
    column->addWidget(footer);
    connect(bottom_, &QPushButton::clicked, this, &WelcomeWindow::done);

    timer_ = new QTimer(this);
    timer_->setInterval(services_.pollMilliseconds);
    connect(timer_, &QTimer::timeout, this, &WelcomeWindow::tick);
    timer_->start();

    refreshColors();
    refresh();
    bottom_->setFocus();
}

WelcomeWindow::~WelcomeWindow() = default;

QWidget* WelcomeWindow::makeCard(int number, const QString& title, QLabel** detail, QWidget* accessory) {
    auto* card = new CardFrame;
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    auto* numberLabel = new QLabel(card);
    numberLabel->setFixedSize(26, 26);
    numberLabel->setProperty("number", number);
    badges_.push_back(numberLabel);
    row->addWidget(numberLabel, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleLabel = new QLabel(title, card);
    titleLabel->setFont(pixelFont(font(), 14, QFont::DemiBold));
    *detail = new QLabel(card);
    (*detail)->setWordWrap(true);
    (*detail)->setFont(pixelFont(font(), 12));
    (*detail)->setProperty("secondary", true);
    texts->addWidget(titleLabel);
    texts->addWidget(*detail);
    row->addLayout(texts, 1);
    accessory->setParent(card);
    accessory->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(accessory, 0, Qt::AlignVCenter);
    cards_.push_back(card);
    return card;
}

void WelcomeWindow::tick() {
    access_ = services_.screenAccess();
    refresh();
}

void WelcomeWindow::refresh() {
    const WelcomePermission state = permission();
    permissionDetail_->setText(welcomePermissionDetail(state, access_.waylandSession));
    check_->setVisible(state == WelcomePermission::granted);
    continue_->setVisible(state == WelcomePermission::notAsked);
    restart_->setVisible(state == WelcomePermission::asked);
    bottom_->setText(welcomeBottomButtonTitle(state));
}

void WelcomeWindow::refreshColors() {
    const bool dark = themeIsDark(palette());
    QIcon app = QApplication::windowIcon();
    if (app.isNull()) app = smallAppIcon(dark);
    icon_->setPixmap(app.pixmap(QSize(84, 84)));
    for (QLabel* label : badges_)
        label->setPixmap(badge(label->property("number").toInt(), appAccentColor(dark)));
    check_->setPixmap(
        symbolPixmap(QStringLiteral("checkmark.circle.fill"), 24, themeColor(ThemeRole::positive, dark)));
    recordSymbol_->setPixmap(symbolPixmap(QStringLiteral("record.circle"), 24, appAccentStrongColor(dark)));
    const QColor secondary = themeColor(ThemeRole::secondaryText, dark);
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property("secondary").toBool() || label->objectName() == QLatin1String("subtitle"))
            setTextColor(label, secondary);
    const QColor accent = appAccentColor(dark);
    continue_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; "
                                            "padding: 4px 12px; font-weight: 600; }")
                                 .arg(accent.name(), themeTextOn(accent).name()));
}

void WelcomeWindow::markSeen() {
    defaults_.setBool(QStringLiteral("welcomeGuideSeen"), true);
}

void WelcomeWindow::done() {
    markSeen();
    if (services_.onDone)
        services_.onDone();
    else
        close();
}

void WelcomeWindow::closeEvent(QCloseEvent* event) {
    markSeen();
    QWidget::closeEvent(event);
}

void WelcomeWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && bottom_) refreshColors();
}

void WelcomeWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        bottom_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace nembor
