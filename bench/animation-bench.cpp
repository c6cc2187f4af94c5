// The cost of the picture renderers at 1920 × 1080: callouts (cached pictures and fresh
// rasterising), cut transitions, entrances, the cursor, the camera bubble and the settings
// preview of the capture animations.

#include "render/AnimationPreview.h"
#include "render/CalloutRenderer.h"
#include "render/CameraComposite.h"
#include "render/CursorEffects.h"
#include "render/TransitionLayers.h"

#include <QGuiApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace nembor {
namespace {

constexpr int width = 1920, height = 1080;

QImage frame(QColor colour) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(colour);
    QPainter p(&picture);
    for (int x = 0; x < width; x += 120)
        p.fillRect(x, 0, 60, height, colour.darker(130));
    return picture;
}

std::vector<Callout> someCallouts() {
    std::vector<Callout> out;
    const auto add = [&](Callout::Kind kind, FocusPoint a, FocusPoint b, QString text = {}) {
        Callout c;
        c.id = QUuid::createUuid();
        c.kind = kind;
        c.a = a;
        c.b = b;
        c.text = text;
        c.start = 0;
        c.end = 10;
        out.push_back(c);
    };
    add(Callout::Kind::box, {0.1, 0.1}, {0.3, 0.3});
    add(Callout::Kind::circle, {0.4, 0.1}, {0.5, 0.3});
    add(Callout::Kind::arrow, {0.6, 0.6}, {0.8, 0.3});
    add(Callout::Kind::number, {0.2, 0.7}, {0.2, 0.7}, "2");
    add(Callout::Kind::note, {0.5, 0.8}, {0.5, 0.8}, "Open the settings");
    return out;
}

void calloutsCached(benchmark::State& state) {
    const QImage picture = frame(Qt::gray);
    const auto callouts = someCallouts();
    CalloutRenderer::composite(callouts, picture, 5, 2); // warm the cache
    for (auto _ : state)
        benchmark::DoNotOptimize(CalloutRenderer::composite(callouts, picture, 5, 2));
}
BENCHMARK(calloutsCached)->Unit(benchmark::kMillisecond);

void calloutsUncached(benchmark::State& state) {
    const QImage picture = frame(Qt::gray);
    const auto callouts = someCallouts();
    for (auto _ : state) {
        CalloutRenderer::clearCache();
        benchmark::DoNotOptimize(CalloutRenderer::composite(callouts, picture, 5, 2));
    }
}
BENCHMARK(calloutsUncached)->Unit(benchmark::kMillisecond);

void calloutSpotlight(benchmark::State& state) {
    const QImage picture = frame(Qt::gray);
    Callout spot;
    spot.kind = Callout::Kind::spotlight;
    spot.a = {0.3, 0.3};
    spot.b = {0.6, 0.5};
    spot.end = 10;
    const std::vector callouts{spot};
    for (auto _ : state)
        benchmark::DoNotOptimize(CalloutRenderer::composite(callouts, picture, 5, 2));
}
BENCHMARK(calloutSpotlight)->Unit(benchmark::kMillisecond);

void calloutEntrance(benchmark::State& state) {
    const QImage picture = frame(Qt::gray);
    auto callouts = someCallouts();
    for (Callout& c : callouts)
        c.entrance = Entrance(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(CalloutRenderer::composite(callouts, picture, 0.3, 2));
}
BENCHMARK(calloutEntrance)
    ->DenseRange(int(Entrance::lift), int(Entrance::hologram))
    ->Unit(benchmark::kMillisecond);

// One cut transition frame: the outgoing frame's layers over the incoming frame.
void transition(benchmark::State& state) {
    const auto style = CaptureAnimationStyle(state.range(0));
    const QImage outgoing = frame(QColor(200, 120, 60));
    const QImage incoming = frame(QColor(60, 120, 200));
    const QRectF placed(0, 0, width, height);
    for (auto _ : state) {
        QImage canvas = incoming.copy();
        for (const AnimationLayer& layer : transitionLayers(style, width, height, 0.5))
            if (const auto image = AnimationLayer::image(layer, outgoing, placed, height))
                image->drawOver(canvas);
        benchmark::DoNotOptimize(canvas);
    }
}
BENCHMARK(transition)
    ->Arg(int(CaptureAnimationStyle::genie))
    ->Arg(int(CaptureAnimationStyle::polaroid))
    ->Arg(int(CaptureAnimationStyle::shatter))
    ->Arg(int(CaptureAnimationStyle::flip))
    ->Arg(int(CaptureAnimationStyle::shutter))
    ->Arg(int(CaptureAnimationStyle::hologram))
    ->Unit(benchmark::kMillisecond);

// The hologram's tint is kept for the last picture; a new picture every frame re-tints it.
void hologramTintUncached(benchmark::State& state) {
    const QImage incoming = frame(QColor(60, 120, 200));
    const QRectF placed(0, 0, width, height);
    const auto layers = transitionLayers(CaptureAnimationStyle::hologram, width, height, 0.5);
    for (auto _ : state) {
        QImage outgoing = frame(QColor(200, 120, 60)); // a new picture each time
        QImage canvas = incoming.copy();
        for (const AnimationLayer& layer : layers)
            if (const auto image = AnimationLayer::image(layer, outgoing, placed, height))
                image->drawOver(canvas);
        benchmark::DoNotOptimize(canvas);
    }
}
BENCHMARK(hologramTintUncached)->Unit(benchmark::kMillisecond);

void cursor(benchmark::State& state) {
    const QImage screen = frame(Qt::gray);
    const CursorArtwork arrow = makeCursorArtwork();
    const CursorArtwork ripple = makeRippleArtwork();
    CursorTrack track;
    track.xs.assign(1201, 0.5);
    track.ys.assign(1201, 0.5);
    track.clicks = {{4.9, 0.5, 0.5, Click::Button::left}};
    track.activity = {0, 4.9};
    CursorEffects style;
    style.cursorHalo = true;
    style.cursorHaloColor = RGBA{1, 0.8, 0.2, 0.5};
    style.cursorLeans = true;
    const CursorScene scene{&track, nullptr, &arrow, &ripple};
    for (auto _ : state)
        benchmark::DoNotOptimize(drawCursor(screen, scene, style, 5, 2));
}
BENCHMARK(cursor)->Unit(benchmark::kMillisecond);

void cursorArtwork(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(makeCursorArtwork());
}
BENCHMARK(cursorArtwork)->Unit(benchmark::kMillisecond);

void cameraBubble(benchmark::State& state) {
    const QImage below = frame(Qt::gray);
    const QImage camera = frame(QColor(180, 140, 120)).scaled(1280, 720);
    const QRectF bubble(1500, 60, 360, 360);
    for (auto _ : state)
        benchmark::DoNotOptimize(CameraComposite::draw(camera, below, {true, CameraShape::circle}, bubble, 0,
                                                       true, width, height, state.range(0) / 100.0, 1));
}
BENCHMARK(cameraBubble)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

void preview(benchmark::State& state) {
    QImage backdrop(1600, 1000, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(QColor(40, 90, 160));
    const AnimationPreview animation{CaptureAnimationStyle::shatter, false};
    for (auto _ : state)
        benchmark::DoNotOptimize(animation.image(backdrop, 1.6, 2));
}
BENCHMARK(preview)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace nembor

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
