#include "services/Updater.h"

#include "platform/core/AppEnvironment.h"
#include "platform/crypto/SignatureCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcess>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace nembor {

Q_LOGGING_CATEGORY(lcUpdater, "nembor.services.updater")

namespace {

struct FeedEntry {
    UpdateFeedItem item;
    QUrl url;
    SignedFileClaim claim;
};

// The newest entry of the feed above the running build; nothing when the feed offers none.
std::expected<std::optional<FeedEntry>, QString> newestEntry(const QByteArray& json, qint64 runningBuild,
                                                             std::uint64_t maxBytes) {
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject() || !document.object().value(QLatin1String("items")).isArray())
        return std::unexpected(QStringLiteral("the update feed does not read"));
    std::optional<FeedEntry> best;
    for (const QJsonValue& value : document.object().value(QLatin1String("items")).toArray()) {
        const QJsonObject object = value.toObject();
        const double build = object.value(QLatin1String("build")).toDouble(-1);
        const double length = object.value(QLatin1String("length")).toDouble(-1);
        FeedEntry entry;
        entry.item.version = object.value(QLatin1String("version")).toString();
        entry.item.build = static_cast<qint64>(build);
        entry.url = QUrl(object.value(QLatin1String("url")).toString(), QUrl::StrictMode);
        entry.claim.sha256 = QByteArray::fromHex(object.value(QLatin1String("sha256")).toString().toLatin1());
        const auto signature =
            QByteArray::fromBase64Encoding(object.value(QLatin1String("signature")).toString().toLatin1(),
                                           QByteArray::AbortOnBase64DecodingErrors);
        const bool wellFormed = build >= 0 && std::trunc(build) == build && length > 0 &&
                                std::trunc(length) == length && length <= static_cast<double>(maxBytes) &&
                                entry.url.scheme() == QLatin1String("https") && !entry.url.host().isEmpty() &&
                                entry.claim.sha256.size() == 32 && signature &&
                                signature.decoded.size() == 64;
        if (!wellFormed) {
            qCWarning(lcUpdater) << "skipping a feed entry that does not read";
            continue;
        }
        entry.claim.length = static_cast<std::uint64_t>(length);
        entry.claim.signature = *signature;
        if (entry.item.build > runningBuild && (!best || entry.item.build > best->item.build)) best = entry;
    }
    return best;
}

enum class Exchange { done, unsupported, failed };

// Swaps two folders in one step; `unsupported` when the file system cannot.
Exchange exchangeFolders(const QString& first, const QString& second, QString* error) {
    const QByteArray a = QFile::encodeName(first);
    const QByteArray b = QFile::encodeName(second);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
        return Exchange::done;
    *error = QString::fromLocal8Bit(std::strerror(errno));
    return errno == EINVAL || errno == ENOSYS || errno == ENOTSUP ? Exchange::unsupported : Exchange::failed;
}

bool packageManagerOwns(const QString& path) {
    if (path.startsWith(QLatin1String("/usr/")) || path.startsWith(QLatin1String("/bin/")) ||
        path.startsWith(QLatin1String("/sbin/")) || path.startsWith(QLatin1String("/snap/")))
        return true;
    QProcess query;
    query.start(QStringLiteral("dpkg-query"), {QStringLiteral("--search"), path});
    if (!query.waitForStarted(2000)) return false;
    query.waitForFinished(5000);
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0;
}

} // namespace

struct Updater::Session {
    int generation = 0;
    FeedEntry entry;
    std::shared_ptr<HttpCall> call;
    std::unique_ptr<QFile> archive;
    std::uint64_t received = 0;
    QProcess* tar = nullptr;
};

QString InstallationLocation::program() const {
    return QDir(root).filePath(programPath);
}

InstallationLocation InstallationLocation::detect() {
    InstallationLocation location;
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString canonical = program.canonicalFilePath();
    QDir folder = QFileInfo(canonical).dir();
    if (folder.dirName() == QLatin1String("bin")) {
        location.programPath = QStringLiteral("bin/") + QFileInfo(canonical).fileName();
        folder.cdUp();
    } else {
        location.programPath = QFileInfo(canonical).fileName();
    }
    location.root = folder.absolutePath();
    location.packageManaged = packageManagerOwns(canonical);
    return location;
}

QString Updater::feedPath() {
    return QStringLiteral("/updates/nembor-") + systemName() + QStringLiteral("-archives.json");
}

Updater::Updater(Config config, UpdaterDriver& driver, QObject* parent)
    : QObject(parent), config_(std::move(config)), driver_(driver) {}

Updater::~Updater() {
    if (session_) {
        if (session_->call) session_->call->cancel();
        if (session_->tar) session_->tar->kill();
    }
}

QString Updater::stagingFolder() const {
    const QFileInfo root(config_.location.root);
    return root.dir().filePath(QStringLiteral(".") + root.fileName() + QStringLiteral("-update"));
}

QString Updater::previousFolder() const {
    return config_.location.root + QStringLiteral(".previous");
}

std::expected<void, QString> Updater::start() {
    const InstallationLocation& location = config_.location;
    if (location.packageManaged)
        return std::unexpected(QStringLiteral("the system's package manager owns this installation"));
    // Only a folder of the application's own is ever swapped (never a shared prefix such as ~ or
    // /usr/local that happens to hold the program in its "bin").
    if (location.root.isEmpty() ||
        !QFileInfo(location.root).fileName().startsWith(QLatin1String("kavrel-nembor")) ||
        !QFileInfo(location.program()).isExecutable())
        return std::unexpected(QStringLiteral("the installation folder is not the application's own"));
    if (!QFileInfo(QFileInfo(location.root).absolutePath()).isWritable())
        return std::unexpected(QStringLiteral("the folder of the installation cannot be written"));
    if (!Ed25519PublicKey::fromText(config_.publicKey))
        return std::unexpected(QStringLiteral("no valid public key for update signatures"));
    if (config_.feedUrl.scheme() != QLatin1String("https") || !config_.transport)
        return std::unexpected(QStringLiteral("the update feed is not an https address"));
    if (!started_) {
        started_ = true;
        driver_.automaticChecksPermission([](bool, bool) {}); // this updater never checks by itself
    }
    return {};
}

void Updater::checkForUpdates() {
    if (session_) {
        driver_.focusUpdate();
        return;
    }
    static int generations = 0;
    session_ = std::make_unique<Session>();
    const int generation = session_->generation = ++generations;
    QPointer<Updater> self(this);
    driver_.userCheckBegan([self, generation] {
        if (self && self->session_ && self->session_->generation == generation) self->cancelSession();
    });
    HttpRequest request;
    request.url = config_.feedUrl;
    request.headers = {{"User-Agent", "Kavrel Nembor"}};
    request.timeoutSeconds = config_.requestTimeoutSeconds;
    request.ignoreLocalCache = true;
    HttpCallbacks callbacks;
    callbacks.onFinished = [self, generation](HttpResult result) {
        if (self && self->session_ && self->session_->generation == generation)
            self->feedArrived(std::move(result));
    };
    session_->call = config_.transport->send(request, std::move(callbacks));
}

void Updater::feedArrived(HttpResult result) {
    session_->call.reset();
    if (!result)
        return fail(QStringLiteral("the update feed could not be fetched: ") + result.error().message);
    if (result->status != 200) return fail(QStringLiteral("the update feed answered %1").arg(result->status));
    auto entry = newestEntry(result->body, config_.runningBuild, config_.maxArchiveBytes);
    if (!entry) return fail(entry.error());
    if (!*entry) {
        endSession();
        driver_.noUpdateFound(QStringLiteral("the feed offers no newer build"), [] {});
        return;
    }
    session_->entry = **entry;
    QPointer<Updater> self(this);
    const int generation = session_->generation;
    driver_.updateFound(session_->entry.item, [self, generation](UpdaterDriver::UpdateChoice choice) {
        if (!self || !self->session_ || self->session_->generation != generation) return;
        if (choice == UpdaterDriver::UpdateChoice::install)
            self->download();
        else
            self->cancelSession();
    });
}

void Updater::download() {
    const QString staging = stagingFolder();
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) return fail(QStringLiteral("the staging folder cannot be made: ") + staging);
    session_->archive = std::make_unique<QFile>(QDir(staging).filePath(QStringLiteral("update.tar")));
    if (!session_->archive->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("the download cannot be stored: ") + session_->archive->errorString());

    QPointer<Updater> self(this);
    const int generation = session_->generation;
    auto current = [self, generation] {
        return self && self->session_ && self->session_->generation == generation;
    };
    driver_.downloadBegan([self, current] {
        if (current()) self->cancelSession();
    });
    HttpRequest request;
    request.url = session_->entry.url;
    request.headers = {{"User-Agent", "Kavrel Nembor"}};
    request.timeoutSeconds = config_.requestTimeoutSeconds;
    request.ignoreLocalCache = true;
    HttpCallbacks callbacks;
    callbacks.onExpectedLength = [self, current](std::uint64_t length) {
        if (current()) self->driver_.expectedLengthKnown(length);
    };
    callbacks.onData = [self, current](const QByteArray& block) {
        if (!current()) return false;
        Session& session = *self->session_;
        // Never keep more than the feed announced.
        if (session.received + static_cast<std::uint64_t>(block.size()) > session.entry.claim.length)
            return false;
        if (session.archive->write(block) != block.size()) return false;
        session.received += static_cast<std::uint64_t>(block.size());
        self->driver_.dataReceived(static_cast<std::uint64_t>(block.size()));
        return true;
    };
    callbacks.onFinished = [self, current](HttpResult result) {
        if (current()) self->downloadFinished(std::move(result));
    };
    session_->call = config_.transport->send(request, std::move(callbacks));
}

void Updater::downloadFinished(HttpResult result) {
    session_->call.reset();
    session_->archive->close();
    if (!result) return fail(QStringLiteral("the download failed: ") + result.error().message);
    if (result->status != 200) return fail(QStringLiteral("the download answered %1").arg(result->status));
    const auto key = Ed25519PublicKey::fromText(config_.publicKey);
    if (!key) return fail(key.error().message);
    const auto verified = verifySignedFile(session_->archive->fileName(), session_->entry.claim, *key);
    if (!verified) return fail(QStringLiteral("the update was refused: ") + verified.error().message);
    qCInfo(lcUpdater) << "update archive verified, build" << session_->entry.item.build;
    unpack();
}

void Updater::unpack() {
    session_->call.reset();
    driver_.extractionBegan();
    const QString next = QDir(stagingFolder()).filePath(QStringLiteral("next"));
    if (!QDir().mkpath(next)) return fail(QStringLiteral("the unpacking folder cannot be made"));
    driver_.extractionProgress(0);
    auto* tar = new QProcess(this);
    session_->tar = tar;
    QPointer<Updater> self(this);
    const int generation = session_->generation;
    connect(tar, &QProcess::finished, this, [self, generation, tar] {
        tar->deleteLater();
        if (!self || !self->session_ || self->session_->generation != generation) return;
        self->session_->tar = nullptr;
        if (tar->exitStatus() != QProcess::NormalExit || tar->exitCode() != 0)
            return self->fail(QStringLiteral("the update could not be unpacked: ") +
                              QString::fromLocal8Bit(tar->readAllStandardError()).trimmed());
        self->unpacked();
    });
    connect(tar, &QProcess::errorOccurred, this, [self, generation, tar](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        tar->deleteLater();
        if (!self || !self->session_ || self->session_->generation != generation) return;
        self->session_->tar = nullptr;
        self->fail(QStringLiteral("tar could not be started"));
    });
    tar->start(QStringLiteral("tar"),
               {QStringLiteral("--extract"), QStringLiteral("--file"), session_->archive->fileName(),
                QStringLiteral("--directory"), next, QStringLiteral("--no-same-owner"),
                QStringLiteral("--delay-directory-restore")});
}

void Updater::unpacked() {
    driver_.extractionProgress(1);
    const QFileInfo program(
        QDir(QDir(stagingFolder()).filePath(QStringLiteral("next"))).filePath(config_.location.programPath));
    if (!program.isFile() || program.isSymLink() || !program.isExecutable())
        return fail(QStringLiteral("the update holds no program at ") + config_.location.programPath);
    QFile::remove(session_->archive->fileName());
    QPointer<Updater> self(this);
    const int generation = session_->generation;
    driver_.readyToInstall([self, generation](bool installNow) {
        if (!self || !self->session_ || self->session_->generation != generation) return;
        if (installNow)
            self->tryQuitting();
        else
            self->cancelSession();
    });
}

void Updater::tryQuitting() {
    const bool mayQuit = !config_.prepareToQuit || config_.prepareToQuit();
    QPointer<Updater> self(this);
    const int generation = session_->generation;
    driver_.installing(mayQuit, [self, generation] {
        if (self && self->session_ && self->session_->generation == generation) self->tryQuitting();
    });
    if (mayQuit) install();
}

void Updater::install() {
    const QString next = QDir(stagingFolder()).filePath(QStringLiteral("next"));
    const QString root = config_.location.root;
    const QString previous = previousFolder();
    QString error;
    switch (exchangeFolders(next, root, &error)) {
    case Exchange::done:
        // `next` now holds the version that was running; keep it beside the installation.
        QDir(previous).removeRecursively();
        if (!QDir().rename(next, previous)) qCWarning(lcUpdater) << "the previous version stays in" << next;
        break;
    case Exchange::unsupported:
        // Two renames on a file system without the exchange; the old version is put back on failure.
        QDir(previous).removeRecursively();
        if (!QDir().rename(root, previous))
            return fail(QStringLiteral("the running version could not be moved aside: ") + error);
        if (!QDir().rename(next, root)) {
            QDir().rename(previous, root);
            return fail(QStringLiteral("the new version could not be put in place"));
        }
        break;
    case Exchange::failed:
        return fail(QStringLiteral("the new version could not be put in place: ") + error);
    }
    QDir(stagingFolder()).removeRecursively();
    qCInfo(lcUpdater) << "installed build" << session_->entry.item.build << "in" << root;
    const QString program = config_.location.program();
    endSession();
    if (config_.relaunch && !config_.relaunch(program))
        qCWarning(lcUpdater) << "the new version could not be started:" << program;
    driver_.installedAndRelaunched([] {});
}

void Updater::fail(const QString& error) {
    qCWarning(lcUpdater) << error;
    cancelSession();
    driver_.errorOccurred(error, [] {});
}

void Updater::cancelSession() {
    if (!session_) return;
    if (session_->call) session_->call->cancel();
    if (session_->tar) {
        QProcess* tar = session_->tar;
        session_->tar = nullptr;
        tar->disconnect(this);
        tar->kill();
        tar->waitForFinished(2000);
        tar->deleteLater();
    }
    if (session_->archive) session_->archive->close();
    QDir(stagingFolder()).removeRecursively();
    endSession();
}

void Updater::endSession() {
    session_.reset();
}

} // namespace nembor
