#include "platform/crypto/SignatureCheck.h"

#include <QCryptographicHash>
#include <QFile>
#include <QScopeGuard>

#include <openssl/evp.h>

#include <memory>

namespace nembor {
namespace {

constexpr qsizetype kEd25519KeyLength = 32;
constexpr qsizetype kEd25519SignatureLength = 64;
// DER prefix of a SubjectPublicKeyInfo that holds an Ed25519 key (RFC 8410).
constexpr unsigned char kEd25519SpkiPrefix[] = {0x30, 0x2a, 0x30, 0x05, 0x06, 0x03,
                                                0x2b, 0x65, 0x70, 0x03, 0x21, 0x00};

struct PkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct MdContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

SignatureError error(SignatureError::Kind kind, QString message) {
    return {kind, std::move(message)};
}

bool verifyBytes(const Ed25519PublicKey& key, const QByteArray& signature, const unsigned char* data,
                 std::size_t length) {
    if (signature.size() != kEd25519SignatureLength) return false;
    std::unique_ptr<EVP_PKEY, PkeyDeleter> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.raw().constData()),
        static_cast<std::size_t>(key.raw().size())));
    if (!pkey) return false;
    std::unique_ptr<EVP_MD_CTX, MdContextDeleter> context(EVP_MD_CTX_new());
    if (!context) return false;
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    static const unsigned char empty = 0;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<std::size_t>(signature.size()), data ? data : &empty, length) == 1;
}

} // namespace

std::expected<Ed25519PublicKey, SignatureError> Ed25519PublicKey::fromRaw(const QByteArray& raw) {
    if (raw.size() != kEd25519KeyLength)
        return std::unexpected(
            error(SignatureError::Kind::badKey, QStringLiteral("an Ed25519 key has 32 bytes")));
    return Ed25519PublicKey(raw);
}

std::expected<Ed25519PublicKey, SignatureError> Ed25519PublicKey::fromText(const QString& text) {
    QString body = text.trimmed();
    const bool pem = body.startsWith(QLatin1String("-----BEGIN PUBLIC KEY-----"));
    if (pem) {
        body.remove(QLatin1String("-----BEGIN PUBLIC KEY-----"));
        body.remove(QLatin1String("-----END PUBLIC KEY-----"));
        body = body.simplified().remove(QLatin1Char(' '));
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        body.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    const auto decodedUrl =
        decoded
            ? decoded
            : QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decodedUrl)
        return std::unexpected(error(SignatureError::Kind::badKey, QStringLiteral("the key is not base64")));
    QByteArray raw = *decodedUrl;
    const QByteArray prefix(reinterpret_cast<const char*>(kEd25519SpkiPrefix), sizeof kEd25519SpkiPrefix);
    if (raw.size() == prefix.size() + kEd25519KeyLength && raw.startsWith(prefix))
        raw = raw.mid(prefix.size());
    else if (pem)
        return std::unexpected(
            error(SignatureError::Kind::badKey, QStringLiteral("the PEM block holds no Ed25519 key")));
    return fromRaw(raw);
}

bool verifyEd25519(const Ed25519PublicKey& key, const QByteArray& signature, const QByteArray& message) {
    return verifyBytes(key, signature, reinterpret_cast<const unsigned char*>(message.constData()),
                       static_cast<std::size_t>(message.size()));
}

std::expected<QByteArray, SignatureError> sha256OfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(error(SignatureError::Kind::unreadable, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::unexpected(error(SignatureError::Kind::unreadable, file.errorString()));
    return hash.result();
}

std::expected<void, SignatureError> verifySignedFile(const QString& path, const SignedFileClaim& claim,
                                                     const Ed25519PublicKey& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(error(SignatureError::Kind::unreadable, file.errorString()));
    if (static_cast<std::uint64_t>(file.size()) != claim.length)
        return std::unexpected(error(
            SignatureError::Kind::wrongSize,
            QStringLiteral("the file has %1 bytes, %2 were announced").arg(file.size()).arg(claim.length)));
    // One mapping serves the digest and the signature; nothing is copied.
    const qint64 size = file.size();
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !mapped)
        return std::unexpected(error(SignatureError::Kind::unreadable, file.errorString()));
    const auto unmap = qScopeGuard([&] {
        if (mapped) file.unmap(mapped);
    });
    static const unsigned char empty = 0;
    const unsigned char* data = mapped ? mapped : &empty;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLength = 0;
    if (EVP_Digest(data, static_cast<std::size_t>(size), digest, &digestLength, EVP_sha256(), nullptr) != 1)
        return std::unexpected(error(SignatureError::Kind::unreadable, QStringLiteral("SHA-256 failed")));
    if (QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(digestLength)) !=
        claim.sha256)
        return std::unexpected(
            error(SignatureError::Kind::wrongDigest, QStringLiteral("the SHA-256 digest differs")));
    if (!verifyBytes(key, claim.signature, data, static_cast<std::size_t>(size)))
        return std::unexpected(error(SignatureError::Kind::signatureMismatch,
                                     QStringLiteral("the signature does not match the file")));
    return {};
}

} // namespace nembor
