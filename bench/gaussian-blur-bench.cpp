// One small-sigma blur of a screen-sized picture (1300 x 810, as a blurred frame's screen picture
// is at 1080p): OpenCV's filter against our own, plain and AVX2, returned fresh or written into a
// kept picture. Single-threaded, as frames are rendered one per thread.

#include "platform/image/GaussianBlur.h"
#include "platform/image/PictureBuffer.h"
#include "support/BusyPicture.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor::image;

const QImage& picture() {
    static const QImage p = nembor::busyPicture(1300, 810);
    return p;
}

// Argument: 0 OpenCV, 1 plain C++, 2 AVX2 (plain without it).
void blurSigma15(benchmark::State& state) {
    keepWorkOnCallingThreads();
    const auto path = static_cast<detail::BlurPath>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::gaussianBlurBy(path, picture(), 1.5, BlurEdges::transparent, 0));
}
BENCHMARK(blurSigma15)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void blurSigma15IntoKept(benchmark::State& state) {
    keepWorkOnCallingThreads();
    QImage into;
    for (auto _ : state) {
        gaussianBlur(picture(), 1.5, into);
        benchmark::DoNotOptimize(into.constBits());
    }
}
BENCHMARK(blurSigma15IntoKept)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
