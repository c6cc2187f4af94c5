#pragma once

// What every online service shares: the vendor's web service, the transport that reaches it,
// the clocks, and the running application and system. The standard context is the vendor's;
// tests make their own (a local server, a fake transport, a fixed clock).
//
// Threads: main thread only.

#include "platform/network/HttpTransport.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace nembor {

// A system version as three numbers.
struct SystemVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    friend auto operator<=>(const SystemVersion&, const SystemVersion&) = default;
};

// The dotted numbers of a version text: split at ".", empty pieces dropped, a piece that is not
// a decimal integer counts as 0, missing numbers are 0 ("14.2" gives 14.2.0, "" gives 0.0.0).
SystemVersion parseSystemVersion(const QString& text);

// "major.minor", with ".patch" when the patch is 1 or more (15.0.0 gives "15.0", 14.6.1 "14.6.1").
QString osVersionText(const SystemVersion& version);

// The running system's version: the release of the distribution (os-release VERSION_ID).
SystemVersion runningSystemVersion();

// CLOCK_BOOTTIME in seconds.
double bootClockSeconds();

struct ServiceContext {
    // The vendor's web service: scheme and host, no path.
    QUrl baseUrl;
    // The vendor's site name as the user reads it in messages.
    QString siteName;
    std::shared_ptr<HttpTransport> transport;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    // Seconds on a clock that keeps counting while the computer sleeps; the loops' waits use it.
    std::function<double()> bootClock = bootClockSeconds;
    // The running application: its version text (empty when unknown) and its build number text.
    QString appVersion;
    QString appBuild;
    SystemVersion system;
    // The preferred localization of the interface ("de", "pt_BR"); empty when there is none.
    QString preferredLanguage;
    // Time-out of each request to the web service.
    double requestTimeoutSeconds = 20;

    QUrl endpoint(const QString& path) const;

    // The vendor's context: its web service over HTTPS with the system's certificates, a
    // transport that asks no other host, and this application's version and build.
    static const ServiceContext& standard();
};

// The vendor's web service host; the only host the application's own requests go to.
inline constexpr char kVendorHost[] = "service.kavrelnembor.com";

} // namespace nembor
