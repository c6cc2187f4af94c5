// The sample project's frames at many times, sizes and motion blurs, compared with reference
// pictures kept in fixtures/reference-frames/. The renderer's inputs are made here, straight from
// the sample's own pictures (no movie is encoded or decoded), so only the renderer can change a
// frame. A frame passes at a PSNR of at least 40 dB over the whole picture and no 64 × 64 block
// below 28 dB, so that resampling noise passes but a missing or moved part does not.
//
// Each comparison leaves reference | rendered | difference (×8) under test-pictures/.
// NEMBOR_WRITE_REFERENCE_FRAMES=1 writes the references instead of comparing with them.

#include "render/FrameRenderer.h"

#include "model/SampleProject.h"
#include "platform/image/EdgeEnergy.h"
#include "platform/image/Scaling.h"
#include "support/PictureCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace nembor {
namespace {

// The sample project as the renderer sees it: its record, pointer log and cursor pictures in a
// package folder, and the new-project style.
struct Sample {
    QTemporaryDir dir;
    QString folder;
    Project project;
    PointerLog log;
    QImage screenBase;

    Sample() {
        folder = dir.filePath(QStringLiteral("Sample Project.kavrelnembor"));
        QDir().mkpath(folder);
        const SampleProject::Options options;
        project = SampleProject::projectRecord(options);
        const auto pictures = SampleProject::cursorPictures();
        for (const auto& picture : pictures)
            picture.image.save(QDir(folder).filePath(picture.shape.file));
        log = SampleProject::pointerLog(pictures);
        screenBase = SampleProject::makeScreenBase();
    }

    RenderPlan plan(RenderPlan::Purpose purpose, double motionBlur) const {
        ProjectStyle style;
        style.motionBlur = motionBlur;
        return RenderPlan(project, log, style, folder, purpose, 60, nullptr, {});
    }
};

const Sample& sample() {
    static const auto shared = std::make_unique<Sample>();
    return *shared;
}

struct Case {
    const char* name;
    RenderPlan::Purpose purpose;
    int width, height;
    double motionBlur;
    std::vector<double> times; // output seconds, or fractions of the first zoom-in
    bool inFirstZoomIn = false;
};

// Times across the whole sample, and a run through its first zoom-in where the camera moves.
const std::vector<Case>& cases() {
    static const std::vector<Case> all{
        {"preview1600",
         RenderPlan::Purpose::preview,
         1600,
         900,
         0.5,
         {0.4, 1.3, 2.2, 3.1, 4.6, 5.5, 6.9, 8.3}},
        {"export1080",
         RenderPlan::Purpose::exportFile,
         1920,
         1080,
         0.5,
         {0.9, 1.8, 2.6, 3.7, 5.0, 6.2, 7.4, 8.8}},
        {"export1080-full-blur", RenderPlan::Purpose::exportFile, 1920, 1080, 1.0, {1.5, 2.4, 4.1, 7.0}},
        {"export540-no-blur", RenderPlan::Purpose::exportFile, 960, 540, 0.0, {1.1, 2.9, 4.3, 6.6}},
        {"zoom-in-preview1600", RenderPlan::Purpose::preview, 1600, 900, 1.0, {0.2, 0.35, 0.5}, true},
        {"zoom-in-export1080", RenderPlan::Purpose::exportFile, 1920, 1080, 0.5, {0.2, 0.35, 0.5, 0.7}, true},
        {"zoom-in-export1080-full-blur",
         RenderPlan::Purpose::exportFile,
         1920,
         1080,
         1.0,
         {0.25, 0.35, 0.45},
         true},
        // The screen at about half the recording's size (small text), and zoomed in and tilted.
        {"screen-text-export1080", RenderPlan::Purpose::exportFile, 1920, 1080, 0.5, {0.2, 2.0}},
        {"screen-text-preview1600", RenderPlan::Purpose::preview, 1600, 900, 0.5, {0.2, 2.0}},
    };
    return all;
}

QImage render(const RenderPlan& plan, double time, int width, int height) {
    const Sample& s = sample();
    const double sourceTime = plan.edits.sourceTime(time);
    const QImage source = SampleProject::screenFrame(s.screenBase, sourceTime);
    const QImage camera = SampleProject::cameraFrame(sourceTime + s.project.cameraLead.value_or(0));
    return FrameRenderer::shared().render(source, camera, QImage(), plan, time, width, height);
}

TEST(ReferenceFrames, SampleProjectFramesMatchTheReferences) {
    const bool writing = qEnvironmentVariable("NEMBOR_WRITE_REFERENCE_FRAMES") == QLatin1String("1");
    const QDir references(test::sourceDir() + QStringLiteral("/fixtures/reference-frames"));
    if (writing) QDir().mkpath(references.path());
    for (const Case& c : cases()) {
        const RenderPlan plan = sample().plan(c.purpose, c.motionBlur);
        for (double at : c.times) {
            double time = at;
            if (c.inFirstZoomIn) {
                ASSERT_FALSE(plan.camera.segments.empty());
                const ZoomSegment& zoom = plan.camera.segments.front();
                time = plan.edits.outputTime(zoom.zoomInStart + at * (zoom.zoomInEnd - zoom.zoomInStart));
            }
            const QString name = QStringLiteral("%1-%2")
                                     .arg(QLatin1String(c.name))
                                     .arg(int(std::lround(time * 1000)), 5, 10, QLatin1Char('0'));
            SCOPED_TRACE(name.toStdString());
            const QImage rendered =
                render(plan, time, c.width, c.height).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_EQ(rendered.size(), QSize(c.width, c.height));
            const QString path = references.filePath(name + QStringLiteral(".png"));
            if (writing) {
                ASSERT_TRUE(rendered.save(path));
                continue;
            }
            const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
            ASSERT_EQ(reference.size(), rendered.size()) << "no reference at " << path.toStdString();
            test::savePicture(test::sideBySide(reference, rendered), QStringLiteral("reference-") + name);
            const test::PictureDifference d = test::comparePictures(reference, rendered);
            std::printf("%s: %.1f dB, worst block %.1f dB\n", qPrintable(name), d.psnr, d.worstBlock);
            EXPECT_GE(d.psnr, 40.0);
            EXPECT_GE(d.worstBlock, 28.0);
        }
    }
}

// The screen's small text and hairlines keep their edges: over the screen's area, the edge energy
// of frames at both output sizes is at least 0.97 of that of frames made with the screen reduced
// by Lanczos before it is placed (fixtures/lanczos-frames, rendered from the sample package's
// movie; the preview compared with their Lanczos reduction to its size), and the whole frames are
// within 40 dB of them.
TEST(ReferenceFrames, ScreenTextKeepsItsEdges) {
    const QDir lanczos(test::sourceDir() + QStringLiteral("/fixtures/lanczos-frames"));
    const QRect screenArea(300, 150, 1000, 700); // at 1920 × 1080
    struct Frame {
        RenderPlan::Purpose purpose;
        QSize size;
    };
    for (const double time : {0.2, 2.0})
        for (const Frame& f : {Frame{RenderPlan::Purpose::exportFile, {1920, 1080}},
                               Frame{RenderPlan::Purpose::preview, {1600, 900}}}) {
            const QString name = QStringLiteral("sample-%1s-1920x1080.png").arg(time, 0, 'f', 1);
            SCOPED_TRACE(QStringLiteral("%1 at %2x%3")
                             .arg(name)
                             .arg(f.size.width())
                             .arg(f.size.height())
                             .toStdString());
            QImage reference = QImage(lanczos.filePath(name));
            ASSERT_FALSE(reference.isNull()) << "no picture at " << lanczos.filePath(name).toStdString();
            reference = image::lanczosResize(reference, f.size);
            const double k = double(f.size.width()) / 1920;
            const QRect area(int(std::lround(screenArea.x() * k)), int(std::lround(screenArea.y() * k)),
                             int(std::lround(screenArea.width() * k)),
                             int(std::lround(screenArea.height() * k)));
            const QImage rendered = render(sample().plan(f.purpose, ProjectStyle().motionBlur), time,
                                           f.size.width(), f.size.height());
            const double ratio = image::edgeEnergy(rendered, area) / image::edgeEnergy(reference, area);
            const double psnr = test::comparePictures(reference, rendered).psnr;
            std::printf("%s at %d px: edge energy %.3f of Lanczos, %.2f dB\n", qPrintable(name),
                        f.size.width(), ratio, psnr);
            EXPECT_GE(ratio, 0.97);
            EXPECT_GE(psnr, 40.0);
        }
}

} // namespace
} // namespace nembor
