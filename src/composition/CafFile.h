#pragma once

// Reads and writes the linear-PCM audio files ("caf") that sound sets and sound variants are
// kept in: a "caff" header, a "desc" chunk and a "data" chunk, all big-endian except the samples.
//
// Plain functions on files: any thread may call them.

#include <QString>

#include <expected>
#include <span>
#include <vector>

namespace nembor {

struct CafFile {
    double sampleRate = 0;
    int channels = 0;
    std::vector<float> samples; // interleaved, channels per frame

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }

    struct Error {
        enum class Code { noSuchFile, unreadable, unsupported, writeFailed };
        Code code;
        QString message;
    };

    // Reads at most maxFrames frames of a linear-PCM file (16, 24 or 32-bit integer, 32 or 64-bit
    // float, either byte order) as floats. Rates, channel counts and sizes in the file are
    // checked before anything is allocated.
    static std::expected<CafFile, Error> read(const QString& path, std::size_t maxFrames);
    // Only the frame count and rate of a file; nothing when it cannot be read.
    static std::expected<CafFile, Error> readHeader(const QString& path);
    // Writes 32-bit little-endian float samples (interleaved when channels > 1).
    static std::expected<void, Error> write(const QString& path, std::span<const float> samples,
                                            double sampleRate, int channels = 1);

    // Frames in the file as read by readHeader (its samples are not loaded).
    std::size_t headerFrames = 0;
};

} // namespace nembor
