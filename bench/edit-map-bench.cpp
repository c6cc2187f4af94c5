// Time and allocations of the edit map's per-frame lookups on a map with about fifty cuts.

#include "model/EditMap.h"

#include "support/AllocationCounter.h"

#include <benchmark/benchmark.h>

namespace {

using nembor::EditList;
using nembor::EditMap;

constexpr double recordingLength = 600;

// One hundred segments of six seconds, every other one left out, some sped up: fifty cuts.
EditMap mapWithFiftyCuts() {
    EditList edits;
    for (int i = 1; i < 100; ++i)
        edits.split(i * 6.0, recordingLength);
    for (int i = 0; i < 100; ++i) {
        if (i % 2 == 1) edits.toggleRemoved(i * 6.0, recordingLength);
        if (i % 6 == 0) edits.setSpeed(1 + i % 5, i * 6.0);
    }
    return EditMap(edits, recordingLength, 3, 3);
}

template <class Lookup> void measure(benchmark::State& state, Lookup lookup, double span) {
    const EditMap map = mapWithFiftyCuts();
    state.counters["cuts"] = double(map.cuts.size());
    double t = 0;
    const long long before = nembor::bench::allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookup(map, t));
        t += span / 997; // spread over the whole timeline
        if (t > span) t -= span;
    }
    state.counters["allocations/call"] =
        benchmark::Counter(double(nembor::bench::allocationCount() - before) / double(state.iterations()));
}

void BM_SourceTime(benchmark::State& state) {
    const double span = mapWithFiftyCuts().duration;
    measure(
        state, [](const EditMap& m, double t) { return m.sourceTime(t); }, span);
}
void BM_OutputTime(benchmark::State& state) {
    measure(
        state, [](const EditMap& m, double t) { return m.outputTime(t); }, recordingLength);
}
void BM_Rate(benchmark::State& state) {
    const double span = mapWithFiftyCuts().duration;
    measure(
        state, [](const EditMap& m, double t) { return m.rate(t); }, span);
}
void BM_Build(benchmark::State& state) {
    EditList edits;
    for (int i = 1; i < 100; ++i)
        edits.split(i * 6.0, recordingLength);
    for (int i = 1; i < 100; i += 2)
        edits.toggleRemoved(i * 6.0, recordingLength);
    for (auto _ : state)
        benchmark::DoNotOptimize(EditMap(edits, recordingLength, 3, 3));
}

BENCHMARK(BM_SourceTime);
BENCHMARK(BM_OutputTime);
BENCHMARK(BM_Rate);
BENCHMARK(BM_Build);

} // namespace

BENCHMARK_MAIN();
