// One small-sigma blur of a screen-sized picture (1300 x 810, as a blurred frame's screen picture
// is at 1080p): OpenCV's filter against our own, plain and AVX2, returned fresh or written into a
// kept picture. Single-threaded, as frames are rendered one per thread.

#include "platform/image/GaussianBlur.h"
#include "platform/image/PictureBuffer.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

using namespace nembor::image;

QImage screen() {
    QImage picture(1300, 810, pictureFormat);
    QPainter painter(&picture);
    QLinearGradient gradient(0, 0, 1300, 810);
    gradient.setColorAt(0, QColor(30, 60, 160));
    gradient.setColorAt(1, QColor(240, 150, 60));
    painter.fillRect(picture.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv(i * 9 % 360, 200, 230, 200));
        painter.drawEllipse(QPointF((i * 197) % 1300, (i * 113) % 810), 40 + i, 30 + i);
    }
    return picture;
}

const QImage& picture() {
    static const QImage p = screen();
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
