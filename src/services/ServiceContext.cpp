#include "services/ServiceContext.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSysInfo>

#include <ctime>

namespace nembor {

SystemVersion parseSystemVersion(const QString& text) {
    int numbers[3] = {0, 0, 0};
    int index = 0;
    for (const QString& piece : text.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        if (index == 3) break;
        bool ok = false;
        const int value = piece.toInt(&ok, 10);
        numbers[index++] = ok ? value : 0;
    }
    return {numbers[0], numbers[1], numbers[2]};
}

QString osVersionText(const SystemVersion& version) {
    QString text = QStringLiteral("%1.%2").arg(version.major).arg(version.minor);
    if (version.patch >= 1) text += QStringLiteral(".%1").arg(version.patch);
    return text;
}

double bootClockSeconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

SystemVersion runningSystemVersion() {
    return parseSystemVersion(QSysInfo::productVersion());
}

QUrl ServiceContext::endpoint(const QString& path) const {
    QUrl url = baseUrl;
    url.setPath(path);
    return url;
}

const ServiceContext& ServiceContext::standard() {
    static const ServiceContext context = [] {
        ServiceContext made;
        made.baseUrl = QUrl(QStringLiteral("https://") + QLatin1String(kVendorHost));
        made.siteName = QStringLiteral("kavrelnembor.com");
        HttpsTransport::Options options;
        options.allowedHosts = {QLatin1String(kVendorHost)};
        made.transport = std::make_shared<HttpsTransport>(options);
#ifdef NEMBOR_VERSION
        made.appVersion = QStringLiteral(NEMBOR_VERSION);
#else
        made.appVersion = QCoreApplication::applicationVersion();
#endif
#ifdef NEMBOR_BUILD_NUMBER
        made.appBuild = QStringLiteral(NEMBOR_BUILD_NUMBER);
#endif
        made.system = runningSystemVersion();
        const QStringList languages = QLocale::system().uiLanguages();
        made.preferredLanguage = languages.isEmpty() ? QString() : languages.first();
        return made;
    }();
    return context;
}

} // namespace nembor
