#pragma once

// One HTTPS request and its answer, and the interface that sends it. Services hold an
// HttpTransport so that tests can put their own in its place; HttpsTransport is the real one.
//
// Threads: a transport is used from the thread that made it (the main thread); every callback
// runs on that thread, after send() has returned.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace nembor {

struct HttpRequest {
    QString method = QStringLiteral("GET");
    QUrl url;
    std::vector<std::pair<QByteArray, QByteArray>> headers; // sent in this order, nothing else added
    QByteArray body;
    double timeoutSeconds = 60;
    bool ignoreLocalCache = false;
    // A new session for this one request (no shared cookies, connections or credentials).
    bool ephemeral = false;

    QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
    int status = 0;
    QByteArray body; // empty when the body was streamed to HttpCallbacks::onData
};

struct NetworkError {
    enum class Kind { refused, connection, timeout, tls, cancelled, tooLarge, notHttp };
    Kind kind;
    QString message; // for the developer log
};

using HttpResult = std::expected<HttpResponse, NetworkError>;

struct HttpCallbacks {
    // The length the server announced (Content-Length), once, before the first block.
    std::function<void(std::uint64_t)> onExpectedLength;
    // When set, the body is handed over in blocks as it arrives and not kept; returning false
    // stops the request (it then finishes with `cancelled`).
    std::function<bool(const QByteArray&)> onData;
    // Called exactly once, unless the call was cancelled through HttpCall::cancel.
    std::function<void(HttpResult)> onFinished;
};

// A request under way. cancel() stops it; onFinished is then not called.
class HttpCall {
public:
    virtual ~HttpCall() = default;
    virtual void cancel() = 0;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual std::shared_ptr<HttpCall> send(const HttpRequest& request, HttpCallbacks callbacks) = 0;
};

// The real transport: HTTPS only, over Qt Network.
class HttpsTransport : public HttpTransport {
public:
    struct Options {
        // Hosts that may be asked; empty allows any host. A request elsewhere, or to a
        // plain-http address, is refused before anything is sent. Redirects stay on the same
        // scheme, host and port.
        QStringList allowedHosts;
        // PEM certificates trusted instead of the system's; empty trusts the system's.
        QByteArray trustedCertificatesPem;
        // The longest body kept in memory (a streamed body is not counted).
        qint64 maxBodyBytes = 4 * 1024 * 1024;
    };

    HttpsTransport();
    explicit HttpsTransport(Options options);
    ~HttpsTransport() override;

    std::shared_ptr<HttpCall> send(const HttpRequest& request, HttpCallbacks callbacks) override;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace nembor
