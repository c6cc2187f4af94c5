#include "composition/AudioAnalyzer.h"
#include "model/AudioLevels.h"
#include "composition/LevelJob.h"
#include "platform/media/MovieWriter.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace nembor {
namespace {

AudioLevels constant(float level, std::size_t count) {
    return AudioLevels{std::vector<float>(count, level)};
}

// Quiet levels with loud windows at the given indices.
AudioLevels withLoud(std::size_t count, std::initializer_list<std::size_t> loud) {
    AudioLevels l = constant(-70, count);
    for (std::size_t i : loud)
        l.levels[i] = -10;
    return l;
}

void expectRanges(const std::vector<ClosedRange>& got, const std::vector<ClosedRange>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].lower, want[i].lower, 1e-9) << i;
        EXPECT_NEAR(got[i].upper, want[i].upper, 1e-9) << i;
    }
}

TEST(LevelJob, MeasuresToneSilenceAndPartialWindow) {
    LevelJob job;
    // 0.1 s of a 1 kHz tone at half scale (RMS 0.5/√2, -9.03 dB), fed in uneven blocks.
    std::vector<float> tone(1600);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 1000.0 * double(i) / LevelJob::sampleRate));
    job.add(std::span(tone).first(333));
    job.add(std::span(tone).subspan(333));
    // 0.05 s of silence, then a partial window of 400 samples at a constant 0.1 (-20 dB).
    job.add(std::vector<float>(800, 0.0f));
    job.add(std::vector<float>(400, 0.1f));
    const AudioLevels levels = job.finish();
    ASSERT_EQ(levels.levels.size(), 4u);
    EXPECT_NEAR(levels.levels[0], -9.0309, 0.01);
    EXPECT_NEAR(levels.levels[1], -9.0309, 0.01);
    EXPECT_EQ(levels.levels[2], -90.0f);
    EXPECT_NEAR(levels.levels[3], -20.0, 0.001);
    EXPECT_TRUE(job.finish().levels.empty());
}

TEST(AudioLevels, NoiseThresholdAndSpeechMedian) {
    EXPECT_EQ(AudioLevels{}.noiseThreshold(), -50.0f);
    EXPECT_FALSE(AudioLevels{}.speechMedian());

    const AudioLevels quiet = constant(-60, 200);
    EXPECT_EQ(quiet.noiseThreshold(), -46.0f);
    EXPECT_TRUE(quiet.speechRanges(0.25, 0.5).empty());
    EXPECT_FALSE(quiet.speechMedian());

    // 10th percentile -30 dB: the threshold clamps to -24 dB, and exactly -24 dB is not speech.
    AudioLevels loud = constant(-30, 100);
    for (std::size_t i = 50; i < 100; ++i)
        loud.levels[i] = -24;
    EXPECT_EQ(loud.noiseThreshold(), -24.0f);
    EXPECT_TRUE(loud.speechRanges(0.15, 0).empty());

    // 19 levels above the threshold give no median; 20 give the 11th smallest of them.
    AudioLevels speech = constant(-80, 200);
    for (int i = 0; i < 19; ++i)
        speech.levels[std::size_t(i)] = -40.0f + float(i);
    EXPECT_FALSE(speech.speechMedian());
    speech.levels[19] = -21;
    EXPECT_EQ(speech.speechMedian(), -30.0f);
}

TEST(AudioLevels, SpeechRangesAddTailAndJoinWithinGap) {
    expectRanges(withLoud(200, {100}).speechRanges(0.25, 0), {{5.0, 5.3}});
    expectRanges(withLoud(200, {10, 13}).speechRanges(0.15, 0), {{0.5, 0.85}});
    expectRanges(withLoud(200, {10, 15}).speechRanges(0.15, 0), {{0.5, 0.7}, {0.75, 0.95}});
    expectRanges(withLoud(200, {10, 15}).speechRanges(0.15, 0.5), {{0.5, 0.95}});
}

TEST(AudioAnalysis, JsonNeedsMixedAndLevels) {
    const AudioAnalysis a{AudioLevels{{-12.5f, -90}}, AudioLevels{{-3}}};
    EXPECT_EQ(decodeJsonBytes<AudioAnalysis>(compactJsonBytes(encodeJson(a))), a);
    const AudioAnalysis mixedOnly{AudioLevels{{-1}}, std::nullopt};
    EXPECT_FALSE(encodeJson(mixedOnly).toObject().contains(QStringLiteral("microphone")));
    EXPECT_EQ(decodeJsonBytes<AudioAnalysis>(compactJsonBytes(encodeJson(mixedOnly))), mixedOnly);
    for (const char* bad :
         {R"({"microphone":{"levels":[]}})", R"({"mixed":{}})", R"({"mixed":{"levels":[1,"x"]}})",
          R"({"mixed":{"levels":[]},"microphone":{"levels":null}})"})
        EXPECT_FALSE(decodeJsonBytes<AudioAnalysis>(QByteArray(bad))) << bad;
}

// Speech at 1-2 s and 10-11 s; the levels cover 12 s.
AudioLevels twoSpeeches() {
    AudioLevels l = constant(-70, 240);
    for (std::size_t i = 20; i < 40; ++i)
        l.levels[i] = -10;
    for (std::size_t i = 200; i < 220; ++i)
        l.levels[i] = -10;
    return l;
}

TEST(AudioAnalysis, PausesLieBetweenSpeechOutsideActivityInsideNormalSegments) {
    const AudioLevels levels = twoSpeeches(); // first speech ends at 2.15, last starts at 10.0
    const std::vector<ClosedRange> whole{{0, 12}};
    // Activity leaves gaps (2.15, 3.7) of 1.55 s and (4.8, 6.0) of 1.2 s and (6.4, 7.3) of 0.9 s.
    AudioAnalyzer::Activity activity;
    activity.clicks = {4.0};                 // (3.7, 4.8)
    activity.pointer = {6.2, 7.5, 7.9, 8.3}; // (6.0, 6.4), (7.3, 7.7), …, (8.1, 8.5)
    activity.keys = {9.0, 9.5};              // (8.7, 9.8), (9.2, 10.3): the gap (8.5, 8.7) is too short
    expectRanges(AudioAnalyzer::pauseRanges(activity, levels, whole), {{2.45, 3.4}, {5.1, 5.7}});

    // A gap across a removed stretch (2.9-2.95) gives one piece on each side.
    const std::vector<ClosedRange> split{{0, 2.9}, {2.95, 12}};
    expectRanges(AudioAnalyzer::pauseRanges(activity, levels, split), {{2.45, 2.9}, {2.95, 3.4}, {5.1, 5.7}});
    // Pieces shorter than 0.4 s are dropped.
    const std::vector<ClosedRange> narrow{{0, 2.8}, {5.4, 12}};
    EXPECT_TRUE(AudioAnalyzer::pauseRanges(activity, levels, narrow).empty());

    // With a single speech range there are no pauses.
    EXPECT_TRUE(AudioAnalyzer::pauseRanges({}, withLoud(240, {20}), whole).empty());
    // No speech, no pauses.
    EXPECT_TRUE(AudioAnalyzer::pauseRanges({}, constant(-60, 240), whole).empty());
}

TEST(AudioAnalysis, PausesAndWaitingFromThePointerLogAndTheEditList) {
    // Speech at 1-2 s and 28-29 s of a 31 s recording.
    AudioLevels levels = constant(-70, 620);
    for (std::size_t i = 20; i < 40; ++i)
        levels.levels[i] = -10;
    for (std::size_t i = 560; i < 580; ++i)
        levels.levels[i] = -10;

    PointerLog log;
    // The first sample counts; samples that stay in place do not; the move at 10.05 does.
    log.samples = {{0, 0.5, 0.5}, {5.0, 0.5, 0.5}, {5.1, 0.5, 0.5}, {10.05, 0.6, 0.5}};
    log.clicks = {Click{15.05, 0.6, 0.5}};
    log.keys = {KeyPress{20.25}};
    log.shortcuts = {ShortcutPress{23.55, QStringLiteral("⌘S")}};
    log.scrolls = {26.05};

    // Kept 0-12, left out 12-13, kept 13-18, twice as fast 18-24, kept 24-31.
    EditList edits;
    edits.splits = {12, 13, 18, 24};
    edits.removed = {12};
    edits.speeds = {{18, 2}};

    // Gaps (2.15, 9.85), (10.25, 14.75), (15.85, 19.75), (20.85, 23.25) in the fast segment,
    // (24.35, 25.75) and (26.85, 28.0).
    expectRanges(AudioAnalyzer::pauseRanges(log, levels, edits, 31),
                 {{2.45, 9.55}, {10.55, 12}, {13, 14.45}, {16.15, 18}, {24.65, 25.45}, {27.15, 27.7}});

    // Idle 0.4-9.7, 10.5-14.7, 15.5-19.7 and 26.7-31 s; only the first and the last keep 3 s
    // inside one normal-speed segment.
    expectRanges(AudioAnalyzer::waitingRanges(log, nullptr, edits, 31), {{0.9, 9.2}, {27.2, 30.5}});
    // Speech (with its margin) shortens the first and splits up the last.
    expectRanges(AudioAnalyzer::waitingRanges(log, &levels, edits, 31), {{3.0, 9.2}});
}

TEST(AudioAnalysis, WaitingNeedsFourIdleSecondsAndThreeAfterCutting) {
    AudioAnalyzer::Activity activity;
    activity.pointer = {1.05}; // cells 7-14 busy
    activity.keys = {6.55};    // cells 60-71 busy: idle 1.5-6.0 (4.5 s)
    activity.clicks = {10.55}; // cells 102-109 busy: idle 7.2-10.2 (3 s), then 11.0-20.0
    const std::vector<ClosedRange> whole{{0, 20}};
    expectRanges(AudioAnalyzer::waitingRanges(activity, nullptr, whole, 20), {{2.0, 5.5}, {11.5, 19.5}});

    // Speech at 12-13 s (cells 116-134 with the margin) shortens the last stretch.
    AudioLevels levels = constant(-70, 400);
    for (std::size_t i = 240; i < 260; ++i)
        levels.levels[i] = -10;
    expectRanges(AudioAnalyzer::waitingRanges(activity, &levels, whole, 20), {{2.0, 5.5}, {14.0, 19.5}});

    // After cutting to segments a stretch must still be 3 s long.
    const std::vector<ClosedRange> segments{{0, 4.8}, {15, 20}};
    expectRanges(AudioAnalyzer::waitingRanges(activity, nullptr, segments, 20), {{15, 19.5}});
    EXPECT_TRUE(AudioAnalyzer::waitingRanges(activity, nullptr, {}, 20).empty());

    // Idle runs of 5 s and 3.9 s from the start.
    AudioAnalyzer::Activity edges;
    edges.pointer = {5.35};
    expectRanges(AudioAnalyzer::waitingRanges(edges, nullptr, whole, 9.0), {{0.5, 4.5}});
    edges.pointer = {4.25};
    EXPECT_TRUE(AudioAnalyzer::waitingRanges(edges, nullptr, whole, 4.4).empty());
}

} // namespace
} // namespace nembor

namespace nembor {
namespace {

// A package whose "recording.mov" holds 1 s of a half-scale tone, then 1 s of silence.
QString writePackage(const QTemporaryDir& dir) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.width = 64;
    settings.video.height = 64;
    settings.video.frameRate = 10;
    settings.audio = AudioEncoding{};
    settings.audio->channelCount = 1;
    auto writer = MovieWriter::create(dir.filePath(QStringLiteral("recording.mov")), settings);
    EXPECT_TRUE(writer);
    if (!writer) return {};
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE((*writer)->appendPicture(picture, MediaTime::fromSeconds(i * 0.1)));
    std::vector<float> sound(96000, 0.0f);
    for (std::size_t i = 0; i < 48000; ++i)
        sound[i] = 0.5f * float(std::sin(2 * std::numbers::pi * 440.0 * double(i) / 48000));
    EXPECT_TRUE((*writer)->appendSound(sound));
    EXPECT_TRUE((*writer)->finish());
    return dir.path();
}

TEST(AudioAnalysis, MeasuresARecordingAndFindsItsMicrophone) {
    QTemporaryDir dir;
    const QString package = writePackage(dir);
    const auto measured = AudioAnalyzer::measure(package, {AudioSource::microphone});
    ASSERT_TRUE(measured) << measured.error().message.toStdString();
    ASSERT_TRUE(*measured);
    const AudioLevels& levels = (*measured)->mixed;
    ASSERT_GE(levels.levels.size(), 39u);
    EXPECT_NEAR(levels.levels[10], -9.03, 0.5); // the tone
    EXPECT_LT(levels.levels[30], -60.0f);       // the silence
    EXPECT_EQ((*measured)->microphone, levels);

    const auto systemOnly = AudioAnalyzer::measure(package, {AudioSource::system});
    ASSERT_TRUE(systemOnly && *systemOnly);
    EXPECT_FALSE((*systemOnly)->microphone);

    std::atomic<bool> cancelled = true;
    const auto stopped = AudioAnalyzer::measure(package, {}, &cancelled);
    ASSERT_FALSE(stopped);
    EXPECT_TRUE(stopped.error().cancelled);

    EXPECT_FALSE(AudioAnalyzer::measure(dir.filePath(QStringLiteral("missing")), {}));
}

} // namespace
} // namespace nembor
