#include "composition/CompositionPlayerItem.h"

#include "composition/AudioMix.h"
#include "composition/CompositionBuilder.h"
#include "composition/CompositionReader.h"
#include "platform/media/MovieWriter.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>

namespace nembor {
namespace {

// Frequency of the recording's tone in its second `k`.
double toneOf(int second) {
    return 300 + 100 * second;
}

// Waits (handling events) until `done` holds; false when it never does.
template <class Condition> bool waitFor(Condition done) {
    QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

// A four-second recording at 10 fps whose frames are each a different grey and whose tone rises
// by 100 Hz every second, played from a plan with the given ranges.
class CompositionPlayerItemTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        recording = folder.filePath(QStringLiteral("recording.mov"));
        MovieWriterSettings settings;
        settings.container = MovieContainer::quickTime;
        settings.video.width = 32;
        settings.video.height = 32;
        settings.video.frameRate = 10;
        settings.audio = AudioEncoding{};
        auto writer = MovieWriter::create(recording, settings);
        ASSERT_TRUE(writer);
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE((*writer)->appendPicture(test::solidPicture(32, 32, QColor(6 * i, 6 * i, 6 * i)),
                                                 MediaTime::ofFrame(i, 10)));
        std::vector<float> sound(std::size_t(4 * 48000 * 2));
        double phase = 0;
        for (std::size_t i = 0; i < sound.size() / 2; ++i) {
            phase += 2 * std::numbers::pi * toneOf(int(i / 48000)) / 48000;
            sound[2 * i] = sound[2 * i + 1] = float(0.5 * std::sin(phase));
        }
        ASSERT_TRUE((*writer)->appendSound(sound));
        ASSERT_TRUE((*writer)->finish());
    }

    // The composition of ranges (source start, end, output length) laid end to end.
    std::pair<Composition, std::shared_ptr<RenderPlan>> compose(std::vector<EditMap::Range> ranges) {
        auto plan = std::make_shared<RenderPlan>();
        double at = 0;
        for (EditMap::Range& r : ranges) {
            r.outputStart = at;
            at += r.outputLength;
        }
        plan->edits.ranges = ranges;
        plan->edits.duration = at;
        auto composition = CompositionBuilder::makeComposition(recording, plan, QSize(64, 36));
        EXPECT_TRUE(composition);
        return {std::move(*composition), plan};
    }

    static AudioMix::VariantSamples noSounds() {
        return [](SoundKind, int) { return std::optional<std::vector<float>>(); };
    }

    QTemporaryDir folder;
    QString recording;
};

TEST_F(CompositionPlayerItemTest, SeeksAndPlayingShowTheCompositorsFrameForThePlayhead) {
    auto [composition, plan] = compose({{0, 1, 0, 1, false}, {2, 4, 0, 2, false}});
    // What the exporter would render for a time: the reference.
    auto reader = CompositionReader::open(composition);
    ASSERT_TRUE(reader);
    NemborCompositor compositor(2);
    auto reference = [&](MediaTime time) {
        auto request = reader->request(time);
        EXPECT_TRUE(request);
        auto picture = compositor.render(std::move(*request)).get();
        EXPECT_TRUE(picture);
        return *picture;
    };

    auto item = CompositionPlayerItem::create(composition, plan, nullptr, noSounds());
    ASSERT_TRUE(item);
    std::int64_t nanoseconds = 0;
    Player player(Player::Options{[&] { return nanoseconds; }, false, std::chrono::milliseconds(0), 4});
    player.replaceItem(*item);
    EXPECT_DOUBLE_EQ(player.duration(), 3.0);

    // Seeks on both sides of the cut, one between two frames of the output.
    for (const double at : {2.25, 0.55, 1.0, 0.0}) {
        SCOPED_TRACE(at);
        std::optional<bool> finished;
        player.seek(at, [&](bool done) { finished = done; });
        ASSERT_TRUE(waitFor([&] { return finished.has_value(); }));
        EXPECT_TRUE(*finished);
        EXPECT_DOUBLE_EQ(player.currentTime(), at);
        const MediaTime frameTime = MediaTime::ofFrame(std::int64_t(std::floor(at * 60 + 1e-9)), 60);
        EXPECT_EQ(player.currentFrameTime(), frameTime);
        EXPECT_EQ(player.currentFrame(), reference(frameTime));
    }

    // Playing: half a second on the clock moves the playhead and the picture half a second on.
    // While playing, a still frame is drawn at the picture's own size (at rest it is the export's
    // frame reduced); once paused, the frame under the playhead is made again at rest.
    Composition playing = composition;
    auto playingPlan = std::make_shared<RenderPlan>(*plan);
    playingPlan->previewAtExportSize = false;
    for (NemborInstruction& instruction : playing.instructions)
        instruction.plan = playingPlan;
    auto playingReader = CompositionReader::open(playing);
    ASSERT_TRUE(playingReader);
    const QImage playedFrame =
        compositor.render(playingReader->request(MediaTime{300}).value()).get().value();
    player.play();
    nanoseconds += 500'000'000;
    player.update();
    EXPECT_DOUBLE_EQ(player.currentTime(), 0.5);
    ASSERT_TRUE(waitFor([&] {
        player.update();
        return player.currentFrameTime() == MediaTime{300};
    }));
    EXPECT_EQ(player.currentFrame(), playedFrame);
    player.pause();
    const QImage atRest = reference(MediaTime{300});
    EXPECT_NE(atRest, playedFrame);
    EXPECT_TRUE(waitFor([&] { return player.currentFrame() == atRest; }));
    player.play();

    nanoseconds += 3'000'000'000;
    player.update();
    EXPECT_EQ(player.state(), Player::State::ended);
    EXPECT_DOUBLE_EQ(player.currentTime(), 3.0);
}

// A refresh: the succeeding item takes the decoders over and renders the new plan under the
// playhead, at the picture size asked for (the composition's shape fitted when the size has
// another); the item it succeeds makes no more pictures.
TEST_F(CompositionPlayerItemTest, ASucceedingItemRendersTheNewPlanAtTheAskedSize) {
    auto [composition, plan] = compose({{0, 4, 0, 4, false}});
    auto first = CompositionPlayerItem::create(composition, plan, nullptr, noSounds());
    ASSERT_TRUE(first);
    Player player(Player::Options{[] { return std::int64_t(0); }, false, std::chrono::milliseconds(0), 4});
    player.replaceItem(*first);
    std::optional<bool> shown;
    player.seek(2.5, [&](bool done) { shown = done; });
    ASSERT_TRUE(waitFor([&] { return shown.has_value(); }));

    auto changed = std::make_shared<RenderPlan>(*plan);
    changed->style.padding = 0.2;
    Composition again = composition;
    for (NemborInstruction& instruction : again.instructions)
        instruction.plan = changed;
    auto next = CompositionPlayerItem::succeeding(**first, again, changed, noSounds());
    bool oldAnswered = false;
    (*first)->requestFrame(MediaTime::fromSeconds(1), [&](QImage) { oldAnswered = true; });

    const struct {
        QSize asked;
        QSize rendered;
    } sizes[] = {{QSize(32, 18), QSize(32, 18)},   // the composition's shape
                 {QSize(40, 40), QSize(40, 22)},   // another shape: fitted
                 {QSize(640, 360), QSize(64, 36)}, // never above the render size
                 {QSize(), QSize(64, 36)}};
    bool firstRound = true;
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.asked.width());
        next->setPictureSize(size.asked);
        EXPECT_EQ(next->pictureSize(), size.rendered);
        std::optional<bool> refreshed;
        player.refreshItem(firstRound ? std::shared_ptr<PlayerItem>(next) : player.item(),
                           [&](bool done) { refreshed = done; });
        firstRound = false;
        ASSERT_TRUE(waitFor([&] { return refreshed.has_value(); }));
        EXPECT_TRUE(*refreshed);
        EXPECT_EQ(player.currentFrame().size(), size.rendered);
    }
    EXPECT_DOUBLE_EQ(player.currentTime(), 2.5);

    // The picture is the new plan's, as the exporter renders it.
    auto reader = CompositionReader::open(again);
    ASSERT_TRUE(reader);
    NemborCompositor compositor(1);
    auto request = reader->request(player.currentFrameTime());
    ASSERT_TRUE(request);
    auto reference = compositor.render(std::move(*request)).get();
    ASSERT_TRUE(reference);
    EXPECT_EQ(player.currentFrame(), *reference);
    EXPECT_FALSE(oldAnswered);
}

// Zero crossings per second of the left channel.
double pitchOf(const std::vector<float>& samples) {
    int crossings = 0;
    for (std::size_t i = 1; i < samples.size() / 2; ++i)
        if (samples[2 * (i - 1)] < 0 && samples[2 * i] >= 0) ++crossings;
    return crossings / (double(samples.size() / 2) / 48000);
}

TEST_F(CompositionPlayerItemTest, SoundFromAnOutputTimeIsTheMixFromThere) {
    // Across a cut: the very samples the mix gives when read on from the start.
    {
        auto [composition, plan] = compose({{0, 1, 0, 1, false}, {2, 4, 0, 2, false}});
        auto mix = AudioMix::open(composition, *plan, noSounds());
        ASSERT_TRUE(mix);
        auto whole = (*mix)->read((*mix)->frameCount());
        ASSERT_TRUE(whole);
        auto item = CompositionPlayerItem::create(composition, plan, nullptr, noSounds());
        ASSERT_TRUE(item);
        for (const double from : {0.0, 0.75, 1.5}) {
            SCOPED_TRACE(from);
            auto stream = (*item)->openAudio(MediaTime::fromSeconds(from));
            ASSERT_TRUE(stream);
            std::vector<float> heard(std::size_t(48000 / 2 * 2));
            ASSERT_TRUE(stream->read(heard));
            const auto begin = whole->begin() + std::ptrdiff_t(std::llround(from * 48000) * 2);
            EXPECT_TRUE(std::equal(heard.begin(), heard.end(), begin));
        }
    }
    // Inside a range at twice the speed: the tone of the source time there, at its own pitch.
    {
        auto [composition, plan] = compose({{0, 4, 0, 2, false}});
        auto item = CompositionPlayerItem::create(composition, plan, nullptr, noSounds());
        ASSERT_TRUE(item);
        auto stream = (*item)->openAudio(MediaTime::fromSeconds(1.25)); // source 2.5 s
        ASSERT_TRUE(stream);
        std::vector<float> heard(std::size_t(48000 / 5 * 2));
        ASSERT_TRUE(stream->read(heard)); // 0.2 s of output: source 2.5 to 2.9 s
        EXPECT_NEAR(pitchOf(heard), toneOf(2), 25);
    }
}

// Drafts come from the recording's preview copy, here at half the size and tinted blue so that its
// pictures tell themselves apart; the item that succeeds keeps the copy; a copy that cannot be read
// makes no drafts.
TEST_F(CompositionPlayerItemTest, DraftsComeFromThePreviewCopyAtTheSameTimes) {
    const QString copyPath = folder.filePath(QStringLiteral("copy.mp4"));
    {
        MovieWriterSettings settings;
        settings.video.width = 16;
        settings.video.height = 16;
        settings.video.frameRate = 10;
        auto writer = MovieWriter::create(copyPath, settings);
        ASSERT_TRUE(writer);
        for (int i = 0; i < 40; ++i)
            ASSERT_TRUE((*writer)->appendPicture(test::solidPicture(16, 16, QColor(6 * i, 6 * i, 6 * i + 40)),
                                                 MediaTime::ofFrame(i, 10)));
        ASSERT_TRUE((*writer)->finish());
    }
    auto [composition, plan] = compose({{0, 4, 0, 4, false}});
    auto item = CompositionPlayerItem::create(composition, plan, nullptr, noSounds());
    ASSERT_TRUE(item);
    const auto draft = [](CompositionPlayerItem& from, MediaTime time) {
        std::optional<QImage> picture;
        std::mutex mutex;
        const bool asked = from.requestDraftFrame(time, [&](QImage made) {
            std::lock_guard lock(mutex);
            picture = std::move(made);
        });
        EXPECT_TRUE(asked);
        EXPECT_TRUE(waitFor([&] {
            std::lock_guard lock(mutex);
            return picture.has_value();
        }));
        return picture.value_or(QImage());
    };
    const auto centre = [](const QImage& picture) {
        return picture.pixel(picture.width() / 2, picture.height() / 2);
    };
    EXPECT_FALSE((*item)->requestDraftFrame(MediaTime{}, [](QImage) {})); // no copy yet

    (*item)->setPreviewCopies({{recording, PreviewCopy{copyPath, QSize(16, 16), QSize(32, 32)}}});
    for (const int frame : {25, 3, 17}) {
        SCOPED_TRACE(frame);
        const QImage picture = draft(**item, MediaTime::ofFrame(frame, 10));
        ASSERT_FALSE(picture.isNull());
        EXPECT_NEAR(qRed(centre(picture)), 6 * frame, 6);
        EXPECT_NEAR(qBlue(centre(picture)), 6 * frame + 40, 6);
    }

    auto next = CompositionPlayerItem::succeeding(**item, composition, plan, noSounds());
    EXPECT_NEAR(qBlue(centre(draft(*next, MediaTime::ofFrame(30, 10)))), 220, 6);

    next->setPreviewCopies(
        {{recording, PreviewCopy{folder.filePath("gone.mp4"), QSize(16, 16), QSize(32, 32)}}});
    // The draft asked for is dropped; from then on the item has none to give.
    next->requestDraftFrame(MediaTime{}, [](QImage) { ADD_FAILURE() << "a draft from no copy"; });
    EXPECT_TRUE(waitFor([&] { return !next->requestDraftFrame(MediaTime{}, [](QImage) {}); }));
}

// A reader for seeking (the recording and the camera read at the same time, the large recording
// by its decoder in order or by the one with every processor as each request asks) gives the
// pictures a reader in time order gives, jumping back and forth; a request stopped part way is
// thrown away and leaves the reader usable for the same time and others.
TEST_F(CompositionPlayerItemTest, AReaderForSeekingReadsTheTracksAsAReaderInOrderDoes) {
    const auto write = [&](const QString& name, QSize size, int frames, auto colour) {
        const QString path = folder.filePath(name);
        MovieWriterSettings settings;
        settings.container = MovieContainer::quickTime;
        settings.video.width = size.width();
        settings.video.height = size.height();
        settings.video.frameRate = 10;
        auto writer = MovieWriter::create(path, settings);
        EXPECT_TRUE(writer);
        for (int i = 0; writer && i < frames; ++i)
            EXPECT_TRUE((*writer)->appendPicture(test::solidPicture(size.width(), size.height(), colour(i)),
                                                 MediaTime::ofFrame(i, 10)));
        EXPECT_TRUE(writer && (*writer)->finish());
        return path;
    };
    // Larger than 1920 × 1080: read by two decoders in the preview.
    const QString large = write(QStringLiteral("large.mov"), QSize(2048, 1152), 20,
                                [](int i) { return QColor(12 * i, 12 * i, 12 * i); });
    const QString camera = write(QStringLiteral("camera.mov"), QSize(16, 16), 20,
                                 [](int i) { return QColor(250 - 12 * i, 0, 12 * i); });
    auto plan = std::make_shared<RenderPlan>();
    plan->edits.ranges = {{0, 2, 0, 2, false}};
    plan->edits.duration = 2;
    plan->cameraVideo = camera;
    auto composition = CompositionBuilder::makeComposition(large, plan, QSize(64, 36));
    ASSERT_TRUE(composition);
    auto inOrder = CompositionReader::open(*composition);
    auto seeking = CompositionReader::open(*composition, CompositionReader::Reading::seeking);
    ASSERT_TRUE(inOrder);
    ASSERT_TRUE(seeking);
    const auto pictures = [](const CompositorRequest& request) {
        std::vector<std::pair<int, QRgb>> centres;
        for (const auto& [id, picture] : request.sourceFrames) {
            const QImage image = picture.image();
            centres.emplace_back(id, image.pixel(image.width() / 2, image.height() / 2));
        }
        return centres;
    };
    using Cores = CompositionReader::Cores;
    const struct {
        double at;
        Cores cores;
    } steps[] = {{1.5, Cores::every}, {1.6, Cores::asBefore}, {0.3, Cores::asBefore},
                 {0.4, Cores::every}, {1.9, Cores::asBefore}, {1.95, Cores::every},
                 {0.0, Cores::every}, {0.1, Cores::asBefore}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        const MediaTime time = MediaTime::fromSeconds(step.at);
        auto expected = inOrder->request(time);
        auto got = seeking->request(time, {}, step.cores);
        ASSERT_TRUE(expected);
        ASSERT_TRUE(got);
        ASSERT_EQ(expected->sourceFrames.size(), 2u); // the recording and the camera
        EXPECT_EQ(pictures(*got), pictures(*expected));
    }

    for (const double at : {1.2, 0.5}) {
        SCOPED_TRACE(at);
        const MediaTime time = MediaTime::fromSeconds(at);
        std::atomic<int> asked = 0; // asked by both tracks' threads
        auto stopped = seeking->request(
            time, [&asked] { return ++asked > 1; }, Cores::every);
        EXPECT_GT(asked, 0);
        auto again = seeking->request(time, {}, Cores::every);
        auto expected = inOrder->request(time);
        ASSERT_TRUE(again);
        ASSERT_TRUE(expected);
        EXPECT_EQ(pictures(*again), pictures(*expected));
    }
}

TEST_F(CompositionPlayerItemTest, ARecordingThatCannotBeReadGivesTheMediaSentence) {
    auto [composition, plan] = compose({{0, 1, 0, 1, false}});
    QFile::remove(recording);
    auto item = CompositionPlayerItem::create(composition, plan);
    ASSERT_FALSE(item);
    EXPECT_FALSE(item.error().message.isEmpty());
}

} // namespace
} // namespace nembor
