#include "platform/crypto/CryptoModule.h"

namespace nembor {

using module::crypto::call;
using module::crypto::Entry;

std::expected<Ed25519PublicKey, SignatureError> Ed25519PublicKey::fromText(const QString& text) {
    return call<Entry::keyFromText>(text);
}

std::expected<Ed25519PublicKey, SignatureError> Ed25519PublicKey::fromRaw(const QByteArray& raw) {
    return call<Entry::keyFromRaw>(raw);
}

bool verifyEd25519(const Ed25519PublicKey& key, const QByteArray& signature, const QByteArray& message) {
    return call<Entry::verifyEd25519>(key, signature, message);
}

std::expected<QByteArray, SignatureError> sha256OfFile(const QString& path) {
    return call<Entry::sha256OfFile>(path);
}

std::expected<void, SignatureError> verifySignedFile(const QString& path, const SignedFileClaim& claim,
                                                     const Ed25519PublicKey& key) {
    return call<Entry::verifySignedFile>(path, claim, key);
}

} // namespace nembor
