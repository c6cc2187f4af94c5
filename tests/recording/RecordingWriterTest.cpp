#include "recording/RecordingWriter.h"

#include "platform/media/LiveMovieWriter.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/VideoFrameReader.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace nembor {
namespace {

// Times on an injected clock: the writer only sees the times the frames carry.
constexpr double base = 5000;

ScreenFrame frameAt(double seconds, QColor colour, QSize size = QSize(64, 48)) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return ScreenFrame::fromImage(picture, base + seconds);
}

struct Movie {
    double duration = 0;
    std::vector<double> frameTimes;
    std::vector<QColor> colours;
};

Movie readBack(const QString& path) {
    Movie movie;
    auto asset = MovieAsset::open(path);
    EXPECT_TRUE(asset) << (asset ? "" : asset.error().message.toStdString());
    if (!asset) return movie;
    movie.duration = asset->duration();
    auto reader = VideoFrameReader::open(path);
    if (!reader) return movie;
    while (auto next = (*reader)->nextFrame()) {
        if (!*next) break;
        movie.frameTimes.push_back((*next)->time);
        movie.colours.push_back((*next)->image.pixelColor(32, 24));
    }
    return movie;
}

// Appends a frame on the writer's queue as the stream does, once the encoder has room for it (a
// test feeds frames faster than real time).
void append(RecordingWriter& w, const ScreenFrame& frame) {
    while (!w.queue().sync([&] { return w.isVideoReady(); }))
        std::this_thread::yield();
    w.queue().sync([&] { w.appendVideo(frame); });
}

TEST(RecordingWriterTest, PauseFromTenToFifteenSecondsIsCutOut) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto writer = RecordingWriter::make(path, 2, false, {}, 64, 48);
    ASSERT_TRUE(writer);
    RecordingWriter& w = **writer;
    w.pause(base + 10);
    w.resume(base + 15);
    // One frame every half second from 0 to 20 s: red before the pause, blue inside it, green after.
    for (int i = 0; i <= 40; ++i) {
        const double t = i * 0.5;
        const QColor colour = t < 10 ? Qt::red : t < 15 ? Qt::blue : Qt::green;
        append(w, frameAt(t, colour));
    }
    auto start = w.finish(base + 20).get();
    ASSERT_TRUE(start);
    EXPECT_DOUBLE_EQ(*start, base); // the first frame is time zero
    EXPECT_EQ(w.framesDropped(), 0);

    const Movie movie = readBack(path);
    ASSERT_EQ(movie.frameTimes.size(), 31u); // 20 before the pause, 11 from 15 s on
    for (std::size_t i = 0; i < movie.frameTimes.size(); ++i) {
        EXPECT_NEAR(movie.frameTimes[i], double(i) * 0.5, 0.01) << i;
        const bool after = i >= 20;
        EXPECT_EQ(movie.colours[i].blue() > 128, false) << "a frame inside the pause was written at " << i;
        EXPECT_EQ(movie.colours[i].green() > 128, after) << i;
    }
    // The frame at 15 s lands at 10 s, the one at 20 s at 15 s; the last frame keeps its length.
    EXPECT_NEAR(movie.duration, 15.5, 0.02);
}

TEST(RecordingWriterTest, EndStretchesToTheStopByAtMostTenSeconds) {
    struct Case {
        double stop;       // on the injected clock, seconds after base
        bool pausedAtStop; // a pause opened at 3 s and still open
        double duration;   // of the movie
    };
    for (const Case& c :
         {Case{30, false, 11.0}, Case{4, false, 4.0}, Case{30, true, 3.0}, Case{0.5, false, 1.0}}) {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("recording.mov"));
        auto writer = RecordingWriter::make(path, 1, false, {}, 64, 48);
        ASSERT_TRUE(writer);
        RecordingWriter& w = **writer;
        if (c.pausedAtStop) w.pause(base + 3);
        append(w, frameAt(0, Qt::red));
        auto start = w.finish(base + c.stop).get();
        ASSERT_TRUE(start) << c.stop;
        EXPECT_NEAR(readBack(path).duration, c.duration, 0.02) << c.stop << " paused " << c.pausedAtStop;
    }
}

TEST(RecordingWriterTest, NothingRecordedLeavesNoFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto writer =
        RecordingWriter::make(path, 30, false, {AudioSource::system, AudioSource::microphone}, 64, 48);
    ASSERT_TRUE(writer);
    RecordingWriter& w = **writer;
    // Sound before the first frame is never written and starts no session.
    AudioSample sound;
    sound.time = base;
    sound.samples.assign(960 * 2, 0.25f);
    w.queue().sync([&] { w.appendAudio(sound, AudioSource::system); });
    // A frame inside a pause is dropped too.
    w.pause(base + 1);
    append(w, frameAt(2, Qt::red));
    auto result = w.finish(base + 3).get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, RecordingWriter::WriterError::Kind::nothingRecorded);
    EXPECT_EQ(result.error().description(), QStringLiteral("Nothing was recorded."));
    EXPECT_FALSE(QFile::exists(path));
}

TEST(RecordingWriterTest, AudioTracksFollowTheVideoInSourceOrder) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto writer =
        RecordingWriter::make(path, 30, false, {AudioSource::system, AudioSource::microphone}, 64, 48);
    ASSERT_TRUE(writer);
    RecordingWriter& w = **writer;
    EXPECT_EQ(w.audioSources(), (std::vector{AudioSource::system, AudioSource::microphone}));
    for (int i = 0; i < 30; ++i) {
        append(w, frameAt(i / 30.0, Qt::red));
        AudioSample sound;
        sound.time = base + i / 30.0;
        sound.samples.assign(1600 * 2, 0.1f);
        w.queue().sync([&] {
            w.appendAudio(sound, AudioSource::system);
            w.appendAudio(sound, AudioSource::microphone);
        });
    }
    ASSERT_TRUE(w.finish(base + 1).get());
    auto asset = MovieAsset::open(path);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->videoTracks().size(), 1u);
    EXPECT_EQ(asset->audioTracks().size(), 2u);
    EXPECT_NEAR(asset->duration(), 1.0, 0.05);
}

// A copy of the movie taken while it is written stands for what a kill or a crash leaves: it
// reads, once rewritten, up to its last whole second, sound included; the movie finished after it
// reads whole, as an ordinary movie.
TEST(RecordingWriterTest, AMovieCutOffWhileWritingReadsUpToItsLastSecond) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    const QString cut = folder.filePath(QStringLiteral("cut.mov"));
    auto writer = RecordingWriter::make(path, 10, false, {AudioSource::system}, 64, 48);
    ASSERT_TRUE(writer);
    RecordingWriter& w = **writer;
    for (int i = 0; i < 60; ++i) {
        append(w, frameAt(i / 10.0, i % 2 ? Qt::red : Qt::blue));
        AudioSample sound;
        sound.time = base + i / 10.0;
        sound.samples.assign(4800 * 2, 0.1f);
        w.queue().sync([&] { w.appendAudio(sound, AudioSource::system); });
    }
    // The fragments up to the key frame at 5 s reach the file as the encoder gets to them.
    Movie kept;
    for (int attempt = 0; attempt < 400 && (kept.frameTimes.empty() || kept.frameTimes.back() < 4.85);
         ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        QFile::remove(cut);
        ASSERT_TRUE(QFile::copy(path, cut));
        if (rewriteAsOrdinaryMovie(cut, MovieContainer::quickTime)) kept = readBack(cut);
    }
    ASSERT_FALSE(kept.frameTimes.empty());
    EXPECT_GE(kept.frameTimes.back(), 4.85);
    for (std::size_t i = 0; i < kept.frameTimes.size(); ++i)
        EXPECT_NEAR(kept.frameTimes[i], i / 10.0, 1e-3) << i;
    auto cutAsset = MovieAsset::open(cut);
    ASSERT_TRUE(cutAsset);
    ASSERT_EQ(cutAsset->audioTracks().size(), 1u);

    ASSERT_TRUE(w.finish(std::nullopt).get());
    const Movie whole = readBack(path);
    ASSERT_EQ(whole.frameTimes.size(), 60u);
    EXPECT_NEAR(whole.frameTimes.back(), 5.9, 1e-3);
    EXPECT_NEAR(whole.duration, 6.0, 0.03);
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral(".recording.mov.rewrite"))));
}

// Asked to hold its last picture longer than the container keeps one picture (2^31 − 1 ticks of the
// recording's 90 kHz clock, about 23,861 s), the movie holds it that long and is written.
TEST(RecordingWriterTest, AHeldLastPictureLastsNoLongerThanTheContainerTakes) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto writer = RecordingWriter::make(path, 10, false, {}, 64, 48);
    ASSERT_TRUE(writer);
    for (int i = 0; i < 10; ++i)
        append(**writer, frameAt(i / 10.0, i % 2 ? Qt::red : Qt::blue));
    ASSERT_TRUE((*writer)->finish(std::nullopt).get());
    constexpr double longest = 2147483647.0 / 90000;
    for (const double end : {30'000.0, 86'399.0, 1e12, 1e308}) {
        auto rewritten = rewriteAsOrdinaryMovie(path, MovieContainer::quickTime, end);
        ASSERT_TRUE(rewritten) << end << ": " << rewritten.error().message.toStdString();
        auto asset = MovieAsset::open(path);
        ASSERT_TRUE(asset && asset->videoTracks().size() == 1u);
        EXPECT_NEAR(asset->videoTracks()[0].duration, 0.9 + longest, 0.01) << end;
    }
    const Movie movie = readBack(path);
    ASSERT_EQ(movie.frameTimes.size(), 10u);
    EXPECT_NEAR(movie.frameTimes.back(), 0.9, 1e-3);
}

// A screen that changes once a second or never, with sound or without: the file, taken while the
// movie is still written (what a kill leaves), holds every picture given until a second or so
// before, each at its own time, the last held until the sound ends; the movie finished after it
// keeps the same pictures at the same times.
struct SparseScreen {
    const char* name;
    std::vector<double> pictures; // seconds
    bool sound;
};

class SparseScreenTest : public ::testing::TestWithParam<SparseScreen> {};

TEST_P(SparseScreenTest, EveryPictureGivenReachesTheFileAtItsOwnTime) {
    const SparseScreen& c = GetParam();
    constexpr double soundEnd = 5.0;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    const QString cut = folder.filePath(QStringLiteral("cut.mov"));
    std::vector<AudioSource> sources;
    if (c.sound) sources.push_back(AudioSource::system);
    auto writer = RecordingWriter::make(path, 60, false, sources, 64, 48);
    ASSERT_TRUE(writer);
    RecordingWriter& w = **writer;
    // As a recording goes: each picture as it comes, the sound in tenths of a second between.
    std::size_t next = 0;
    for (int step = 0; step < int(soundEnd * 10); ++step) {
        const double t = step / 10.0;
        if (next < c.pictures.size() && c.pictures[next] <= t + 1e-9) {
            append(w, frameAt(c.pictures[next], QColor::fromHsv(int(next) * 60 % 360, 255, 255)));
            ++next;
        }
        if (c.sound) {
            AudioSample sound;
            sound.time = base + t;
            sound.samples.assign(4800 * 2, 0.1f);
            w.queue().sync([&] { w.appendAudio(sound, AudioSource::system); });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const double keptUntil = c.sound ? soundEnd - 0.1 : 0;
    Movie kept;
    double videoEnd = 0;
    for (int attempt = 0; attempt < 120; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        QFile::remove(cut);
        ASSERT_TRUE(QFile::copy(path, cut));
        if (!rewriteAsOrdinaryMovie(cut, MovieContainer::quickTime)) continue;
        kept = readBack(cut);
        auto asset = MovieAsset::open(cut);
        videoEnd = asset && !asset->videoTracks().empty() ? asset->videoTracks()[0].duration : 0;
        if (kept.frameTimes.size() == c.pictures.size() && kept.duration >= keptUntil) break;
    }
    ASSERT_EQ(kept.frameTimes.size(), c.pictures.size());
    for (std::size_t i = 0; i < c.pictures.size(); ++i)
        EXPECT_NEAR(kept.frameTimes[i], c.pictures[i], 1e-3) << i;
    EXPECT_GE(kept.duration, keptUntil);
    EXPECT_GE(videoEnd, keptUntil); // the last picture lasts as long as the sound kept

    ASSERT_TRUE(w.finish(std::nullopt).get());
    const Movie whole = readBack(path);
    ASSERT_EQ(whole.frameTimes.size(), c.pictures.size());
    for (std::size_t i = 0; i < c.pictures.size(); ++i)
        EXPECT_NEAR(whole.frameTimes[i], c.pictures[i], 1e-3) << i;
    EXPECT_NEAR(whole.duration, c.sound ? soundEnd : c.pictures.back() + 1.0 / 60, 0.03);
}

INSTANTIATE_TEST_SUITE_P(RecordingWriterTest, SparseScreenTest,
                         ::testing::Values(SparseScreen{"OnceASecondWithSound", {0, 1, 2, 3, 4}, true},
                                           SparseScreen{"StillWithSound", {0}, true},
                                           SparseScreen{"StillWithoutSound", {0}, false}),
                         [](const ::testing::TestParamInfo<SparseScreen>& run) {
                             return std::string(run.param.name);
                         });

// Pictures of the movie's own size, a 4K screen's among them (its encoder codes each picture on
// several threads), and of an odd size that is scaled to the movie's: the file taken while the
// movie is still written holds every picture given, at its own time and in its own colour.
struct PictureSize {
    const char* name;
    QSize movie;
    QSize pictures;
};

class PictureSizeTest : public ::testing::TestWithParam<PictureSize> {};

TEST_P(PictureSizeTest, EveryPictureReachesTheFileInItsOwnColour) {
    const PictureSize& c = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    const QString cut = folder.filePath(QStringLiteral("cut.mov"));
    auto writer = RecordingWriter::make(path, 60, false, {}, c.movie.width(), c.movie.height());
    ASSERT_TRUE(writer);
    RecordingWriter& w = **writer;
    const std::vector<QColor> colours = {QColor(200, 30, 40),   QColor(20, 180, 60), QColor(40, 60, 220),
                                         QColor(240, 240, 230), QColor(90, 90, 90),  QColor(250, 200, 20)};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        append(w, frameAt(double(i) / 4, colours[i], c.pictures));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Movie kept;
    for (int attempt = 0; attempt < 160 && kept.frameTimes.size() < colours.size(); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        QFile::remove(cut);
        ASSERT_TRUE(QFile::copy(path, cut));
        if (rewriteAsOrdinaryMovie(cut, MovieContainer::quickTime)) kept = readBack(cut);
    }
    ASSERT_EQ(kept.frameTimes.size(), colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        EXPECT_NEAR(kept.frameTimes[i], double(i) / 4, 1e-3) << i;
        EXPECT_NEAR(kept.colours[i].red(), colours[i].red(), 4) << i;
        EXPECT_NEAR(kept.colours[i].green(), colours[i].green(), 4) << i;
        EXPECT_NEAR(kept.colours[i].blue(), colours[i].blue(), 4) << i;
    }
    ASSERT_TRUE(w.finish(std::nullopt).get());
}

INSTANTIATE_TEST_SUITE_P(RecordingWriterTest, PictureSizeTest,
                         ::testing::Values(PictureSize{"FourK", QSize(3840, 2160), QSize(3840, 2160)},
                                           PictureSize{"Small", QSize(64, 48), QSize(64, 48)},
                                           PictureSize{"OddSizeScaled", QSize(64, 48), QSize(65, 49)}),
                         [](const ::testing::TestParamInfo<PictureSize>& run) {
                             return std::string(run.param.name);
                         });

} // namespace
} // namespace nembor
