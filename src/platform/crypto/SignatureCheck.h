#pragma once

// Checks that a file is exactly what its publisher signed: its length, its SHA-256 digest and an
// Ed25519 signature made over all of its bytes. Nothing here trusts the file before every check
// has passed. Plain functions on values and files: any thread may call them.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>

namespace nembor {

// Why a file or a signature was refused; `message` is for the developer log.
struct SignatureError {
    enum class Kind { badKey, badSignature, unreadable, wrongSize, wrongDigest, signatureMismatch };
    Kind kind;
    QString message;
};

// An Ed25519 public key: 32 raw bytes. Made from base64 (standard or URL alphabet) or from a
// PEM "PUBLIC KEY" block; anything else is refused.
class Ed25519PublicKey {
public:
    static std::expected<Ed25519PublicKey, SignatureError> fromText(const QString& text);
    static std::expected<Ed25519PublicKey, SignatureError> fromRaw(const QByteArray& raw);
    const QByteArray& raw() const { return raw_; }

private:
    explicit Ed25519PublicKey(QByteArray raw) : raw_(std::move(raw)) {}
    QByteArray raw_;
};

// True when signature (64 raw bytes) is key's Ed25519 signature of message.
bool verifyEd25519(const Ed25519PublicKey& key, const QByteArray& signature, const QByteArray& message);

// The SHA-256 digest (32 raw bytes) of a file, read in blocks; nothing when it cannot be read.
std::expected<QByteArray, SignatureError> sha256OfFile(const QString& path);

// What a publisher promised about a file.
struct SignedFileClaim {
    std::uint64_t length = 0;
    QByteArray sha256;    // 32 raw bytes
    QByteArray signature; // 64 raw bytes, Ed25519 over the whole file
};

// Checks, in this order, the file's length, its SHA-256 digest and the signature over its bytes.
// The file is mapped, not copied, while the signature is checked.
std::expected<void, SignatureError> verifySignedFile(const QString& path, const SignedFileClaim& claim,
                                                     const Ed25519PublicKey& key);

} // namespace nembor
