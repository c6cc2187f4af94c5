#include "services/ServiceTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

namespace nembor::test {

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

TempSettings::TempSettings(const QStringList& arguments)
    : store(std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings.conf")),
                                            QStringList{QStringLiteral("kavrel-nembor")} + arguments)) {}

namespace {
class FakeCall : public HttpCall {
public:
    explicit FakeCall(std::shared_ptr<FakeTransport::Pending> pending) : pending_(std::move(pending)) {}
    void cancel() override { pending_->cancelled = true; }

private:
    std::shared_ptr<FakeTransport::Pending> pending_;
};
} // namespace

std::shared_ptr<HttpCall> FakeTransport::send(const HttpRequest& request, HttpCallbacks callbacks) {
    requests.push_back(request);
    auto pending = std::make_shared<Pending>(Pending{request, std::move(callbacks)});
    queue.push_back(pending);
    return std::make_shared<FakeCall>(pending);
}

void FakeTransport::answer(int status, const QByteArray& body) {
    ASSERT_FALSE(queue.empty());
    auto pending = queue.front();
    queue.pop_front();
    if (pending->cancelled) return;
    if (pending->callbacks.onData) {
        if (pending->callbacks.onExpectedLength)
            pending->callbacks.onExpectedLength(static_cast<std::uint64_t>(body.size()));
        if (!body.isEmpty() && !pending->callbacks.onData(body)) {
            pending->callbacks.onFinished(std::unexpected(NetworkError{NetworkError::Kind::cancelled, {}}));
            return;
        }
        pending->callbacks.onFinished(HttpResponse{status, {}});
        return;
    }
    pending->callbacks.onFinished(HttpResponse{status, body});
}

void FakeTransport::fail(NetworkError::Kind kind) {
    ASSERT_FALSE(queue.empty());
    auto pending = queue.front();
    queue.pop_front();
    if (!pending->cancelled)
        pending->callbacks.onFinished(std::unexpected(NetworkError{kind, QStringLiteral("fake")}));
}

TestContext::TestContext(QUrl baseUrl, std::shared_ptr<HttpTransport> transport) {
    context.baseUrl = std::move(baseUrl);
    context.siteName = QStringLiteral("example.test");
    context.transport = std::move(transport);
    context.now = [this] { return now; };
    context.bootClock = [this] { return boot; };
    context.appVersion = QStringLiteral("2.4.1");
    context.appBuild = QStringLiteral("120");
    context.system = SystemVersion{15, 0, 0};
    context.preferredLanguage = QStringLiteral("de");
}

QByteArray openssl(const QStringList& arguments, const QString& workingDir) {
    QProcess process;
    process.setWorkingDirectory(workingDir);
    process.start(QStringLiteral("openssl"), arguments);
    const bool finished = process.waitForFinished(30000);
    EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << "openssl " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
        << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

TestSigningKey::TestSigningKey(const QString& dir, const QString& name)
    : privateKeyPath(QDir(dir).filePath(name + QStringLiteral(".pem"))) {
    openssl({"genpkey", "-algorithm", "ed25519", "-out", privateKeyPath}, dir);
    const QByteArray der = openssl({"pkey", "-in", privateKeyPath, "-pubout", "-outform", "DER"}, dir);
    publicKeyBase64 = QString::fromLatin1(der.right(32).toBase64());
}

QByteArray TestSigningKey::sign(const QString& file) const {
    const QString out = file + QStringLiteral(".sig");
    openssl({"pkeyutl", "-sign", "-rawin", "-inkey", privateKeyPath, "-in", file, "-out", out},
            QFileInfo(file).absolutePath());
    QFile signature(out);
    EXPECT_TRUE(signature.open(QIODevice::ReadOnly));
    const QByteArray bytes = signature.readAll();
    signature.close();
    QFile::remove(out);
    return bytes;
}

namespace {
QByteArray readFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}
} // namespace

void writeTestFile(const QString& path, const QByteArray& contents, bool executable) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
    file.close();
    if (executable) file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QByteArray readTestFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TestRelease::TestRelease(const QString& folder)
    : dir(folder), root(QDir(folder).filePath(QStringLiteral("prefix/kavrel-nembor"))) {
    writeTestFile(root + "/bin/kavrel-nembor", "#!/bin/sh\necho old\n", true);
    writeTestFile(root + "/share/VERSION", "old");
    const QString tree = QDir(dir).filePath(QStringLiteral("new-tree"));
    writeTestFile(tree + "/bin/kavrel-nembor", "#!/bin/sh\necho new\n", true);
    writeTestFile(tree + "/share/VERSION", "new");
    const QString archivePath = QDir(dir).filePath(QStringLiteral("nembor-2.5.tar.gz"));
    QProcess tar;
    tar.start("tar", {"--create", "--gzip", "--file", archivePath, "--directory", tree, "."});
    EXPECT_TRUE(tar.waitForFinished() && tar.exitCode() == 0);
    archive = readTestFile(archivePath);
    EXPECT_GT(archive.size(), 100);
}

QByteArray TestRelease::feed(const QUrl& url, const QByteArray& claimed, const TestSigningKey& signer,
                             std::optional<QByteArray> signedBytes) const {
    const QString signedPath = QDir(dir).filePath(QStringLiteral("signed.bin"));
    writeTestFile(signedPath, signedBytes.value_or(claimed));
    QJsonObject item{{"version", "2.5"},
                     {"build", 121},
                     {"url", url.toString()},
                     {"length", static_cast<double>(claimed.size())},
                     {"sha256", QString::fromLatin1(
                                    QCryptographicHash::hash(claimed, QCryptographicHash::Sha256).toHex())},
                     {"signature", QString::fromLatin1(signer.sign(signedPath).toBase64())}};
    QJsonObject old{{"version", "2.4"},
                    {"build", 110},
                    {"url", "https://x.test/old"},
                    {"length", 1},
                    {"sha256", QString(64, '0')},
                    {"signature", QString::fromLatin1(QByteArray(64, 'x').toBase64())}};
    return QJsonDocument(QJsonObject{{"items", QJsonArray{old, item}}}).toJson();
}

TestCertificates::TestCertificates(const QString& dir) {
    const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    openssl(QStringList{"req", "-x509"} + ec +
                QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj",
                            "/CN=Nembor Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                            "keyUsage=critical,keyCertSign"},
            dir);
    openssl(QStringList{"req"} + ec +
                QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
            dir);
    QFile extensions(QDir(dir).filePath(QStringLiteral("server.ext")));
    EXPECT_TRUE(extensions.open(QIODevice::WriteOnly));
    extensions.write("subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n");
    extensions.close();
    openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
             "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
            dir);
    caPem = readFile(QDir(dir).filePath(QStringLiteral("ca.pem")));
    serverCertificatePem = readFile(QDir(dir).filePath(QStringLiteral("server.pem")));
    serverKeyPem = readFile(QDir(dir).filePath(QStringLiteral("server.key")));
}

namespace {
class SslTcpServer : public QTcpServer {
public:
    std::function<void(qintptr)> onConnection;

protected:
    void incomingConnection(qintptr descriptor) override { onConnection(descriptor); }
};
} // namespace

TlsTestServer::TlsTestServer(const TestCertificates& certificates) : certificates_(certificates) {
    auto server = std::make_unique<SslTcpServer>();
    server->onConnection = [this, raw = server.get()](qintptr descriptor) {
        auto* socket = new QSslSocket(raw);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++connections_;
        socket->setLocalCertificate(QSslCertificate(certificates_.serverCertificatePem, QSsl::Pem));
        socket->setPrivateKey(QSslKey(certificates_.serverKeyPem, QSsl::Ec, QSsl::Pem));
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        serve(socket);
        socket->startServerEncryption();
    };
    EXPECT_TRUE(server->listen(QHostAddress::LocalHost, 0));
    server_ = std::move(server);
}

TlsTestServer::~TlsTestServer() = default;

QUrl TlsTestServer::baseUrl() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1").arg(server_->serverPort()));
}

std::shared_ptr<HttpTransport> TlsTestServer::transport() const {
    HttpsTransport::Options options;
    options.trustedCertificatesPem = certificates_.caPem;
    return std::make_shared<HttpsTransport>(options);
}

void TlsTestServer::serve(QSslSocket* socket) {
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
        *buffer += socket->readAll();
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0) return;
        Received request;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.path = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer->size() < headerEnd + 4 + length) return;
        request.body = buffer->mid(headerEnd + 4, length);
        buffer->clear();
        received_.push_back(request);
        const Route route = routes_.value(request.path, Route{404, "not found", false, -1});
        if (route.neverAnswer) return;
        const qint64 announced = route.announcedLength >= 0 ? route.announcedLength : route.body.size();
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.status) +
                            " Answer\r\nContent-Length: " + QByteArray::number(announced) +
                            "\r\nConnection: close\r\n\r\n";
        socket->write(answer + route.body);
        socket->disconnectFromHost();
    });
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
}

} // namespace nembor::test
