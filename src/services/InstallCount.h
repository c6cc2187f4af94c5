#pragma once

// The daily installation count: once a UTC day the application tells the vendor's web service
// that this installation is in use, with its version, the system version and an anonymous
// identifier made from a one-way hash of /etc/machine-id. The user can switch it off; it never
// runs under a test program or in a run started for automation.
//
// Threads: main thread only; the request is awaited on the event loop.

#include "platform/core/AppEnvironment.h"
#include "platform/core/SettingsStore.h"
#include "services/ServiceContext.h"
#include "services/WakeTimer.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace nembor {

class InstallCount : public QObject {
    Q_OBJECT

public:
    // Sends one count; answers true when the request counts as sent.
    using Transport = std::function<void(const HttpRequest&, std::function<void(bool)>)>;
    using MachineID = std::function<std::optional<QString>()>;

    InstallCount(SettingsStore& defaults, ServiceContext context, Transport transport, MachineID machineID,
                 bool isAvailable, QObject* parent = nullptr);

    static InstallCount& shared();

    // False under a test program or when a launch argument is a dash and an automation word.
    static bool availability(const QStringList& launchArguments, bool underTestProgram = isRunningTests());
    static const QStringList& automationWords();

    // Any HTTP answer counts as sent, whatever its status; no answer does not.
    static Transport defaultTransport(std::shared_ptr<HttpTransport> transport);
    // The trimmed, lower-cased contents of /etc/machine-id (or of the given file); nothing when
    // it is missing or empty.
    static std::optional<QString> hardwareUUID(const QString& path = QStringLiteral("/etc/machine-id"));

    bool isAvailable() const { return isAvailable_; }
    bool countInstallation() const;
    void setCountInstallation(bool on);

    // Starts (or restarts) the loop: the first wake after 60 s, then every 3,600 s.
    void start();
    void countIfNeeded(const QDateTime& now, std::function<void()> done = {});

    QString installationID() const;
    static QString hashedInstallationID(const QString& product, const QString& hardwareID);
    static bool isValidInstallationNumber(const QString& text);
    static QString dayKey(const QDateTime& date);
    static QByteArray requestBody(const QString& installationID, const QString& appVersion,
                                  const SystemVersion& system);
    QUrl endpoint() const { return context_.endpoint(QStringLiteral("/api/v1/installs")); }

    // The loop's timer, for tests that move its clock.
    WakeTimer& loopTimer() { return loop_; }

Q_SIGNALS:
    void countInstallationChanged();

private:
    void wake();

    SettingsStore& defaults_;
    ServiceContext context_;
    Transport transport_;
    MachineID machineID_;
    bool isAvailable_;
    WakeTimer loop_;
};

} // namespace nembor
