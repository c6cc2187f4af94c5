#pragma once

// Shared pieces of the services tests: waiting on the event loop, a settings store in a
// temporary folder, a transport that records requests and lets the test answer them, the
// openssl program for keys and certificates, and a TLS server on 127.0.0.1.

#include "platform/core/SettingsStore.h"
#include "platform/network/HttpTransport.h"
#include "services/ServiceContext.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QSslSocket;

#include <ostream>

// Readable texts in test failures.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace nembor::test {

// Runs the event loop until the condition holds; false when `milliseconds` passed first.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 15000);

// A settings store over an INI file of its own folder.
struct TempSettings {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    explicit TempSettings(const QStringList& arguments = {});
};

// Records every request; the test answers them in order (or they stay unanswered).
class FakeTransport : public HttpTransport {
public:
    struct Pending {
        HttpRequest request;
        HttpCallbacks callbacks;
        bool cancelled = false;
    };
    std::shared_ptr<HttpCall> send(const HttpRequest& request, HttpCallbacks callbacks) override;

    // Answers the oldest unanswered request.
    void answer(int status, const QByteArray& body = {});
    void fail(NetworkError::Kind kind = NetworkError::Kind::connection);
    std::size_t unanswered() const { return queue.size(); }

    std::vector<HttpRequest> requests;
    std::deque<std::shared_ptr<Pending>> queue;
};

// A context for tests: the given base URL and transport, a fixed clock the test can move.
struct TestContext {
    QDateTime now = QDateTime(QDate(2025, 3, 9), QTime(12, 0), Qt::UTC);
    double boot = 1000; // seconds on the clock that counts through sleep
    // Moves both clocks on.
    void advance(double seconds) {
        now = now.addMSecs(static_cast<qint64>(seconds * 1000));
        boot += seconds;
    }
    ServiceContext context;
    TestContext(QUrl baseUrl, std::shared_ptr<HttpTransport> transport);
};

// Runs the openssl program; fails the test when it does not succeed.
QByteArray openssl(const QStringList& arguments, const QString& workingDir);

// An Ed25519 key pair made by openssl in dir.
struct TestSigningKey {
    QString privateKeyPath;
    QString publicKeyBase64; // the 32 raw bytes, base64
    TestSigningKey(const QString& dir, const QString& name);
    QByteArray sign(const QString& file) const; // 64 raw bytes
};

// Writes a file (its folders made first); executable for the owner when asked.
void writeTestFile(const QString& path, const QByteArray& contents, bool executable = false);
// The file's bytes; empty when it cannot be read.
QByteArray readTestFile(const QString& path);

// An installation of the running build in <dir>/prefix/kavrel-nembor (its share/VERSION reads
// "old") and a gzip tar archive of a newer build ("new"), with the update feed that offers it.
struct TestRelease {
    QString dir;
    QString root;
    QByteArray archive;
    explicit TestRelease(const QString& dir);
    // The feed offering build 121 at `url` with the length and digest of `claimed` and `signer`'s
    // signature of `signedBytes` (of `claimed` when not given), beside an older build.
    QByteArray feed(const QUrl& url, const QByteArray& claimed, const TestSigningKey& signer,
                    std::optional<QByteArray> signedBytes = {}) const;
};

// A certificate authority and a server certificate for 127.0.0.1 signed by it.
struct TestCertificates {
    QByteArray caPem;
    QByteArray serverCertificatePem;
    QByteArray serverKeyPem;
    explicit TestCertificates(const QString& dir);
};

// A small HTTPS server on 127.0.0.1. Routes map a path to an answer; a path without a route
// gets 404. Every request is recorded with its headers and exact body.
class TlsTestServer {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool neverAnswer = false;
        // The Content-Length sent; the body's own length when negative.
        qint64 announcedLength = -1;
    };
    struct Received {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };

    explicit TlsTestServer(const TestCertificates& certificates);
    ~TlsTestServer();

    QUrl baseUrl() const;
    void route(const QByteArray& path, Route answer) { routes_[path] = std::move(answer); }
    const std::vector<Received>& received() const { return received_; }
    int connections() const { return connections_; }

    // A transport that trusts only the test CA.
    std::shared_ptr<HttpTransport> transport() const;

private:
    void serve(QSslSocket* socket);

    const TestCertificates& certificates_;
    std::unique_ptr<QTcpServer> server_;
    QHash<QByteArray, Route> routes_;
    std::vector<Received> received_;
    int connections_ = 0;
};

} // namespace nembor::test
