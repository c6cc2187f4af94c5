#include "app/AppInfo.h"

#include <QCoreApplication>

namespace nembor {

QString appDisplayName() {
    const QString name = QCoreApplication::applicationName();
    if (name.isEmpty() || name == QLatin1String("kavrel-nembor")) return QStringLiteral("Kavrel Nembor");
    return name;
}

QString appShortName() {
    QString name = appDisplayName();
    const QString prefix = QStringLiteral("Kavrel ");
    if (name.startsWith(prefix)) name.remove(0, prefix.size());
    return name;
}

QString appVersion() {
#ifdef NEMBOR_VERSION
    return QStringLiteral(NEMBOR_VERSION);
#else
    return QStringLiteral("0.0.0");
#endif
}

} // namespace nembor
