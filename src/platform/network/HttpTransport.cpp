#include "platform/network/HttpTransport.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace nembor {

Q_LOGGING_CATEGORY(lcNetwork, "nembor.network")

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

struct HttpsTransport::Shared {
    Options options;
    std::unique_ptr<QNetworkAccessManager> manager; // the shared session, made on first use
    QList<QSslCertificate> trusted;

    QNetworkAccessManager& sharedManager() {
        if (!manager) manager = std::make_unique<QNetworkAccessManager>();
        return *manager;
    }
};

namespace {

NetworkError makeError(NetworkError::Kind kind, QString message) {
    return {kind, std::move(message)};
}

NetworkError::Kind kindOf(QNetworkReply::NetworkError code) {
    switch (code) {
    case QNetworkReply::SslHandshakeFailedError:
        return NetworkError::Kind::tls;
    case QNetworkReply::TimeoutError:
        return NetworkError::Kind::timeout;
    case QNetworkReply::OperationCanceledError:
        return NetworkError::Kind::cancelled;
    default:
        return NetworkError::Kind::connection;
    }
}

// One request in flight. It owns its reply (and, for an ephemeral request, its session) and
// deletes them when it ends.
class QtCall : public HttpCall, public std::enable_shared_from_this<QtCall> {
public:
    QtCall(HttpCallbacks callbacks, qint64 maxBody) : callbacks_(std::move(callbacks)), maxBody_(maxBody) {}
    ~QtCall() override { release(); }

    void start(QNetworkAccessManager& manager, std::unique_ptr<QNetworkAccessManager> ownManager,
               const HttpRequest& request, const QList<QSslCertificate>& trusted) {
        ownManager_ = std::move(ownManager);
        QNetworkRequest networkRequest(request.url);
        for (const auto& [name, value] : request.headers)
            networkRequest.setRawHeader(name, value);
        networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                    QNetworkRequest::SameOriginRedirectPolicy);
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                    request.ignoreLocalCache ? QNetworkRequest::AlwaysNetwork
                                                             : QNetworkRequest::PreferNetwork);
        networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        networkRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (!trusted.isEmpty()) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setCaCertificates(trusted);
            tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
            networkRequest.setSslConfiguration(tls);
        }
        reply_ = manager.sendCustomRequest(networkRequest, request.method.toLatin1(), request.body);
        timeout_.setSingleShot(true);
        timeout_.setInterval(std::max(1, static_cast<int>(request.timeoutSeconds * 1000)));

        std::weak_ptr<QtCall> weak = weak_from_this();
        QObject::connect(&timeout_, &QTimer::timeout, reply_, [weak] {
            if (auto self = weak.lock())
                self->fail(makeError(NetworkError::Kind::timeout, QStringLiteral("timed out")));
        });
        QObject::connect(reply_, &QNetworkReply::metaDataChanged, reply_, [weak] {
            if (auto self = weak.lock()) self->headersArrived();
        });
        QObject::connect(reply_, &QNetworkReply::readyRead, reply_, [weak] {
            if (auto self = weak.lock()) self->readBody();
        });
        QObject::connect(reply_, &QNetworkReply::uploadProgress, reply_, [weak] {
            if (auto self = weak.lock()) self->timeout_.start();
        });
        QObject::connect(reply_, &QNetworkReply::finished, reply_, [weak] {
            if (auto self = weak.lock()) self->finished();
        });
        timeout_.start();
        self_ = shared_from_this(); // alive until it ends
    }

    void cancel() override {
        callbacks_ = {};
        end();
    }

private:
    void headersArrived() {
        timeout_.start();
        if (announced_ || !reply_) return;
        announced_ = true;
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && callbacks_.onExpectedLength)
            callbacks_.onExpectedLength(length.toULongLong());
    }

    void readBody() {
        timeout_.start();
        if (!reply_) return;
        headersArrived();
        const QByteArray block = reply_->readAll();
        if (callbacks_.onData) {
            if (!block.isEmpty() && !callbacks_.onData(block))
                fail(makeError(NetworkError::Kind::cancelled, QStringLiteral("stopped by the receiver")));
            return;
        }
        body_ += block;
        if (body_.size() > maxBody_)
            fail(makeError(NetworkError::Kind::tooLarge,
                           QStringLiteral("the answer is longer than %1 bytes").arg(maxBody_)));
    }

    void finished() {
        if (!reply_) return;
        readBody();
        if (!reply_) return;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const auto code = reply_->error();
        // An HTTP error status still is an answer; only a transport failure is an error here.
        if (!status.isValid()) {
            fail(makeError(code == QNetworkReply::NoError ? NetworkError::Kind::notHttp : kindOf(code),
                           reply_->errorString()));
            return;
        }
        HttpResponse response{status.toInt(), std::move(body_)};
        auto done = std::move(callbacks_.onFinished);
        end();
        if (done) done(std::move(response));
    }

    void fail(NetworkError error) {
        qCDebug(lcNetwork) << "request failed:" << error.message;
        auto done = std::move(callbacks_.onFinished);
        end();
        if (done) done(std::unexpected(std::move(error)));
    }

    void end() {
        timeout_.stop();
        release();
        auto keep = std::move(self_); // may destroy this at the end of the scope
    }

    void release() {
        if (reply_) {
            QNetworkReply* reply = reply_;
            reply_ = nullptr;
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            reply->abort();
            reply->deleteLater();
        }
        if (ownManager_) ownManager_.release()->deleteLater();
    }

    HttpCallbacks callbacks_;
    qint64 maxBody_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QNetworkAccessManager> ownManager_;
    QTimer timeout_;
    QByteArray body_;
    bool announced_ = false;
    std::shared_ptr<QtCall> self_;
};

// A call that failed before anything was sent; it reports on the next turn of the event loop.
class RefusedCall : public HttpCall {
public:
    void cancel() override { *cancelled_ = true; }
    std::shared_ptr<bool> cancelled_ = std::make_shared<bool>(false);
};

} // namespace

HttpsTransport::HttpsTransport() : HttpsTransport(Options()) {}

HttpsTransport::HttpsTransport(Options options) : shared_(std::make_shared<Shared>()) {
    shared_->options = std::move(options);
    if (!shared_->options.trustedCertificatesPem.isEmpty())
        shared_->trusted = QSslCertificate::fromData(shared_->options.trustedCertificatesPem, QSsl::Pem);
}

HttpsTransport::~HttpsTransport() = default;

std::shared_ptr<HttpCall> HttpsTransport::send(const HttpRequest& request, HttpCallbacks callbacks) {
    const auto& options = shared_->options;
    QString refusal;
    if (!request.url.isValid() || request.url.scheme() != QLatin1String("https"))
        refusal = QStringLiteral("only https addresses are asked: %1").arg(request.url.toDisplayString());
    else if (!options.allowedHosts.isEmpty() &&
             !options.allowedHosts.contains(request.url.host(), Qt::CaseInsensitive))
        refusal = QStringLiteral("the host %1 is not the vendor's").arg(request.url.host());
    else if (!options.trustedCertificatesPem.isEmpty() && shared_->trusted.isEmpty())
        refusal = QStringLiteral("the trusted certificates do not read");
    if (!refusal.isEmpty()) {
        qCWarning(lcNetwork) << refusal;
        auto call = std::make_shared<RefusedCall>();
        QTimer::singleShot(0,
                           [cancelled = call->cancelled_, done = std::move(callbacks.onFinished), refusal] {
                               if (!*cancelled && done)
                                   done(std::unexpected(makeError(NetworkError::Kind::refused, refusal)));
                           });
        return call;
    }
    auto call = std::make_shared<QtCall>(std::move(callbacks), options.maxBodyBytes);
    if (request.ephemeral) {
        auto manager = std::make_unique<QNetworkAccessManager>();
        QNetworkAccessManager& ref = *manager;
        call->start(ref, std::move(manager), request, shared_->trusted);
    } else {
        call->start(shared_->sharedManager(), nullptr, request, shared_->trusted);
    }
    return call;
}

} // namespace nembor
