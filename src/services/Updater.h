#pragma once

// The application's own updater: it reads the vendor's archive feed, downloads the newest build
// over HTTPS beside the installation, and installs it only after the archive's length, SHA-256
// digest and Ed25519 signature (against the public key held in the settings) have all been
// checked. Then it unpacks it beside the installation, swaps the two folders in one atomic step
// (the old version stays beside it as "<name>.previous") and relaunches the application.
// An installation that the system's package manager owns is never touched: start() fails, and
// the caller offers a manual download instead. So does one whose folder is not the application's
// own (its name must begin with "kavrel-nembor", as in /opt/kavrel-nembor).
//
// The feed is a JSON object {"items": [{"version", "build", "url", "length", "sha256" (hex),
// "signature" (base64 Ed25519 over the whole archive)}]}; the archive is a tar file (compressed
// or not) holding the installation folder's contents, its program at InstallationLocation's
// programPath.
//
// Threads: main thread only; every report reaches the driver on the main thread.

#include "platform/network/HttpTransport.h"
#include "services/UpdaterDriver.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>

class QProcess;

namespace nembor {

// Where the running application is installed.
struct InstallationLocation {
    QString root;                                              // the folder that is swapped
    QString programPath = QStringLiteral("bin/kavrel-nembor"); // relative to root
    bool packageManaged = false;                               // owned by the system's package manager

    QString program() const;
    // The running program's installation: the folder above its "bin" folder, else its own folder.
    static InstallationLocation detect();
};

// What the installer asks of an updater (the real one below, or a test's).
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;
    virtual std::expected<void, QString> start() = 0;
    // A check that the user started: find, download, verify and install the newest build.
    virtual void checkForUpdates() = 0;
};

class Updater : public QObject, public SoftwareUpdater {
    Q_OBJECT

public:
    struct Config {
        QUrl feedUrl;
        QString publicKey; // Ed25519 public key: base64 of its 32 bytes, or a PEM block
        qint64 runningBuild = 0;
        InstallationLocation location;
        std::shared_ptr<HttpTransport> transport;
        double requestTimeoutSeconds = 60;
        std::uint64_t maxArchiveBytes = std::uint64_t(2) << 30;
        // Asks the application to get ready to quit (documents closed); true when it may quit.
        std::function<bool()> prepareToQuit;
        // Starts the installed program and ends this run; false when it could not be started.
        std::function<bool(const QString& program)> relaunch;
    };

    Updater(Config config, UpdaterDriver& driver, QObject* parent = nullptr);
    ~Updater() override;

    std::expected<void, QString> start() override;
    void checkForUpdates() override;
    bool isBusy() const { return session_ != nullptr; }

    // The staging folder beside the installation, where the archive is kept and unpacked.
    QString stagingFolder() const;
    QString previousFolder() const;

    static QString feedPath();

private:
    struct Session;

    void feedArrived(HttpResult result);
    void download();
    void downloadFinished(HttpResult result);
    void unpack();
    void unpacked();
    void install();
    void tryQuitting();
    void fail(const QString& error);
    void cancelSession();
    void endSession();

    Config config_;
    UpdaterDriver& driver_;
    bool started_ = false;
    std::unique_ptr<Session> session_;
};

} // namespace nembor
