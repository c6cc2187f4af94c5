#include "window-kit/WindowGeometry.h"

#include "platform/core/SettingsStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace nembor {

namespace {

class GeometryKeeper : public QObject {
public:
    GeometryKeeper(QWidget* window, QString key, SettingsStore& store)
        : QObject(window), window_(window), key_(std::move(key)), store_(&store) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Close:
            case QEvent::Hide:
                if (window_->isVisible() || event->type() != QEvent::Resize) save();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void save() {
        if (store_ && window_) store_->setBytes(key_, window_->saveGeometry());
    }

    QPointer<QWidget> window_;
    QString key_;
    QPointer<SettingsStore> store_;
};

QList<QRect> availableScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    return areas;
}

// Moves the window so that its frame lies where placedOnScreen puts it.
void placeOnScreen(QWidget* window) {
    const QList<QRect> screens = availableScreenAreas();
    if (screens.isEmpty() || window->isMaximized() || window->isFullScreen()) return;
    const QRect frame = window->frameGeometry();
    const QRect placed = placedOnScreen(frame, screens);
    if (placed.topLeft() != frame.topLeft())
        window->move(window->pos() + (placed.topLeft() - frame.topLeft()));
}

// Places the window on the screens each time it is shown.
class ScreenKeeper : public QObject {
public:
    explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            placeOnScreen(window_);
            // Again once the window system has given the window its frame.
            QTimer::singleShot(0, this, [this] {
                if (window_->isVisible()) placeOnScreen(window_);
            });
        }
        return false;
    }

private:
    QWidget* window_;
};

} // namespace

QString windowGeometryKey(const QString& name) {
    return QStringLiteral("windowFrame.") + name;
}

bool keepWindowGeometry(QWidget* window, const QString& name) {
    return keepWindowGeometry(window, name, SettingsStore::shared());
}

bool keepWindowGeometry(QWidget* window, const QString& name, SettingsStore& store) {
    const QString key = windowGeometryKey(name);
    bool restored = false;
    if (const auto saved = store.bytesValue(key)) {
        restored = window->restoreGeometry(*saved);
        if (restored) placeOnScreen(window);
    }
    new GeometryKeeper(window, key, store);
    keepWindowOnScreen(window);
    return restored;
}

QRect placedOnScreen(const QRect& frame, const QList<QRect>& screens) {
    if (screens.isEmpty() || frame.isEmpty()) return frame;
    qsizetype best = 0;
    qint64 bestArea = -1;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens[i].contains(frame)) return frame;
        const QRect shared = screens[i].intersected(frame);
        const qint64 area = shared.isEmpty() ? 0 : qint64(shared.width()) * shared.height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    const QRect& screen = screens[best];
    QRect placed = frame;
    placed.moveLeft(
        std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() - frame.width() + 1)));
    placed.moveTop(
        std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() - frame.height() + 1)));
    return placed;
}

void keepWindowOnScreen(QWidget* window) {
    if (!window) return;
    for (QObject* child : window->children())
        if (dynamic_cast<ScreenKeeper*>(child)) return;
    new ScreenKeeper(window);
}

} // namespace nembor
