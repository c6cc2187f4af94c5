// The pictures FFmpeg's scaler converts into are never overrun. libswscale's vector code writes
// whole vectors, past the end of a line whose width does not fill its last one (16 bytes at 300
// pixels, 8 at 302, 32 at 296); after the last line that lands on the heap's next block. The
// sanitizers do not see writes made inside FFmpeg, so the conversions run again in a child process
// under glibc's checking allocator, which keeps a guard byte after every block and aborts at the
// block's release when one was overwritten.

#include "platform/media/MovieImageGenerator.h"
#include "platform/media/VideoFrameReader.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace nembor {
namespace {

QString recordingFixture() {
    // The first seconds of a window recording of 300 × 300 pixels, as the recorder wrote it.
    return QStringLiteral(NEMBOR_TEST_SOURCE_DIR "/fixtures/xclock-300.mov");
}

// A clip of 640 × 360, so that pictures of it scaled to any smaller width keep the whole frame.
QString wideClip(const QTemporaryDir& folder) {
    const QString path = folder.filePath(QStringLiteral("wide.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-t", "1",
                  "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) return {};
    return path;
}

// Widths at which the scaler's last vector of a line sticks out by 4 to 60 bytes.
const int oddWidths[] = {302, 301, 299, 298, 296, 258, 33, 17, 3};

TEST(ConvertedPictures, AreMadeAtWidthsThatDoNotFillTheScalersVectors) {
    // The zoom picker's picture of the recording: its own size, converted without scaling.
    {
        auto generator = MovieImageGenerator::open(recordingFixture(), {.maximumSize = QSize(640, 640)});
        ASSERT_TRUE(generator) << generator.error().message.toStdString();
        for (double t : {0.0, 1.0, 2.5}) {
            auto frame = (*generator)->imageAt(t);
            ASSERT_TRUE(frame) << frame.error().message.toStdString();
            EXPECT_EQ(frame->image.size(), QSize(300, 300));
            // The clock's face is white and its hands black: the conversion really wrote the picture.
            EXPECT_GT(qGray(frame->image.pixel(80, 220)), 200) << "at " << t;
            EXPECT_LT(qGray(frame->image.pixel(150, 185)), 60) << "at " << t;
        }
    }
    QTemporaryDir folder;
    const QString clip = wideClip(folder);
    ASSERT_FALSE(clip.isEmpty());
    for (int width : oddWidths) {
        SCOPED_TRACE(width);
        const QSize limit(width, width);
        const QSize expected = QSize(640, 360).scaled(limit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        auto generator = MovieImageGenerator::open(clip, {.maximumSize = limit});
        ASSERT_TRUE(generator);
        auto generated = (*generator)->imageAt(0.5);
        ASSERT_TRUE(generated);
        EXPECT_EQ(generated->image.size(), expected);

        // The reader converts on several slice threads and on the thread that asks.
        auto reader = VideoFrameReader::open(clip, {.maximumSize = limit});
        ASSERT_TRUE(reader);
        auto read = (*reader)->frameAt(0.5);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->image.size(), expected);
        auto picture = (*reader)->pictureAt(0.7);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->image().size(), expected);
    }
}

// frameAt converts on several slice threads at once, a picture's image() on the thread that asks:
// the same pixels either way. A slice's last line must not spill into the first pixels of the next
// slice while another thread writes them.
TEST(ConvertedPictures, ConvertedOnSeveralThreadsMatchOneThreadsPixels) {
    QTemporaryDir folder;
    const QString clip = wideClip(folder);
    ASSERT_FALSE(clip.isEmpty());
    for (int width : {302, 299, 296, 33}) {
        SCOPED_TRACE(width);
        auto sliced = VideoFrameReader::open(clip, {.maximumSize = QSize(width, width)});
        auto single = VideoFrameReader::open(clip, {.maximumSize = QSize(width, width)});
        ASSERT_TRUE(sliced && single);
        int differing = 0;
        for (int k = 0; k < 30; ++k) {
            auto a = (*sliced)->frameAt(k / 30.0);
            auto b = (*single)->pictureAt(k / 30.0);
            ASSERT_TRUE(a && b);
            const QImage other = b->image();
            ASSERT_EQ(a->image.size(), other.size());
            for (int y = 0; y < other.height(); ++y)
                if (std::memcmp(a->image.constScanLine(y), other.constScanLine(y),
                                std::size_t(other.width()) * 4))
                    ++differing;
        }
        EXPECT_EQ(differing, 0) << "lines differ";
    }
}

TEST(ConvertedPictures, LeaveTheBytesAfterTheirMemoryAlone) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#ifndef __SANITIZE_ADDRESS__
    // The address sanitizer's allocator must come first; it puts its own zones around blocks.
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral("libc_malloc_debug.so.0"));
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.check=3"));
#endif
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ConvertedPictures.AreMadeAtWidthsThatDoNotFillTheScalersVectors")});
    ASSERT_TRUE(child.waitForFinished(240000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
} // namespace nembor
