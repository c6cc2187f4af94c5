// Renders one output frame of a project package to a PNG and reports how long a frame takes,
// once with every cache cold (the first render) and once warm (the median of further renders of
// the same frame). Usage:
//   render-frame-bench PACKAGE TIME OUT.png [--size WxH] [--preview]
// TIME is in seconds on the output timeline (intro card included). The size defaults to the
// style's output size. The plan is built for export, or with --preview for the editor's preview.

#include "render/FrameRenderer.h"
#include "render/RenderPlan.h"
#include "support/FrameSource.h"
#include "support/PackageFiles.h"

#include <QGuiApplication>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace nembor;
using namespace nembor::bench;

constexpr int warmRenders = 9;
constexpr int maxSide = 16384;

int fail(const QString& sentence) {
    std::fprintf(stderr, "%s\n", qPrintable(sentence));
    return 1;
}

std::optional<double> parseTime(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<QSize> parseSize(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) return std::nullopt;
    bool okWidth = false;
    bool okHeight = false;
    const int width = parts[0].toInt(&okWidth);
    const int height = parts[1].toInt(&okHeight);
    if (!okWidth || !okHeight || width < 1 || height < 1 || width > maxSide || height > maxSide)
        return std::nullopt;
    return QSize(width, height);
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    std::optional<QSize> size;
    if (const qsizetype at = args.indexOf(QStringLiteral("--size")); at >= 0) {
        if (at + 1 >= args.size()) return fail(QStringLiteral("--size needs a size such as 1920x1080."));
        size = parseSize(args[at + 1]);
        if (!size)
            return fail(QStringLiteral(
                            "The size \"%1\" is not a width and height such as 1920x1080 (1 to %2 pixels).")
                            .arg(args[at + 1])
                            .arg(maxSide));
        args.remove(at, 2);
    }
    const bool preview = args.removeAll(QStringLiteral("--preview")) > 0;
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s PACKAGE TIME OUT.png [--size WxH] [--preview]\n", argv[0]);
        return 2;
    }

    auto package = PackageFiles::read(args[0]);
    if (!package) return fail(package.error());

    const auto planStart = std::chrono::steady_clock::now();
    const RenderPlan plan =
        package->plan(preview ? RenderPlan::Purpose::preview : RenderPlan::Purpose::exportFile);
    const double planMilliseconds = millisecondsSince(planStart);

    const std::optional<double> time = parseTime(args[1]);
    if (!time || *time < 0 || *time >= plan.edits.duration)
        return fail(QStringLiteral(
                        "The time \"%1\" is not a number of seconds from 0 up to the video's length, %2 s.")
                        .arg(args[1])
                        .arg(plan.edits.duration));
    if (!size) size = RenderPlan::outputSize(plan.style);
    if (size->width() < 1 || size->height() < 1)
        return fail(QStringLiteral("The project's output size %1x%2 cannot be rendered.")
                        .arg(size->width())
                        .arg(size->height()));

    auto source = FrameSource::open(package->folder, plan);
    if (!source) return fail(source.error());
    const auto decodeStart = std::chrono::steady_clock::now();
    auto inputs = source->frames(plan, *time);
    if (!inputs) return fail(inputs.error());
    const double decodeMilliseconds = millisecondsSince(decodeStart);

    const auto makeStart = std::chrono::steady_clock::now();
    const FrameRenderer& renderer = FrameRenderer::shared();
    const double makeMilliseconds = millisecondsSince(makeStart);

    const double width = size->width();
    const double height = size->height();
    const auto coldStart = std::chrono::steady_clock::now();
    const QImage frame =
        renderer.render(inputs->source, inputs->camera, inputs->held, plan, *time, width, height);
    const double coldMilliseconds = millisecondsSince(coldStart);

    std::vector<double> warm;
    for (int i = 0; i < warmRenders; ++i) {
        const auto start = std::chrono::steady_clock::now();
        (void)renderer.render(inputs->source, inputs->camera, inputs->held, plan, *time, width, height);
        warm.push_back(millisecondsSince(start));
    }
    std::ranges::nth_element(warm, warm.begin() + warm.size() / 2);
    const double warmMilliseconds = warm[warm.size() / 2];

    if (!frame.save(args[2], "PNG"))
        return fail(QStringLiteral("The picture could not be saved to \"%1\".").arg(args[2]));

    std::printf("frame: %s, %dx%d at %.3f s (source %.3f s%s%s)\n", qPrintable(args[2]), frame.width(),
                frame.height(), *time, inputs->sourceTime, inputs->camera.isNull() ? "" : ", camera",
                inputs->held.isNull() ? "" : ", held");
    std::printf("plan: %.1f ms, decoding: %.1f ms, renderer made: %.1f ms\n", planMilliseconds,
                decodeMilliseconds, makeMilliseconds);
    std::printf("uncached: %.1f ms per frame\n", coldMilliseconds);
    std::printf("cached: %.1f ms per frame (median of %d)\n", warmMilliseconds, warmRenders);
    return 0;
}
