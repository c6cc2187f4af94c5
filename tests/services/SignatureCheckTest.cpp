#include "platform/crypto/SignatureCheck.h"
#include "services/ServiceTestSupport.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

using namespace nembor;
using namespace nembor::test;

namespace {

TEST(SignatureCheck, PublicKeyForms) {
    QTemporaryDir dir;
    const TestSigningKey key(dir.path(), "k");
    const auto fromBase64 = Ed25519PublicKey::fromText(key.publicKeyBase64);
    ASSERT_TRUE(fromBase64);
    const QByteArray pem = openssl({"pkey", "-in", key.privateKeyPath, "-pubout"}, dir.path());
    const auto fromPem = Ed25519PublicKey::fromText(QString::fromLatin1(pem));
    ASSERT_TRUE(fromPem);
    EXPECT_EQ(fromPem->raw(), fromBase64->raw());

    for (const QString& bad : {QString(), QStringLiteral("not base64 at all!"),
                               QString::fromLatin1(QByteArray(31, 'k').toBase64()),
                               QStringLiteral("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----")})
        EXPECT_FALSE(Ed25519PublicKey::fromText(bad)) << bad.toStdString();
}

TEST(SignatureCheck, FileMustMatchEveryClaim) {
    QTemporaryDir dir;
    const TestSigningKey key(dir.path(), "k");
    const TestSigningKey other(dir.path(), "other");
    const QString path = dir.filePath("payload");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100'000, 'p'));
    file.close();
    const SignedFileClaim good{100'000,
                               QCryptographicHash::hash(QByteArray(100'000, 'p'), QCryptographicHash::Sha256),
                               key.sign(path)};
    const auto publicKey = *Ed25519PublicKey::fromText(key.publicKeyBase64);
    EXPECT_TRUE(verifySignedFile(path, good, publicKey));

    using K = SignatureError::Kind;
    struct Case {
        SignedFileClaim claim;
        K kind;
    };
    SignedFileClaim shorter = good;
    shorter.length -= 1;
    SignedFileClaim digest = good;
    digest.sha256[0] = static_cast<char>(digest.sha256[0] ^ 1);
    SignedFileClaim foreign = good;
    foreign.signature = other.sign(path);
    SignedFileClaim truncated = good;
    truncated.signature.chop(1);
    for (const Case& c : {Case{shorter, K::wrongSize}, Case{digest, K::wrongDigest},
                          Case{foreign, K::signatureMismatch}, Case{truncated, K::signatureMismatch}}) {
        const auto result = verifySignedFile(path, c.claim, publicKey);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, c.kind);
    }
    EXPECT_EQ(verifySignedFile(dir.filePath("missing"), good, publicKey).error().kind, K::unreadable);
}

} // namespace
