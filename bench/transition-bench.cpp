// Cost of one transition frame of each kind at 1920 x 1080, at progresses across the window
// (the zoom cross-fades between 42 % and 58 %, the capture styles change layers as they go), and
// of a speed badge drawn anew and from its cache.

#include "render/SpeedBadge.h"
#include "render/TransitionWindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor;

constexpr int W = 1920, H = 1080;

QImage frame(QColor from, QColor to) {
    QImage picture(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, W, H);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(picture.rect(), gradient);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(W / 2.0, H / 2.0), 300, 200);
    return picture;
}

const QImage& outgoing() {
    static const QImage picture = frame(QColor(200, 80, 40), QColor(30, 60, 160));
    return picture;
}

const QImage& incoming() {
    static const QImage picture = frame(QColor(20, 160, 90), QColor(240, 220, 60));
    return picture;
}

void Transition(benchmark::State& state) {
    const auto transition = static_cast<CutTransition>(state.range(0));
    const double p = state.range(1) / 100.0;
    state.SetLabel(jsonText(transition));
    for (auto _ : state)
        benchmark::DoNotOptimize(TransitionWindow::draw(outgoing(), incoming(), transition, p, W, H));
}
BENCHMARK(Transition)
    ->ArgNames({"kind", "percent"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, 9, 1), {25, 50, 75}})
    ->Unit(benchmark::kMillisecond);

void BadgeDrawn(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SpeedBadge::draw(QStringLiteral("2×"), 54));
}
BENCHMARK(BadgeDrawn)->Unit(benchmark::kMicrosecond);

void BadgeCached(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(SpeedBadge::image(QStringLiteral("2×"), 54));
}
BENCHMARK(BadgeCached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
