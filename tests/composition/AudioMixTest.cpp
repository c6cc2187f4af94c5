#include "composition/AudioMix.h"

#include "composition/CompositionBuilder.h"
#include "platform/media/MovieWriter.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace nembor {
namespace {

constexpr double tone = 440;
constexpr double amplitude = 0.5;

// A four-second recording with a 440 Hz tone of amplitude 0.5 on its one audio track.
class AudioMixTest : public testing::Test {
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
            ASSERT_TRUE(
                (*writer)->appendPicture(test::solidPicture(32, 32, Qt::gray), MediaTime::ofFrame(i, 10)));
        std::vector<float> sound(std::size_t(4 * 48000 * 2));
        for (std::size_t i = 0; i < sound.size() / 2; ++i)
            sound[2 * i] = sound[2 * i + 1] =
                float(amplitude * std::sin(2 * std::numbers::pi * tone * double(i) / 48000));
        ASSERT_TRUE((*writer)->appendSound(sound));
        ASSERT_TRUE((*writer)->finish());
    }

    // The whole mix of a plan with the given ranges (source start, end, output length).
    std::vector<float> mixOf(std::vector<EditMap::Range> ranges,
                             const std::function<void(RenderPlan&)>& change = {},
                             AudioMix::VariantSamples variants = {}) {
        auto plan = std::make_shared<RenderPlan>();
        double at = 0;
        for (EditMap::Range& r : ranges) {
            r.outputStart = at;
            at += r.outputLength;
        }
        plan->edits.ranges = ranges;
        plan->edits.duration = at;
        if (change) change(*plan);
        auto composition = CompositionBuilder::makeComposition(recording, plan, QSize(32, 32));
        EXPECT_TRUE(composition);
        if (!variants) variants = [](SoundKind, int) { return std::optional<std::vector<float>>(); };
        auto mix = AudioMix::open(*composition, *plan, variants);
        EXPECT_TRUE(mix);
        auto samples = (*mix)->read((*mix)->frameCount());
        EXPECT_TRUE(samples);
        return *samples;
    }

    // RMS of the left channel over [from, to) seconds.
    static double rms(const std::vector<float>& mix, double from, double to) {
        double sum = 0;
        const auto a = std::size_t(from * 48000);
        const auto b = std::min(std::size_t(to * 48000), mix.size() / 2);
        for (std::size_t i = a; i < b; ++i)
            sum += double(mix[2 * i]) * mix[2 * i];
        return b > a ? std::sqrt(sum / double(b - a)) : 0;
    }
    // Rising zero crossings per second of the left channel over [from, to).
    static double pitch(const std::vector<float>& mix, double from, double to) {
        int crossings = 0;
        for (auto i = std::size_t(from * 48000) + 1; i < std::size_t(to * 48000); ++i)
            if (mix[2 * (i - 1)] < 0 && mix[2 * i] >= 0) ++crossings;
        return crossings / (to - from);
    }

    QTemporaryDir folder;
    QString recording;
};

TEST_F(AudioMixTest, TracksPlayAtTheirSourcesVolume) {
    struct Case {
        std::optional<AudioSource> source;
        double system, microphone, expected;
    };
    const double full = amplitude / std::numbers::sqrt2;
    for (const Case& c :
         {Case{AudioSource::system, 0.5, 1, 0.5 * full},
          Case{AudioSource::microphone, 0.5, 0.25, 0.25 * full},
          Case{std::nullopt, 0.5, 1, full}}) { // a track without a source counts as a microphone
        const auto mix = mixOf({{0, 2, 0, 2, false}}, [&](RenderPlan& plan) {
            if (c.source) plan.audioSources = {*c.source};
            plan.style.systemVolume = c.system;
            plan.style.microphoneVolume = c.microphone;
        });
        EXPECT_EQ(mix.size(), std::size_t(2 * 48000 * 2));
        EXPECT_NEAR(rms(mix, 0.2, 1.8), c.expected, 0.02);
    }
}

TEST_F(AudioMixTest, SpeedRangesKeepPitchAndGoSilentAboveTwoTimes) {
    // 1 s as it is, then 2 s of recording at 2× (1 s), then 1 s at 2.5× (0.4 s).
    const auto mix = mixOf({{0, 1, 0, 1, false}, {1, 3, 0, 1, true}, {3, 4, 0, 0.4, true}});
    ASSERT_EQ(mix.size(), std::size_t(2.4 * 48000 * 2));
    const double full = amplitude / std::numbers::sqrt2;
    EXPECT_NEAR(rms(mix, 0.1, 0.9), full, 0.02);
    EXPECT_NEAR(rms(mix, 1.1, 1.9), full, 0.05);
    EXPECT_NEAR(pitch(mix, 1.1, 1.9), tone, 15); // the same note, not an octave up
    EXPECT_LT(rms(mix, 2.05, 2.4), 1e-4);
}

TEST_F(AudioMixTest, SoundEventsAreCutAtTheEndAndOneMissingVariantStaysSilent) {
    const auto variants = [](SoundKind kind, int) -> std::optional<std::vector<float>> {
        if (kind == SoundKind::key) return std::nullopt; // unreadable: only that sound is silent
        return std::vector<float>(std::size_t(0.3 * 48000), 0.5f);
    };
    const auto mix = mixOf(
        {{0, 1, 0, 1, false}},
        [](RenderPlan& plan) {
            plan.style.microphoneVolume = 0; // only the sounds
            plan.style.soundVolume = 0.5;
            plan.sounds = {{0.2, SoundKind::key, 0, {}},
                           {0.5, SoundKind::click, 0, {}},
                           {0.9, SoundKind::click, 1, {}},
                           {1.0, SoundKind::click, 2, {}}};
        },
        variants);
    ASSERT_EQ(mix.size(), std::size_t(48000 * 2));
    EXPECT_EQ(mix[2 * std::size_t(0.3 * 48000)], 0.0f);             // the key sound is silent
    EXPECT_FLOAT_EQ(mix[2 * std::size_t(0.6 * 48000)], 0.25f);      // click × sound volume
    EXPECT_EQ(mix[2 * std::size_t(0.85 * 48000)], 0.0f);            // after the first click
    EXPECT_FLOAT_EQ(mix[2 * std::size_t(0.95 * 48000) + 1], 0.25f); // the last click, cut at the end
}

} // namespace
} // namespace nembor

namespace nembor {
namespace {

TEST_F(AudioMixTest, TheVoiceProcessorRunsOnlyOnTracksThatAreNotTheComputersAudio) {
    const double full = amplitude / std::numbers::sqrt2;
    for (const AudioSource source : {AudioSource::system, AudioSource::microphone}) {
        const auto mix = mixOf({{0, 2, 0, 2, false}}, [&](RenderPlan& plan) {
            plan.audioSources = {source};
            plan.voice.enhance = true;
            plan.voice.gain = 12; // a quiet voice below the compressor gets the make-up gain
            plan.style.systemVolume = plan.style.microphoneVolume = 0.1;
        });
        if (source == AudioSource::system) {
            EXPECT_NEAR(rms(mix, 0.2, 1.8), 0.1 * full, 0.005);
        } else {
            EXPECT_GT(rms(mix, 0.2, 1.8), 2 * 0.1 * full);
        }
    }
}

} // namespace
} // namespace nembor
