// Per-frame cost of the picture toolkit's operations at 1920 x 1080, and of a wide blur at
// 3840 x 2160.

#include "platform/image/AreaAverage.h"
#include "platform/image/ColorMatrix.h"
#include "platform/image/Compositing.h"
#include "platform/image/Crop.h"
#include "platform/image/DropShadow.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/MaskBlend.h"
#include "platform/image/PerspectiveWarp.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/Pixellate.h"
#include "platform/image/RoundedRectMask.h"
#include "platform/image/Scaling.h"
#include "platform/image/ZoomBlur.h"
#include "support/BusyPicture.h"

#include <QImage>
#include <QPolygonF>

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor::image;

const QImage& hd() {
    static const QImage picture = nembor::busyPicture(1920, 1080);
    return picture;
}

const QImage& uhd() {
    static const QImage picture = nembor::busyPicture(3840, 2160);
    return picture;
}

void gaussianBlurHd(benchmark::State& state) {
    const double sigma = static_cast<double>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(gaussianBlur(hd(), sigma, BlurEdges::extended));
}
BENCHMARK(gaussianBlurHd)->Arg(2)->Arg(6)->Arg(14)->Arg(50)->Unit(benchmark::kMillisecond);

void gaussianBlurUhdSigma50(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(gaussianBlur(uhd(), 50, BlurEdges::extended));
}
BENCHMARK(gaussianBlurUhdSigma50)->Unit(benchmark::kMillisecond);

void alphaScaleHd(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(applyColorMatrix(hd(), ColorMatrix::alphaScaled(0.6)));
}
BENCHMARK(alphaScaleHd)->Unit(benchmark::kMillisecond);

void colorControlsHd(benchmark::State& state) {
    const ColorMatrix controls = ColorMatrix::colorControls(0.6, 0.05, 1.1);
    for (auto _ : state)
        benchmark::DoNotOptimize(applyColorMatrix(hd(), controls));
}
BENCHMARK(colorControlsHd)->Unit(benchmark::kMillisecond);

void blendWithMaskHd(benchmark::State& state) {
    const QImage background = applyColorMatrix(hd(), ColorMatrix::colorControls(0, 0, 1));
    const QImage mask = roundedRectMask(hd().size(), QRectF(200, 150, 1400, 800), 60);
    for (auto _ : state)
        benchmark::DoNotOptimize(blendWithMask(hd(), background, mask));
}
BENCHMARK(blendWithMaskHd)->Unit(benchmark::kMillisecond);

void sourceOverHd(benchmark::State& state) {
    const QImage top = roundedRectMask(hd().size(), QRectF(200, 150, 1400, 800), 60);
    for (auto _ : state)
        benchmark::DoNotOptimize(sourceOver(top, hd()));
}
BENCHMARK(sourceOverHd)->Unit(benchmark::kMillisecond);

void mixHd(benchmark::State& state) {
    const QImage other = applyColorMatrix(hd(), ColorMatrix::allScaled(0.5));
    for (auto _ : state)
        benchmark::DoNotOptimize(mix(hd(), other, 0.3));
}
BENCHMARK(mixHd)->Unit(benchmark::kMillisecond);

void lanczosHalfOfUhdToHd(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(lanczosScale(uhd(), 0.5));
}
BENCHMARK(lanczosHalfOfUhdToHd)->Unit(benchmark::kMillisecond);

void lanczosHdTo70Percent(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(lanczosScale(hd(), 0.7));
}
BENCHMARK(lanczosHdTo70Percent)->Unit(benchmark::kMillisecond);

// A recorded screen of 2880 × 1800 reduced to the screen picture's size (percent of the
// recording's size), the whole of it: the reduction a frame makes of every new recording frame
// when the screen is shown smaller than about 3/4 of its recorded size; by Lanczos (a still
// screen) or by halvings and a bilinear pass (/1: a screen whose size changes, as in a zoom).
void screenReduction(benchmark::State& state) {
    static const QImage screen = nembor::busyPicture(2880, 1800);
    const double scale = double(state.range(0)) / 100;
    const QRect region(0, 0, int(2880 * scale), int(1800 * scale));
    QImage into(region.size(), pictureFormat);
    for (auto _ : state) {
        scaledPart(screen, scale, region, into, {},
                   state.range(1) ? ReductionFilter::halvings : ReductionFilter::lanczos);
        benchmark::DoNotOptimize(into.constBits());
    }
}
BENCHMARK(screenReduction)->ArgsProduct({{30, 50, 60, 70}, {0, 1}})->Unit(benchmark::kMillisecond);

void areaResizeHdToThumbnail(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(areaResize(hd(), QSize(480, 270)));
}
BENCHMARK(areaResizeHdToThumbnail)->Unit(benchmark::kMillisecond);

void perspectiveWarpHd(benchmark::State& state) {
    const Quad quad{{180, 90}, {1780, 40}, {1700, 1020}, {240, 980}};
    for (auto _ : state)
        benchmark::DoNotOptimize(perspectiveWarp(hd(), quad, QRect(0, 0, 1920, 1080)));
}
BENCHMARK(perspectiveWarpHd)->Unit(benchmark::kMillisecond);

// The screen's one-pass warp onto a 1920 x 1080 frame: zoomed and moved (each row's two source
// rows blended once), turned a little, and tilted (a division per pixel).
void drawWarpedHd(benchmark::State& state) {
    const QImage screen = hd().copy(0, 0, 1700, 950);
    QTransform toCanvas = QTransform().translate(110.3, 64.7).scale(1.0071, 0.9953);
    if (state.range(0) == 1) toCanvas = QTransform().translate(110.3, 64.7).rotate(0.4).scale(1.0071, 0.9953);
    if (state.range(0) == 2) {
        const QPolygonF from(QRectF(0, 0, 1700, 950));
        const QPolygonF to{QPointF(140, 90), QPointF(1790, 40), QPointF(1720, 1030), QPointF(200, 990)};
        QTransform::quadToQuad(QPolygonF{from[0], from[1], from[2], from[3]}, to, toCanvas);
    }
    QImage canvas = hd().copy();
    std::vector<std::uint32_t> scratch;
    for (auto _ : state) {
        drawWarped(canvas, screen, toCanvas, canvas.rect(), {QRectF(0, 0, 1700, 950), 30}, scratch);
        benchmark::DoNotOptimize(canvas.constBits());
    }
}
BENCHMARK(drawWarpedHd)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("zoomed_turned_tilted")
    ->Unit(benchmark::kMillisecond);

void roundedRectMaskHd(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(roundedRectMask(QSize(1920, 1080), QRectF(96.5, 54.5, 1727, 971), 48));
}
BENCHMARK(roundedRectMaskHd)->Unit(benchmark::kMillisecond);

void dropShadowHd(benchmark::State& state) {
    const QImage screen = roundedRectMask(QSize(1920, 1080), QRectF(160, 90, 1600, 900), 40);
    const Shadow shadow{Qt::black, 0.7, 28, QPointF(0, 24)};
    for (auto _ : state)
        benchmark::DoNotOptimize(dropShadow(screen, shadow));
}
BENCHMARK(dropShadowHd)->Unit(benchmark::kMillisecond);

void pixellateHd(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pixellate(hd(), 34.56, QPointF(7, 3)));
}
BENCHMARK(pixellateHd)->Unit(benchmark::kMillisecond);

void areaAverageHd(benchmark::State& state) {
    const QRect middle(384, 216, 1152, 648);
    for (auto _ : state)
        benchmark::DoNotOptimize(areaAverage(hd(), middle));
}
BENCHMARK(areaAverageHd)->Unit(benchmark::kMillisecond);

void croppedExtendedHd(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(croppedExtended(hd(), QRect(-40, -40, 2000, 1160)));
}
BENCHMARK(croppedExtendedHd)->Unit(benchmark::kMillisecond);

void zoomBlurHd(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(zoomBlur(hd(), QPointF(960, 540), 0.06 * 0.5 * 1920));
}
BENCHMARK(zoomBlurHd)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
