#include "platform/media/MovieImageGenerator.h"
#include "platform/media/VideoFrameReader.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

// The mean difference of two pictures of one size, per colour channel, 0 to 255.
double meanDifference(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

class ImageGeneration : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        path = folder->filePath("moving.mp4");
        QProcess ffmpeg;
        // 6 s at 30 frames per second with a key frame every second and reordered frames between.
        ffmpeg.start(
            "ffmpeg",
            {"-v", "error", "-y",   "-f",       "lavfi",   "-i",       "testsrc2=size=1280x720:rate=30",
             "-t", "6",     "-c:v", "libx264",  "-preset", "veryfast", "-g",
             "30", "-bf",   "2",    "-pix_fmt", "yuv420p", path});
        ASSERT_TRUE(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0)
            << ffmpeg.readAllStandardError().toStdString();
    }
    static void TearDownTestSuite() { delete folder; }
    static inline QTemporaryDir* folder = nullptr;
    static inline QString path;

    // The times of a tracking run: every 0.1 s from `from`, `count` of them, up or down.
    static std::vector<double> run(double from, int count, double step) {
        std::vector<double> times;
        for (int k = 0; k < count; ++k)
            times.push_back(from + k * step);
        return times;
    }
};

TEST_F(ImageGeneration, ABackwardRunDecodesEachGroupOfPicturesOnceAndGivesThePicturesShown) {
    auto generator = MovieImageGenerator::open(path);
    ASSERT_TRUE(generator) << generator.error().message.toStdString();
    auto reader = VideoFrameReader::open(path, {.maximumSize = QSize(640, 640)});
    ASSERT_TRUE(reader);

    std::vector<double> backward = run(5.9, 60, -0.1);
    backward.push_back(0); // a run ends on the range start, which its last step may have reached
    (*generator)->willRequest(backward);
    for (double t : backward) {
        auto frame = (*generator)->imageAt(t);
        ASSERT_TRUE(frame) << frame.error().message.toStdString();
        EXPECT_EQ(frame->image.size(), QSize(640, 360));
        EXPECT_LE(frame->time, t + 1e-9) << "at " << t;
        EXPECT_GT(frame->time, t - 1.0 / 30 - 1e-9) << "at " << t;
        auto expected = (*reader)->frameAt(t);
        ASSERT_TRUE(expected);
        EXPECT_EQ(frame->time, expected->time) << "at " << t;
        EXPECT_LT(meanDifference(frame->image, expected->image), 1.0) << "at " << t;
    }
    // Six groups of pictures: one jump to the key frame of each, never one per frame.
    EXPECT_LE((*generator)->seekCount(), 6);

    // Going forward again decodes on from a single jump.
    const int before = (*generator)->seekCount();
    const std::vector<double> forward = run(2.0, 35, 0.1);
    (*generator)->willRequest(forward);
    for (double t : forward) {
        auto frame = (*generator)->imageAt(t);
        ASSERT_TRUE(frame);
        EXPECT_NEAR(frame->time, std::floor(t * 30 + 1e-6) / 30, 1e-6) << "at " << t;
    }
    EXPECT_LE((*generator)->seekCount() - before, 1 + 4); // the first jump, then at most one per key frame

    // No picture well past the end.
    EXPECT_FALSE((*generator)->imageAt(9.0));
    EXPECT_TRUE((*generator)->imageAt(5.99));
}

TEST_F(ImageGeneration, AStoppedRequestFailsAtOnceAndTheNextOneGivesTheExactPicture) {
    auto generator = MovieImageGenerator::open(path, {QSize(640, 640), 0, true});
    ASSERT_TRUE(generator);
    int asked = 0;
    (*generator)->setStopCheck([&] { return ++asked > 3; }); // stops after a few frames
    EXPECT_FALSE((*generator)->imageAt(0.9));
    EXPECT_EQ(asked, 4);
    (*generator)->setStopCheck({});
    for (double t : {0.95, 0.5, 2.4}) { // on from where it stopped, back, and into another group
        auto frame = (*generator)->imageAt(t);
        ASSERT_TRUE(frame) << "at " << t;
        EXPECT_NEAR(frame->time, std::floor(t * 30 + 1e-6) / 30, 1e-6) << "at " << t;
    }
}

TEST_F(ImageGeneration, AnUnreadableMovieIsAFailureWithASentence) {
    QTemporaryDir dir;
    QFile junk(dir.filePath("junk.mov"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    for (const QString& p : {dir.filePath("junk.mov"), dir.filePath("missing.mov")}) {
        auto generator = MovieImageGenerator::open(p);
        ASSERT_FALSE(generator);
        EXPECT_FALSE(generator.error().message.isEmpty());
    }
}

} // namespace
} // namespace nembor
