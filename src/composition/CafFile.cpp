#include "composition/CafFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <bit>
#include <cstring>

namespace nembor {

namespace {

constexpr int maxChannels = 64;
constexpr double maxSampleRate = 1'536'000;
constexpr std::uint32_t flagIsFloat = 1;
constexpr std::uint32_t flagIsLittleEndian = 2;

std::uint64_t bigEndian(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

void putBigEndian(QByteArray& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

CafFile::Error failure(CafFile::Error::Code code, const QString& path) {
    const QString name = QFileInfo(path).fileName();
    switch (code) {
    case CafFile::Error::Code::noSuchFile:
        //: An audio file is missing; %1 is its name.
        return {code, QCoreApplication::translate("CafFile", "The sound file %1 does not exist.").arg(name)};
    case CafFile::Error::Code::unsupported:
        //: An audio file is in a form the program cannot read; %1 is its name.
        return {code,
                QCoreApplication::translate("CafFile", "The sound file %1 is in a form that cannot be read.")
                    .arg(name)};
    case CafFile::Error::Code::writeFailed:
        //: An audio file could not be saved; %1 is its name.
        return {code,
                QCoreApplication::translate("CafFile", "The sound file %1 could not be written.").arg(name)};
    case CafFile::Error::Code::unreadable:
        break;
    }
    //: An audio file could not be read; %1 is its name.
    return {code, QCoreApplication::translate("CafFile", "The sound file %1 could not be read.").arg(name)};
}

struct Layout {
    double sampleRate = 0;
    int channels = 0;
    int bytesPerSample = 0;
    bool isFloat = false;
    bool littleEndian = false;
    qint64 dataOffset = 0; // first sample byte
    qint64 dataBytes = 0;
};

std::expected<Layout, CafFile::Error> readLayout(QFile& file, const QString& path) {
    unsigned char header[8];
    if (file.read(reinterpret_cast<char*>(header), 8) != 8 || std::memcmp(header, "caff", 4) != 0)
        return std::unexpected(failure(CafFile::Error::Code::unsupported, path));
    Layout layout;
    bool haveDescription = false;
    while (true) {
        unsigned char chunk[12];
        if (file.read(reinterpret_cast<char*>(chunk), 12) != 12) break;
        const qint64 size = qint64(bigEndian(chunk + 4, 8));
        const qint64 start = file.pos();
        if (std::memcmp(chunk, "desc", 4) == 0) {
            unsigned char d[32];
            if (size < 32 || file.read(reinterpret_cast<char*>(d), 32) != 32)
                return std::unexpected(failure(CafFile::Error::Code::unsupported, path));
            layout.sampleRate = std::bit_cast<double>(bigEndian(d, 8));
            const bool lpcm = std::memcmp(d + 8, "lpcm", 4) == 0;
            const auto flags = std::uint32_t(bigEndian(d + 12, 4));
            const auto bytesPerPacket = std::uint32_t(bigEndian(d + 16, 4));
            const auto framesPerPacket = std::uint32_t(bigEndian(d + 20, 4));
            const auto channels = std::uint32_t(bigEndian(d + 24, 4));
            const auto bits = std::uint32_t(bigEndian(d + 28, 4));
            layout.isFloat = flags & flagIsFloat;
            layout.littleEndian = flags & flagIsLittleEndian;
            const bool bitsOk =
                layout.isFloat ? (bits == 32 || bits == 64) : (bits == 16 || bits == 24 || bits == 32);
            if (!lpcm || !bitsOk || framesPerPacket != 1 || channels == 0 || channels > maxChannels ||
                bytesPerPacket != channels * bits / 8 || !(layout.sampleRate > 0) ||
                layout.sampleRate > maxSampleRate)
                return std::unexpected(failure(CafFile::Error::Code::unsupported, path));
            layout.channels = int(channels);
            layout.bytesPerSample = int(bits / 8);
            haveDescription = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveDescription) return std::unexpected(failure(CafFile::Error::Code::unsupported, path));
            layout.dataOffset = start + 4; // after the edit count
            const qint64 rest = file.size() - layout.dataOffset;
            // A size of -1 means the data runs to the end of the file.
            layout.dataBytes = (size < 0 || size - 4 > rest) ? rest : size - 4;
            if (layout.dataBytes < 0) layout.dataBytes = 0;
            return layout;
        }
        if (size < 0 || !file.seek(start + size)) break;
    }
    return std::unexpected(failure(CafFile::Error::Code::unsupported, path));
}

float sampleAt(const unsigned char* p, const Layout& l) {
    const int n = l.bytesPerSample;
    std::uint64_t v = 0;
    if (l.littleEndian)
        for (int i = n - 1; i >= 0; --i)
            v = (v << 8) | p[i];
    else
        v = bigEndian(p, n);
    if (l.isFloat) return n == 4 ? std::bit_cast<float>(std::uint32_t(v)) : float(std::bit_cast<double>(v));
    const int bits = 8 * n;
    const std::int64_t signedValue = std::int64_t(v << (64 - bits)) >> (64 - bits);
    return float(double(signedValue) / double(std::int64_t(1) << (bits - 1)));
}

} // namespace

std::expected<CafFile, CafFile::Error> CafFile::readHeader(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::unexpected(failure(Error::Code::noSuchFile, path));
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(failure(Error::Code::unreadable, path));
    auto layout = readLayout(file, path);
    if (!layout) return std::unexpected(layout.error());
    CafFile caf;
    caf.sampleRate = layout->sampleRate;
    caf.channels = layout->channels;
    caf.headerFrames = std::size_t(layout->dataBytes / (layout->bytesPerSample * layout->channels));
    return caf;
}

std::expected<CafFile, CafFile::Error> CafFile::read(const QString& path, std::size_t maxFrames) {
    QFile file(path);
    if (!file.exists()) return std::unexpected(failure(Error::Code::noSuchFile, path));
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(failure(Error::Code::unreadable, path));
    auto layout = readLayout(file, path);
    if (!layout) return std::unexpected(layout.error());
    const qint64 frameBytes = qint64(layout->bytesPerSample) * layout->channels;
    const std::size_t frames = std::min(std::size_t(layout->dataBytes / frameBytes), maxFrames);
    if (!file.seek(layout->dataOffset)) return std::unexpected(failure(Error::Code::unreadable, path));
    const QByteArray bytes = file.read(qint64(frames) * frameBytes);
    if (bytes.size() != qint64(frames) * frameBytes)
        return std::unexpected(failure(Error::Code::unreadable, path));

    CafFile caf;
    caf.sampleRate = layout->sampleRate;
    caf.channels = layout->channels;
    caf.headerFrames = std::size_t(layout->dataBytes / frameBytes);
    caf.samples.resize(frames * std::size_t(layout->channels));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (std::size_t i = 0; i < caf.samples.size(); ++i)
        caf.samples[i] = sampleAt(p + i * std::size_t(layout->bytesPerSample), *layout);
    return caf;
}

std::expected<void, CafFile::Error> CafFile::write(const QString& path, std::span<const float> samples,
                                                   double sampleRate, int channels) {
    QByteArray out;
    out.reserve(qsizetype(68 + samples.size() * 4));
    out.append("caff", 4);
    putBigEndian(out, 1, 2); // version
    putBigEndian(out, 0, 2); // flags
    out.append("desc", 4);
    putBigEndian(out, 32, 8);
    putBigEndian(out, std::bit_cast<std::uint64_t>(sampleRate), 8);
    out.append("lpcm", 4);
    putBigEndian(out, flagIsFloat | flagIsLittleEndian, 4);
    putBigEndian(out, std::uint64_t(4 * channels), 4);
    putBigEndian(out, 1, 4);
    putBigEndian(out, std::uint64_t(channels), 4);
    putBigEndian(out, 32, 4);
    out.append("data", 4);
    putBigEndian(out, 4 + samples.size() * 4, 8);
    putBigEndian(out, 0, 4); // edit count
    for (float s : samples) {
        const auto v = std::bit_cast<std::uint32_t>(s);
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() ||
        !file.flush())
        return std::unexpected(failure(Error::Code::writeFailed, path));
    return {};
}

} // namespace nembor
