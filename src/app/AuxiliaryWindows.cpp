#include "app/AuxiliaryWindows.h"

#include "window-kit/WindowGeometry.h"

#include <QGuiApplication>
#include <QScreen>

namespace nembor {

namespace {

constexpr QSize helpContentSize{900, 640};

} // namespace

void centreOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

const QString AuxiliaryWindows::about = QStringLiteral("about");
const QString AuxiliaryWindows::help = QStringLiteral("help");
const QString AuxiliaryWindows::welcome = QStringLiteral("welcome");
const QString AuxiliaryWindows::review = QStringLiteral("review");

AuxiliaryWindows::AuxiliaryWindows(QObject* parent) : QObject(parent) {}

void AuxiliaryWindows::setMaker(const QString& key, Maker maker) {
    makers_.insert(key, std::move(maker));
}

QWidget* AuxiliaryWindows::make(const QString& key, const Maker& maker) {
    if (!maker) return nullptr;
    QWidget* window = maker();
    if (!window) return nullptr;
    // Closing only hides the window; it lives for the rest of the run.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (setup_) setup_(key, window);
    if (key == help) {
        window->resize(helpContentSize);
        keepWindowGeometry(window, QStringLiteral("Help"));
    } else {
        window->adjustSize();
    }
    centreOnScreen(window);
    windows_.insert(key, window);
    return window;
}

void AuxiliaryWindows::show(const QString& key, const Maker& maker) {
    QWidget* window = windows_.value(key);
    if (!window) window = make(key, maker);
    if (!window) return;
    if (window->isMinimized()) window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

void AuxiliaryWindows::show(const QString& key) {
    if (key == review && beforeReview_) beforeReview_();
    show(key, makers_.value(key));
}

void AuxiliaryWindows::close(const QString& key) {
    if (QWidget* window = windows_.value(key)) window->close();
}

QWidget* AuxiliaryWindows::window(const QString& key) const {
    return windows_.value(key);
}

} // namespace nembor
