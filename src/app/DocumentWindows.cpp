#include "app/DocumentWindows.h"

#include <QDir>
#include <QFileInfo>

namespace nembor {

DocumentWindows::DocumentWindows(QObject* parent) : QObject(parent) {}

void DocumentWindows::setMaker(DocumentKind kind, Maker maker) {
    makers_[static_cast<int>(kind)] = std::move(maker);
}

QString DocumentWindows::key(const QString& location) {
    const QFileInfo info(location);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void DocumentWindows::open(DocumentKind kind, const QString& location) {
    requests_.push_back({kind, location});
    const QString k = key(location);
    if (QWidget* existing = windows_.value(k)) {
        if (existing->isMinimized()) existing->showNormal();
        existing->show();
        existing->raise();
        existing->activateWindow();
        return;
    }
    const Maker& maker = makers_[static_cast<int>(kind)];
    if (!maker) return;
    QWidget* made = maker(location);
    if (!made) return;
    windows_.insert(k, made);
    connect(made, &QObject::destroyed, this, [this, k] { windows_.remove(k); });
    if (installMenu_) installMenu_(made);
    made->show();
    made->raise();
    made->activateWindow();
}

QWidget* DocumentWindows::window(const QString& location) const {
    return windows_.value(key(location));
}

int DocumentWindows::count() const {
    int n = 0;
    for (const auto& window : windows_)
        if (window) ++n;
    return n;
}

} // namespace nembor
