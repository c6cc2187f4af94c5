#include "composition/VoiceProcessor.h"
#include "model/VoiceSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>

namespace nembor {
namespace {

std::vector<float> sine(double frequency, double amplitude, double seconds, double rate = 48000) {
    std::vector<float> out(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
    return out;
}

void run(VoiceProcessor& p, std::vector<float>& mono) {
    float* channels[] = {mono.data()};
    p.process(channels, int(mono.size()));
}

TEST(VoiceSettings, GainFromSpeechMedianAndFloorFromTwentiethPercentile) {
    const VoiceSettings none(true, true, std::nullopt);
    EXPECT_EQ(none.gain, 0.0f);
    EXPECT_EQ(none.noiseFloor, -60.0f);

    struct Case {
        float median;
        float gain;
    };
    for (const Case c : {Case{-30, 14}, Case{-40, 18}, Case{-5, -8}}) {
        AudioLevels levels{std::vector<float>(100, -70)};
        levels.levels.resize(200, c.median);
        const VoiceSettings s(true, false, levels);
        EXPECT_EQ(s.gain, c.gain) << c.median;
        EXPECT_EQ(s.noiseFloor, -70.0f);
    }
    // Fewer than 20 levels above the noise threshold: no median, so no gain.
    AudioLevels few{std::vector<float>(100, -65)};
    few.levels.resize(119, -20);
    const VoiceSettings s(true, true, few);
    EXPECT_EQ(s.gain, 0.0f);
    EXPECT_EQ(s.noiseFloor, -65.0f);
    EXPECT_EQ(VoiceSettings(true, true, AudioLevels{}).noiseFloor, -60.0f);
}

TEST(VoiceProcessor, HighPassSectionKeepsVoiceAndDropsRumble) {
    const auto rms = [](double frequency) {
        Biquad f = Biquad::highPass(48000);
        const auto in = sine(frequency, 1, 1);
        double sum = 0;
        for (std::size_t i = 0; i < in.size(); ++i) {
            const float y = f.process(in[i]);
            if (i >= in.size() / 2) sum += double(y) * y;
        }
        return std::sqrt(sum / double(in.size() / 2)) * std::sqrt(2.0);
    };
    EXPECT_LT(rms(20), 0.08);
    EXPECT_NEAR(rms(80), 0.707, 0.01); // -3 dB at the corner
    EXPECT_NEAR(rms(1000), 1.0, 0.01);
}

TEST(VoiceProcessor, GateAloneOnlyAttenuatesQuietSoundAndNeverBelowAQuarter) {
    VoiceProcessor p(VoiceSettings(false, true, std::nullopt)); // gate opens at -52 dBFS
    p.prepare(1, 48000);
    auto warmUp = sine(440, 0.5, 1);
    run(p, warmUp);
    auto steady = sine(440, 0.5, 0.5);
    const auto original = steady;
    run(p, steady);
    // No filter, compressor or limiter, and the gate is open (its float smoothing settles within
    // a few millionths of 1).
    for (std::size_t i = 0; i < steady.size(); ++i)
        ASSERT_NEAR(steady[i], original[i], 1e-5f * std::abs(original[i])) << i;

    auto hiss = sine(3000, 0.0001, 3); // -80 dBFS: the level follower takes about 0.8 s to fall
    const auto quiet = hiss;
    run(p, hiss);
    EXPECT_NEAR(p.gate(), 0.25, 0.01);
    EXPECT_GE(p.gate(), 0.25f);
    for (std::size_t i = hiss.size() * 2 / 3; i < hiss.size(); ++i)
        ASSERT_NEAR(hiss[i], quiet[i] * 0.25f, 1e-3f * std::abs(quiet[i])) << i;
}

TEST(VoiceProcessor, LimiterHoldsFullScaleBelowMinusOneDecibelFromTheFirstFrame) {
    AudioLevels quietVoice{std::vector<float>(100, -80)};
    quietVoice.levels.resize(200, -45); // 18 dB of make-up gain
    for (const VoiceSettings& settings :
         {VoiceSettings(true, false, std::nullopt), VoiceSettings(true, true, quietVoice)}) {
        VoiceProcessor p(settings);
        p.prepare(2, 48000);
        std::vector<float> left(4800), right(4800);
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = (i / 48) % 2 ? 1.0f : -1.0f;
            right[i] = -left[i];
        }
        float* channels[] = {left.data(), right.data()};
        p.process(channels, int(left.size()));
        for (std::size_t i = 0; i < left.size(); ++i) {
            ASSERT_LE(std::abs(left[i]), 0.8912509f * 1.000001f) << i;
            ASSERT_LE(std::abs(right[i]), 0.8912509f * 1.000001f) << i;
        }
        EXPECT_NEAR(std::abs(left[0]), 0.8912509f, 1e-5);
    }
}

TEST(VoiceProcessor, OtherFormatsPassAndProcessorsKeepTheirOwnState) {
    VoiceProcessor integer(VoiceSettings(true, true, std::nullopt));
    integer.prepareStream({.isFloat = false,
                           .isNonInterleaved = true,
                           .bitsPerChannel = 16,
                           .channels = 1,
                           .sampleRate = 44100});
    EXPECT_FALSE(integer.isFloat());
    std::vector<std::int16_t> pcm(1000, 30000);
    const auto before = pcm;
    void* buffers[] = {pcm.data()};
    integer.processStream(buffers, int(pcm.size()));
    EXPECT_EQ(pcm, before);

    // A processor that heard loud audio does not change what another one does with quiet audio.
    VoiceProcessor loud(VoiceSettings(true, true, std::nullopt));
    VoiceProcessor quiet(VoiceSettings(true, true, std::nullopt));
    VoiceProcessor fresh(VoiceSettings(true, true, std::nullopt));
    for (VoiceProcessor* p : {&loud, &quiet, &fresh})
        p->prepareStream({});
    auto a = sine(300, 0.9, 0.2), b = sine(300, 0.01, 0.2), c = b;
    void* la[] = {a.data()};
    void* qb[] = {b.data()};
    void* fc[] = {c.data()};
    loud.processStream(la, int(a.size()));
    quiet.processStream(qb, int(b.size()));
    fresh.processStream(fc, int(c.size()));
    EXPECT_EQ(b, c);
    EXPECT_NE(loud.envelope(), quiet.envelope());

    // Prepare resets every state.
    loud.prepare(1, 44100);
    EXPECT_EQ(loud.envelope(), 0.0f);
    EXPECT_EQ(loud.gate(), 1.0f);
    EXPECT_EQ(loud.compression(), 1.0f);
    EXPECT_EQ(loud.limit(), 1.0f);
    EXPECT_FLOAT_EQ(loud.coefficients().attack, float(std::exp(-1.0 / (44100 * 0.005))));
}

} // namespace
} // namespace nembor
