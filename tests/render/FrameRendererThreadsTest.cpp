#include "render/FrameRenderer.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <thread>
#include <vector>

namespace nembor {
namespace {

// A small package with a bit of everything that keeps pictures between frames: a wallpaper and a
// logo read from the folder, an intro card, zooms with motion blur, a cut with its transition, a
// hidden area, a text overlay and a caption; the camera picture is handed in with every frame.
struct Package {
    QTemporaryDir dir;
    QString folder;
    Project project;
    PointerLog log;
    ProjectStyle style;

    Package() {
        folder = dir.filePath(QStringLiteral("Threads.kavrelnembor"));
        QDir().mkpath(folder);
        project.name = QStringLiteral("Recording 1");
        project.duration = 10;
        project.pixelWidth = 960;
        project.pixelHeight = 540;
        project.scale = 1;
        for (int i = 0; i <= 100; ++i)
            log.samples.push_back({i * 0.1, 0.1 + 0.008 * i, 0.3 + 0.004 * i});
        log.clicks = {{2.0, 0.26, 0.38}, {3.0, 0.34, 0.42}, {8.0, 0.74, 0.62}};

        QImage wallpaper(400, 300, QImage::Format_ARGB32_Premultiplied);
        wallpaper.fill(QColor(40, 90, 160));
        QPainter(&wallpaper).fillRect(QRect(100, 80, 200, 140), QColor(230, 140, 40));
        wallpaper.save(QDir(folder).filePath(QStringLiteral("wall.png")));
        QImage logo(64, 32, QImage::Format_ARGB32_Premultiplied);
        logo.fill(QColor(200, 30, 60, 200));
        logo.save(QDir(folder).filePath(QStringLiteral("logo.png")));

        style.backgroundKind = BackgroundKind::wallpaper;
        style.wallpaper = QStringLiteral("wall.png");
        style.logo = ProjectLogo{};
        style.logo->file = QStringLiteral("logo.png");
        style.motionBlur = 1;
        style.intro.isOn = true;
        style.intro.title = QStringLiteral("Threads");
        style.intro.length = 1;
        style.edits.splits = {6, 7}; // 6–7 s left out: a cut at output 7 s
        style.edits.removed = {6};
        style.transition = CutTransition::fade;
        BlurRegion hidden;
        hidden.x = 0.6, hidden.y = 0.1, hidden.width = 0.25, hidden.height = 0.2, hidden.end = 10;
        style.blurs = {hidden};
        TextOverlay text;
        text.text = QStringLiteral("Frames on four threads");
        text.start = 1.5, text.end = 5;
        style.texts = {text};
        CaptionCue cue;
        cue.text = QStringLiteral("Every frame the same");
        cue.start = 2, cue.end = 4.5;
        style.captions = {cue};
    }

    RenderPlan plan() const {
        return RenderPlan(project, log, style, folder, RenderPlan::Purpose::exportFile, 60, nullptr, {});
    }
};

// A recording frame that changes with its time.
QImage recordingFrame(double t) {
    QImage image(960, 540, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(245, 245, 240));
    QPainter painter(&image);
    painter.fillRect(QRectF(0, 0, 960, 40), QColor(60, 60, 70));
    for (int row = 0; row < 6; ++row)
        painter.fillRect(QRectF(60, 80 + row * 70, 500, 40), QColor(200, 210, 230));
    painter.setBrush(QColor(40, 120, 220));
    painter.drawEllipse(QPointF(100 + 70 * t, 300), 50, 50);
    return image;
}

QImage cameraFrame() {
    QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(120, 90, 70));
    QPainter(&image).fillRect(QRect(120, 40, 80, 100), QColor(230, 190, 160));
    return image;
}

struct Frame {
    double time;
    QImage source;
    QImage held;
};

TEST(FrameRendererThreads, FourThreadsDrawWhatOneThreadDraws) {
    const Package package;
    const RenderPlan plan = package.plan();
    ASSERT_FALSE(plan.camera.segments.empty());
    ASSERT_TRUE(plan.wallpaperURL);
    ASSERT_TRUE(plan.logoURL);
    const QImage camera = cameraFrame();

    // The intro card, its transition, the zoom-in and its hold, the cut's transition (with the
    // held frame) and the later zoom.
    std::vector<Frame> frames;
    for (double time : {0.5, 1.05, 1.6, 2.0, 2.4, 3.2, 4.0, 7.05, 7.15, 8.4}) {
        Frame frame{time, recordingFrame(plan.edits.sourceTime(time)), {}};
        if (const auto window = plan.transitionWindow(time);
            window && window->kind.kind == TransitionWindow::Kind::Case::cut)
            frame.held = recordingFrame(window->kind.frozenAt);
        frames.push_back(std::move(frame));
    }
    ASSERT_TRUE(std::ranges::any_of(frames, [](const Frame& f) { return !f.held.isNull(); }));

    const FrameRenderer& renderer = FrameRenderer::shared();
    auto render = [&](const Frame& f) {
        return renderer.render(f.source, camera, f.held, plan, f.time, 640, 360);
    };

    // Threads first, while the caches are cold: each thread renders every frame, starting at a
    // different one, so that different frames and the same frame render at once.
    constexpr int threadCount = 4;
    std::vector<std::vector<QImage>> threaded(threadCount, std::vector<QImage>(frames.size()));
    {
        std::vector<std::jthread> threads;
        for (int k = 0; k < threadCount; ++k)
            threads.emplace_back([&, k] {
                for (std::size_t n = 0; n < frames.size(); ++n) {
                    const std::size_t i = (n + std::size_t(k) * frames.size() / threadCount) % frames.size();
                    threaded[std::size_t(k)][i] = render(frames[i]);
                }
            });
    }

    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(frames[i].time);
        const QImage single = render(frames[i]);
        ASSERT_EQ(single.size(), QSize(640, 360));
        if (i == 0 || frames[i].time == 2.4 || !frames[i].held.isNull())
            test::savePicture(single, QStringLiteral("frame-threads-%1").arg(frames[i].time));
        for (int k = 0; k < threadCount; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(threaded[std::size_t(k)][i] == single);
        }
    }
}

} // namespace
} // namespace nembor
