// Costs of the audio work that runs per block or per recording.
#include "composition/LevelJob.h"
#include "composition/VoiceProcessor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

std::vector<float> tone(std::size_t count, double rate, double amplitude) {
    std::vector<float> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = float(amplitude * std::sin(2 * std::numbers::pi * 220.0 * double(i) / rate) *
                       (0.6 + 0.4 * std::sin(double(i) / rate * 3.0)));
    return out;
}

// One second of 48 kHz stereo through the full chain, in blocks of 1024 frames as the mix hands them.
void voiceProcessorSecondOfStereo(benchmark::State& state) {
    constexpr int rate = 48000;
    constexpr int block = 1024;
    nembor::VoiceProcessor processor(nembor::VoiceSettings(true, true, std::nullopt));
    processor.prepare(2, rate);
    const std::vector<float> source = tone(rate, rate, 0.3);
    std::vector<float> left(source), right(source);
    for (auto _ : state) {
        for (int start = 0; start < rate; start += block) {
            const int frames = std::min(block, rate - start);
            float* channels[] = {left.data() + start, right.data() + start};
            processor.process(channels, frames);
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        left = source;
        right = source;
        state.ResumeTiming();
    }
    state.SetLabel("per second of 48 kHz stereo");
}
BENCHMARK(voiceProcessorSecondOfStereo)->Unit(benchmark::kMicrosecond);

// The level measurement of a 10-minute recording (16 kHz mono samples, decoding not included).
void levelsOfTenMinutes(benchmark::State& state) {
    constexpr std::size_t block = 4096;
    const std::vector<float> samples =
        tone(std::size_t(nembor::LevelJob::sampleRate) * 600, nembor::LevelJob::sampleRate, 0.2);
    for (auto _ : state) {
        nembor::LevelJob job;
        for (std::size_t start = 0; start < samples.size(); start += block)
            job.add(std::span(samples).subspan(start, std::min(block, samples.size() - start)));
        benchmark::DoNotOptimize(job.finish());
    }
    state.SetLabel("10 minutes at 16 kHz");
}
BENCHMARK(levelsOfTenMinutes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
