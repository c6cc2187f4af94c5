#pragma once

// Test movies with speech: espeak-ng speaks each sentence to a WAV, the sentences are laid on a
// silent timeline at chosen times, and FFmpeg muxes the result into a movie beside a video track.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace nembor::test {

struct SpokenSentence {
    QString text;
    double start = 0; // seconds
    double end = 0;   // filled in when spoken
};

inline bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(program) << " failed: " << process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

// The 16-bit mono samples of a WAV file, with its rate.
inline std::vector<std::int16_t> readWav(const QString& path, int* rate) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        if (id == "fmt ") std::memcpy(rate, bytes.constData() + at + 12, 4);
        if (id == "data") {
            const qsizetype available = std::min<qsizetype>(size, bytes.size() - at - 8);
            samples.resize(std::size_t(available / 2));
            std::memcpy(samples.data(), bytes.constData() + at + 8, std::size_t(samples.size() * 2));
            break;
        }
        at += 8 + qsizetype(size) + (size & 1);
    }
    return samples;
}

inline void writeWav(const QString& path, const std::vector<std::int16_t>& samples, int rate) {
    QByteArray out;
    const auto put32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    const auto dataSize = std::uint32_t(samples.size() * 2);
    out.append("RIFF");
    put32(36 + dataSize);
    out.append("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(std::uint32_t(rate));
    put32(std::uint32_t(rate * 2));
    put16(2);
    put16(16);
    out.append("data");
    put32(dataSize);
    out.append(reinterpret_cast<const char*>(samples.data()), qsizetype(dataSize));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(out);
}

// Speaks the sentences at their start times into one WAV of `duration` seconds; sets their ends.
inline bool speak(const QString& folder, std::vector<SpokenSentence>& sentences, double duration,
                  const QString& wavPath) {
    int rate = 22050;
    std::vector<std::int16_t> timeline;
    for (std::size_t i = 0; i < sentences.size(); ++i) {
        const QString part = QDir(folder).filePath(QStringLiteral("sentence-%1.wav").arg(i));
        if (!runTool(QStringLiteral("espeak-ng"),
                     {QStringLiteral("-v"), QStringLiteral("en-us+m1"), QStringLiteral("-s"),
                      QStringLiteral("140"), QStringLiteral("-a"), QStringLiteral("40"), QStringLiteral("-w"),
                      part, sentences[i].text}))
            return false;
        const std::vector<std::int16_t> spoken = readWav(part, &rate);
        if (timeline.empty()) timeline.assign(std::size_t(duration * rate), 0);
        const auto first = std::size_t(sentences[i].start * rate);
        for (std::size_t k = 0; k < spoken.size() && first + k < timeline.size(); ++k)
            timeline[first + k] = spoken[k];
        sentences[i].end = sentences[i].start + double(spoken.size()) / rate;
    }
    writeWav(wavPath, timeline, rate);
    return true;
}

// A movie of `duration` seconds with a small video track and the given audio tracks in order
// (an empty path is a silent track); no tracks gives a movie without audio.
inline bool muxMovie(const QString& moviePath, double duration, const QStringList& audioTracks) {
    const QString length = QString::number(duration, 'f', 3);
    QStringList args{QStringLiteral("-loglevel"),
                     QStringLiteral("error"),
                     QStringLiteral("-y"),
                     QStringLiteral("-f"),
                     QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("color=c=black:s=64x48:r=5:d=") + length};
    for (const QString& track : audioTracks) {
        if (track.isEmpty())
            args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                 << QStringLiteral("anullsrc=r=48000:cl=stereo:d=") + length;
        else
            args << QStringLiteral("-i") << track;
    }
    args << QStringLiteral("-map") << QStringLiteral("0:v");
    for (int i = 0; i < audioTracks.size(); ++i)
        args << QStringLiteral("-map") << QStringLiteral("%1:a").arg(i + 1);
    args << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-pix_fmt")
         << QStringLiteral("yuv420p") << QStringLiteral("-c:a") << QStringLiteral("aac")
         << QStringLiteral("-t") << length << moviePath;
    return runTool(QStringLiteral("ffmpeg"), args);
}

} // namespace nembor::test
