// Per-frame cost of the picture renderers at 1920 x 1080: backgrounds, texts, the card button,
// the logo and whole title cards, each from its cache and drawn anew.

#include "render/ActionButton.h"
#include "render/LogoRenderer.h"
#include "render/TextRenderer.h"
#include "render/TitleCardRenderer.h"
#include "render/WallpaperRenderer.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

constexpr double W = 1920, H = 1080;

QString& wallpaperPath() {
    static QString path;
    return path;
}

WallpaperRenderer::Style backgroundStyle(BackgroundKind kind, bool animated, double blur = 0.25) {
    WallpaperRenderer::Style style;
    style.backgroundKind = kind;
    style.gradient = 2;
    style.color = RGBA{0.1, 0.2, 0.3, 1};
    style.animateBackground = animated;
    style.wallpaperBlur = blur;
    return style;
}

void Gradient(benchmark::State& state) {
    const WallpaperRenderer::Style style = backgroundStyle(BackgroundKind::gradient, state.range(0) != 0);
    double time = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(WallpaperRenderer::background(style, std::nullopt, W, H, time += 1 / 60.0));
}
BENCHMARK(Gradient)->ArgName("animated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void WallpaperCached(benchmark::State& state) {
    const WallpaperRenderer::Style style = backgroundStyle(BackgroundKind::wallpaper, state.range(0) != 0);
    double time = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            WallpaperRenderer::background(style, wallpaperPath(), W, H, time += 1 / 60.0));
}
BENCHMARK(WallpaperCached)->ArgName("animated")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void WallpaperPrepared(benchmark::State& state) {
    // A new blur each time: the file is decoded once, the picture scaled and blurred every time.
    int blur = 0;
    for (auto _ : state) {
        blur = blur % 100 + 1;
        benchmark::DoNotOptimize(WallpaperRenderer::picture(wallpaperPath(), W, H, blur / 100.0, 1));
    }
}
BENCHMARK(WallpaperPrepared)->Unit(benchmark::kMillisecond);

TextOverlay textOverlay(TextOverlay::Style style) {
    TextOverlay overlay;
    overlay.id = QUuid::createUuid();
    overlay.text = style == TextOverlay::Style::lowerThird ? QStringLiteral("Ada Lovelace\nMathematician")
                                                           : QStringLiteral("Welcome to the tour");
    overlay.style = style;
    overlay.color = TextOverlay::hasPlate(style) ? RGBA{0.1, 0.3, 0.8, 1} : RGBA{1, 1, 1, 1};
    return overlay;
}

void TextCached(benchmark::State& state) {
    const TextOverlay overlay = textOverlay(static_cast<TextOverlay::Style>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextRenderer::draw(overlay, std::nullopt, {}, W, H));
}
BENCHMARK(TextCached)->ArgName("style")->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void TextUncached(benchmark::State& state) {
    const TextOverlay overlay = textOverlay(static_cast<TextOverlay::Style>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextRenderer::render(overlay, std::nullopt, {}, W, H));
}
BENCHMARK(TextUncached)->ArgName("style")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void TextKineticUncached(benchmark::State& state) {
    TextOverlay overlay = textOverlay(TextOverlay::Style::title);
    TextRenderer::Extra extra;
    extra.kinetic = static_cast<TextRenderer::Kinetic>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(TextRenderer::render(overlay, std::nullopt, extra, W, H));
}
BENCHMARK(TextKineticUncached)->ArgName("kinetic")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

const RGBA buttonColor{1, 0.23, 0.19, 1};

void ButtonCached(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ActionButton::drawn(QStringLiteral("Subscribe"), buttonColor, std::nullopt, W, H));
}
BENCHMARK(ButtonCached)->Unit(benchmark::kMicrosecond);

void ButtonUncached(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ActionButton::render(QStringLiteral("Subscribe"), buttonColor, std::nullopt, W, H));
}
BENCHMARK(ButtonUncached)->Unit(benchmark::kMillisecond);

void LogoCached(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LogoRenderer::image(wallpaperPath()));
}
BENCHMARK(LogoCached)->Unit(benchmark::kMicrosecond);

void TitleCard(benchmark::State& state) {
    TitleCardContent content;
    content.role = TitleCard::Role::outro;
    content.title = QStringLiteral("Thanks for watching");
    content.subtitle = QStringLiteral("See you in the next one");
    content.action = QStringLiteral("Subscribe");
    content.actionColor = buttonColor;
    TitleCardRenderer::Look look;
    look.background = backgroundStyle(BackgroundKind::gradient, true);
    // The rising texts (0.5 s) and the pressed button with pointer and ring (2.2 s).
    const double time = state.range(0) / 10.0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TitleCardRenderer::draw(content, look, std::nullopt, std::nullopt, time, W, H));
}
BENCHMARK(TitleCard)->ArgName("tenths")->Arg(5)->Arg(22)->Unit(benchmark::kMillisecond);

// A card halfway through its entrance (argument: the entrance, 1 lift ... 5 hologram).
void TitleCardEntrance(benchmark::State& state) {
    TitleCardContent content;
    content.role = TitleCard::Role::intro;
    content.title = QStringLiteral("Getting started");
    content.subtitle = QStringLiteral("A short tour");
    content.length = 3.5;
    content.entrance = Entrance(state.range(0));
    TitleCardRenderer::Look look;
    look.background = backgroundStyle(BackgroundKind::gradient, true);
    const double time = TitleCardRenderer::entranceLength(content) / 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            TitleCardRenderer::draw(content, look, std::nullopt, std::nullopt, time, W, H));
}
BENCHMARK(TitleCardEntrance)->ArgName("entrance")->DenseRange(1, 5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTemporaryDir folder;
    wallpaperPath() = folder.path() + QStringLiteral("/wallpaper.png");
    QImage wallpaper(3000, 2000, QImage::Format_RGB32);
    {
        QPainter painter(&wallpaper);
        QLinearGradient gradient(0, 0, 3000, 2000);
        gradient.setColorAt(0, QColor(200, 80, 40));
        gradient.setColorAt(1, QColor(30, 60, 160));
        painter.fillRect(wallpaper.rect(), gradient);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(1500, 1000), 600, 400);
    }
    wallpaper.save(wallpaperPath());

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
