#pragma once

// A test movie made with FFmpeg (H.264) from pictures drawn for each frame.

#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace nembor::test {

// Draws `frames` pictures at `fps` into `dir`, encodes them as `name` there with the quality
// (crf) and keyframe distance given, and returns the movie's path (empty when FFmpeg failed).
inline QString drawnMovie(const QTemporaryDir& dir, const QString& name, int frames, int fps, int crf,
                          int gop, const std::function<QImage(int)>& draw) {
    for (int i = 0; i < frames; ++i)
        draw(i).save(dir.filePath(QStringLiteral("f%1.png").arg(i, 4, 10, QChar('0'))));
    const QString path = dir.filePath(name);
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-framerate", QString::number(fps), "-i", dir.filePath("f%04d.png"),
                  "-c:v", "libx264", "-preset", "veryfast", "-crf", QString::number(crf), "-g",
                  QString::number(gop), "-pix_fmt", "yuv420p", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        ADD_FAILURE() << "ffmpeg failed: " << ffmpeg.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

} // namespace nembor::test
