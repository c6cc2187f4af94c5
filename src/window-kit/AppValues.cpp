#include "window-kit/AppValues.h"

#include "platform/gui/Theme.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>

namespace nembor {

QString appVersion() {
#ifdef NEMBOR_VERSION
    return QStringLiteral(NEMBOR_VERSION);
#else
    return {};
#endif
}

QString appBuildNumber() {
#ifdef NEMBOR_BUILD_NUMBER
    return QStringLiteral(NEMBOR_BUILD_NUMBER);
#else
    return {};
#endif
}

QColor appAccentColor(bool dark) {
    return themeColor(ThemeRole::appAccent, dark);
}

QColor appAccentStrongColor(bool dark) {
    return themeColor(ThemeRole::appAccentStrong, dark);
}

QColor appAccentColor(const QPalette& palette) {
    return appAccentColor(themeIsDark(palette));
}

QColor appAccentStrongColor(const QPalette& palette) {
    return appAccentStrongColor(themeIsDark(palette));
}

QIcon smallAppIcon(bool dark) {
    static QHash<bool, QIcon> cache;
    const auto it = cache.constFind(dark);
    if (it != cache.constEnd()) return *it;
    const QString resource = dark ? QStringLiteral(":/icons/SmallAppIcon-dark.png")
                                  : QStringLiteral(":/icons/SmallAppIcon-light.png");
    QIcon icon = QFile::exists(resource) ? QIcon(resource) : QGuiApplication::windowIcon();
    cache.insert(dark, icon);
    return icon;
}

} // namespace nembor
