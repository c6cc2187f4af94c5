// How fast an update archive is checked before it is unpacked: its length, its SHA-256 digest
// and the Ed25519 signature over all of its bytes, for archives of 16 and 128 MiB.
//
// The signature is an all-zero one under the base point's key: a well-formed key and signature
// that do not match, so the check does every step (digest, then the signature's own hashing of
// the whole file) and ends with a refusal, exactly as long as an accepted archive takes.

#include "platform/crypto/SignatureCheck.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

void verifyArchive(benchmark::State& state) {
    const qint64 size = state.range(0) << 20;
    QTemporaryDir dir;
    const QString path = dir.filePath("archive.tar");
    QByteArray block(1 << 20, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 2654435761u) >> 24);
    {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        for (qint64 written = 0; written < size; written += block.size())
            file.write(block);
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (qint64 hashed = 0; hashed < size; hashed += block.size())
        hash.addData(block);
    QByteArray basePoint(32, '\x66');
    basePoint[0] = '\x58';
    const auto key = *Ed25519PublicKey::fromRaw(basePoint);
    const SignedFileClaim claim{static_cast<std::uint64_t>(size), hash.result(), QByteArray(64, '\0')};

    for (auto _ : state) {
        const auto result = verifySignedFile(path, claim, key);
        if (result || result.error().kind != SignatureError::Kind::signatureMismatch)
            state.SkipWithError("the check did not reach the signature");
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * size);
}

BENCHMARK(verifyArchive)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
