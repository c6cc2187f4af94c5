#include "app/SelfUpdateView.h"

#include "app/AboutView.h"
#include "app/AuxiliaryWindows.h"
#include "platform/gui/Theme.h"
#include "settings-kit/RZStyle.h"
#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace nembor {

namespace {

constexpr int iconSize = 52;
constexpr int progressSteps = 1000;

// The floating window around the view: no title bar, moved by dragging its background, a thin
// border so it stands apart from what lies behind it. Only the installer closes it (the run it
// shows goes on whatever the window manager asks).
class SelfUpdatePanelWindow : public QWidget {
public:
    void dismiss() {
        dismissed_ = true;
        close();
    }

    SelfUpdatePanelWindow()
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setObjectName(QStringLiteral("selfUpdatePanel"));
        setWindowTitle(SelfUpdatePanel::title());
        setAttribute(Qt::WA_DeleteOnClose);
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        if (!dismissed_) event->ignore();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) dragOffset_ = event->globalPosition().toPoint() - pos();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - dragOffset_);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().window());
        painter.setPen(themeColor(ThemeRole::separator, palette()));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    QPoint dragOffset_;
    bool dismissed_ = false;
};

} // namespace

SelfUpdateView::SelfUpdateView(SelfUpdateProgress& progress, std::function<void()> cancel,
                               std::function<void()> quit, QWidget* parent)
    : QWidget(parent), progress_(progress), cancel_(std::move(cancel)), quit_(std::move(quit)) {
    setFixedWidth(contentWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    auto* icon = new QLabel(this);
    icon->setPixmap(appIconPixmap(iconSize * 2));
    icon->setScaledContents(true);
    icon->setFixedSize(iconSize, iconSize);
    header->addWidget(icon, 0, Qt::AlignVCenter);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(3);
    auto* title = new QLabel(SelfUpdatePanel::title(), this);
    title->setFont(rzSystemFont(13, QFont::Bold));
    lines->addWidget(title);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setFont(rzSystemFont(11));
    status_->setWordWrap(true);
    lines->addWidget(status_);
    header->addLayout(lines, 1);
    column->addLayout(header);

    bar_ = new QProgressBar(this);
    bar_->setTextVisible(false);
    bar_->setAccessibleName(SelfUpdatePanel::title());
    column->addWidget(bar_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    button_ = new QPushButton(this);
    button_->setAutoDefault(false);
    connect(button_, &QPushButton::clicked, this, &SelfUpdateView::press);
    buttons->addWidget(button_);
    column->addLayout(buttons);

    connect(&progress_, &SelfUpdateProgress::phaseChanged, this, &SelfUpdateView::refresh);
    applyColors();
    refresh();
}

void SelfUpdateView::refresh() {
    const SelfUpdatePhase& phase = progress_.phase();
    status_->setText(SelfUpdatePanel::statusText(phase));
    switch (SelfUpdatePanel::bar(phase)) {
    case SelfUpdatePanel::Bar::determinate:
        bar_->setRange(0, progressSteps);
        bar_->setValue(int(std::lround(std::clamp(phase.fraction.value_or(0), 0.0, 1.0) * progressSteps)));
        bar_->show();
        break;
    case SelfUpdatePanel::Bar::indeterminate:
        bar_->setRange(0, 0);
        bar_->show();
        break;
    case SelfUpdatePanel::Bar::none:
        bar_->hide();
        break;
    }
    const QString buttonTitle = SelfUpdatePanel::buttonTitle(phase);
    button_->setText(buttonTitle);
    button_->setVisible(!buttonTitle.isEmpty());
    button_->setDefault(SelfUpdatePanel::button(phase) == SelfUpdatePanel::Button::restart);
    if (window()) window()->adjustSize();
}

void SelfUpdateView::press() {
    switch (SelfUpdatePanel::button(progress_.phase())) {
    case SelfUpdatePanel::Button::cancel:
        if (cancel_) cancel_();
        break;
    case SelfUpdatePanel::Button::restart:
        if (quit_) quit_();
        break;
    case SelfUpdatePanel::Button::none:
        break;
    }
}

void SelfUpdateView::keyPressEvent(QKeyEvent* event) {
    const SelfUpdatePanel::Button shown = SelfUpdatePanel::button(progress_.phase());
    const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if ((escape && shown == SelfUpdatePanel::Button::cancel) ||
        (enter && shown == SelfUpdatePanel::Button::restart)) {
        button_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelfUpdateView::applyColors() {
    QPalette p = status_->palette();
    p.setColor(QPalette::WindowText, themeColor(ThemeRole::secondaryText, palette()));
    status_->setPalette(p);
}

void SelfUpdateView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyColors();
}

QWidget* makeSelfUpdatePanel(SelfUpdate& installer) {
    auto* window = new SelfUpdatePanelWindow;
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    QPointer<SelfUpdate> weak(&installer);
    auto* view = new SelfUpdateView(
        installer.progress(),
        [weak] {
            if (weak) weak->cancel();
        },
        [weak] {
            if (weak) weak->restart();
        },
        window);
    layout->addWidget(view);
    view->setFocus();
    return window;
}

SelfUpdate::Host selfUpdateHost(SelfUpdate& installer, const QString& siteName) {
    // The one open panel, shared by the host's functions.
    auto panel = std::make_shared<QPointer<QWidget>>();
    const auto bringForward = [panel] {
        QWidget* window = *panel;
        if (!window) return;
        window->show();
        window->raise();
        window->activateWindow();
    };
    SelfUpdate::Host host;
    host.showPanel = [panel, bringForward, weak = QPointer<SelfUpdate>(&installer)](SelfUpdateProgress&) {
        if (!weak) return;
        if (!*panel) {
            *panel = makeSelfUpdatePanel(*weak);
            (*panel)->adjustSize();
            centreOnScreen(*panel);
        }
        bringForward();
    };
    host.raisePanel = bringForward;
    host.closePanel = [panel] {
        if (QWidget* window = *panel) static_cast<SelfUpdatePanelWindow*>(window)->dismiss();
        *panel = nullptr;
    };
    host.fallbackAlert = [siteName](std::function<void(bool)> answer) {
        const SelfUpdate::FallbackAlertText text = SelfUpdate::fallbackAlertText(siteName);
        auto* alert = new QMessageBox(QMessageBox::Warning, alertTitle(), text.message);
        alert->setInformativeText(text.informative);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::ApplicationModal);
        QPushButton* download = alert->addButton(text.download, QMessageBox::AcceptRole);
        QPushButton* cancel = alert->addButton(text.cancel, QMessageBox::RejectRole);
        alert->setDefaultButton(download);
        alert->setEscapeButton(cancel);
        QObject::connect(alert, &QMessageBox::finished, alert, [alert, download, answer = std::move(answer)] {
            answer(alert->clickedButton() == download);
        });
        alert->open();
        alert->raise();
        alert->activateWindow();
    };
    host.openUrl = [](const QUrl& url) { openWebLink(url); };
    return host;
}

} // namespace nembor
