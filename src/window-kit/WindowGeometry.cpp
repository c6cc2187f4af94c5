#include "window-kit/WindowGeometry.h"

#include "platform/core/SettingsStore.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>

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

bool meetsAScreen(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(frame)) return true;
    return false;
}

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
        const QRect before = window->geometry();
        restored = window->restoreGeometry(*saved);
        if (restored && !QGuiApplication::screens().isEmpty() && !meetsAScreen(window)) {
            window->setGeometry(before);
            restored = false;
        }
    }
    new GeometryKeeper(window, key, store);
    return restored;
}

} // namespace nembor
