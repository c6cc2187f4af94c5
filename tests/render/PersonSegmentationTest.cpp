// Person segmentation and the camera backgrounds built on it, on a real photograph of a person
// (fixtures/person, public domain). The networks are the ones the build fetched and converted
// (the build folder's resources/PersonSegmentation).

#include "platform/vision/PersonSegmenter.h"
#include "model/SampleProject.h"
#include "render/CameraComposite.h"
#include "render/FrameRenderer.h"
#include "render/WallpaperRenderer.h"

#include "support/PictureCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

namespace nembor {
namespace {

QImage astronaut() {
    static const QImage picture =
        QImage(test::sourceDir() + QStringLiteral("/fixtures/person/astronaut-camera.png"))
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return picture;
}

// The fixture's places, in its 320 × 180 pixels: the middle of the face and the two top corners
// (a flag on the left, the photographer's backdrop on the right).
const QRect face(128, 50, 32, 50);
const QRect topLeft(0, 0, 40, 30);
const QRect topRight(280, 0, 40, 30);

// A project whose background is one plain colour, for the studio backdrop.
ProjectStyle plainGreen() {
    ProjectStyle style;
    style.backgroundKind = BackgroundKind::color;
    style.color = RGBA{0.1, 0.8, 0.3, 1};
    return style;
}

// The mean of a grey mask over an area, 0-1.
double meanOf(const QImage& mask, const QRect& area) {
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            sum += mask.constScanLine(y)[x];
    return sum / (255.0 * area.width() * area.height());
}

// The largest difference of a colour component between two pictures over an area, 0-255.
int largestChange(const QImage& a, const QImage& b, const QRect& area) {
    int largest = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

PersonSegmenter& segmenter() {
    PersonSegmenter* mine = PersonSegmenter::ofThisThread();
    EXPECT_NE(mine, nullptr) << "no networks in " << PersonSegmenter::modelFolder().toStdString();
    return *mine;
}

// Each converted network gives what a plain computation of the original model's layers gives
// (tools/tflite-to-onnx.py reference, in NumPy) for the same input.
TEST(PersonSegmentation, ConvertedNetworksMatchTheOriginalLayers) {
    QTemporaryDir dir;
    const QString script =
        QDir(test::sourceDir()).absoluteFilePath(QStringLiteral("../../tools/tflite-to-onnx.py"));
    for (auto network : {PersonSegmenter::Network::landscape, PersonSegmenter::Network::square}) {
        const QSize size = PersonSegmenter::inputSize(network);
        const QImage input = astronaut().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        std::vector<float> values;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb p = input.pixel(x, y);
                values.insert(values.end(), {qRed(p) / 255.0f, qGreen(p) / 255.0f, qBlue(p) / 255.0f});
            }
        QFile in(dir.filePath(QStringLiteral("in.f32")));
        ASSERT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(reinterpret_cast<const char*>(values.data()), qint64(values.size() * sizeof(float)));
        in.close();
        const QString model = QDir(PersonSegmenter::modelFolder())
                                  .filePath(PersonSegmenter::fileName(network).replace(".onnx", ".tflite"));
        QProcess reference;
        reference.start(QStringLiteral("/usr/bin/python3"),
                        {script, QStringLiteral("reference"), model, in.fileName(), dir.filePath("out.f32")});
        ASSERT_TRUE(reference.waitForFinished(120000));
        ASSERT_EQ(reference.exitCode(), 0) << reference.readAllStandardError().toStdString();
        QFile out(dir.filePath(QStringLiteral("out.f32")));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray expected = out.readAll();
        const auto converted = segmenter().networkOutput(network, input);
        ASSERT_TRUE(converted) << converted.error().message.toStdString();
        ASSERT_EQ(std::size_t(expected.size()), converted->size() * sizeof(float));
        const auto* want = reinterpret_cast<const float*>(expected.constData());
        double largest = 0, person = 0;
        for (std::size_t i = 0; i < converted->size(); ++i) {
            largest = std::max(largest, double(std::abs((*converted)[i] - want[i])));
            person += want[i];
        }
        std::printf("%s: largest difference %.1e\n", qPrintable(PersonSegmenter::fileName(network)), largest);
        EXPECT_LT(largest, 1e-4);
        EXPECT_GT(person / double(converted->size()), 0.2); // the person is there, not an empty answer
    }
}

TEST(PersonSegmentation, MasksThePersonAtBothQualities) {
    for (auto quality : {PersonSegmenter::Quality::fast, PersonSegmenter::Quality::balanced}) {
        SCOPED_TRACE(quality == PersonSegmenter::Quality::fast ? "fast" : "balanced");
        const auto mask = segmenter().mask(astronaut(), quality, 0.004 * 180);
        ASSERT_TRUE(mask) << mask.error().message.toStdString();
        ASSERT_EQ(mask->size(), astronaut().size());
        EXPECT_GT(meanOf(*mask, face), 0.95);
        EXPECT_LT(meanOf(*mask, topLeft), 0.05);
        EXPECT_LT(meanOf(*mask, topRight), 0.05);
        test::savePicture(*mask, QStringLiteral("person-mask-%1").arg(int(quality)));

        // A picture of one colour holds no person.
        const auto empty = segmenter().mask(test::solidPicture(320, 180, QColor(90, 120, 160)), quality);
        ASSERT_TRUE(empty);
        EXPECT_LT(meanOf(*empty, empty->rect()), 0.02);

        // No picture, or a line of pixels, is no picture to look in.
        EXPECT_FALSE(segmenter().mask(QImage(), quality));
        EXPECT_FALSE(segmenter().mask(test::solidPicture(320, 1, Qt::white), quality));
    }
}

// The person stays as recorded; the corners show the backdrop: the picture blurred, or the
// project's background (here one plain colour).
TEST(PersonSegmentation, BackgroundsKeepThePersonAndReplaceTheRest) {
    const ProjectStyle style = plainGreen();
    const QImage studio =
        WallpaperRenderer::background(WallpaperRenderer::Style::of(style), std::nullopt, 320, 180, 1.0);
    for (auto purpose : {RenderPlan::Purpose::preview, RenderPlan::Purpose::exportFile})
        for (auto kind : {CameraBackground::blur, CameraBackground::studio}) {
            SCOPED_TRACE((kind == CameraBackground::blur ? "blur " : "studio ") +
                         std::to_string(int(purpose)));
            const QImage out = applyCameraBackground(kind, astronaut(), style, purpose, std::nullopt, 1.0);
            ASSERT_EQ(out.size(), astronaut().size());
            test::savePicture(out,
                              QStringLiteral("person-background-%1-%2").arg(int(kind)).arg(int(purpose)));
            EXPECT_LE(largestChange(out, astronaut(), face), 8);
            if (kind == CameraBackground::blur) {
                EXPECT_GT(largestChange(out, astronaut(), topLeft), 40); // the flag's stripes blur
            } else {
                EXPECT_LE(largestChange(out, studio, topLeft), 4);
                EXPECT_LE(largestChange(out, studio, topRight), 4);
            }
            // For a small bubble the picture is reduced first, not below the networks' 256 pixels, and
            // only the part the bubble shows is made: the centre of the whole, pixel for pixel.
            const QImage whole =
                applyCameraBackground(kind, astronaut(), style, purpose, std::nullopt, 1.0, QSizeF(160, 90));
            ASSERT_EQ(whole.size(), QSize(256, 144));
            for (const auto& [bubble, part] : {std::pair{QSizeF(100, 100), QRect(56, 0, 144, 144)},
                                               std::pair{QSizeF(200, 100), QRect(0, 8, 256, 128)},
                                               std::pair{QSizeF(90, 100), QRect(63, 0, 130, 144)}}) {
                const QImage shown =
                    applyCameraBackground(kind, astronaut(), style, purpose, std::nullopt, 1.0, bubble);
                ASSERT_EQ(shown.size(), part.size());
                EXPECT_LE(largestChange(shown, whole.copy(part), shown.rect()), 1);
            }
        }
}

// What a render thread found in a camera picture serves again only for the same pixels: the same
// picture gives the same result, and the picture drawn over in place (the same QImage, at the same
// time and size) is segmented again, both for the blur's kept result and for the studio's mask.
TEST(PersonSegmentation, FoundPersonIsReusedOnlyForTheSamePixels) {
    const ProjectStyle style = plainGreen();
    const QImage studio =
        WallpaperRenderer::background(WallpaperRenderer::Style::of(style), std::nullopt, 320, 180, 1.0);
    const auto preview = RenderPlan::Purpose::preview;
    for (auto kind : {CameraBackground::blur, CameraBackground::studio}) {
        SCOPED_TRACE(kind == CameraBackground::blur ? "blur" : "studio");
        QImage camera = astronaut().copy();
        const QImage first = applyCameraBackground(kind, camera, style, preview, std::nullopt, 1.0);
        EXPECT_EQ(applyCameraBackground(kind, camera, style, preview, std::nullopt, 1.0), first);
        camera.fill(QColor(200, 60, 60)); // no person any more
        const QImage second = applyCameraBackground(kind, camera, style, preview, std::nullopt, 1.0);
        ASSERT_EQ(second.size(), camera.size());
        EXPECT_LE(largestChange(second, kind == CameraBackground::blur ? camera : studio, face), 24);
    }
}

// Whenever the person cannot be found, the camera stays exactly as recorded.
TEST(PersonSegmentation, FailuresLeaveTheCameraAsRecorded) {
    const ProjectStyle style;
    const QImage camera = astronaut();
    const auto unchanged = [&](CameraBackground kind, const QImage& picture) {
        for (auto purpose : {RenderPlan::Purpose::preview, RenderPlan::Purpose::exportFile}) {
            const QImage out = applyCameraBackground(kind, picture, style, purpose, std::nullopt, 0);
            EXPECT_EQ(out.cacheKey(), picture.cacheKey());
            EXPECT_EQ(out, picture);
        }
    };
    unchanged(CameraBackground::original, camera);
    unchanged(CameraBackground::blur, test::solidPicture(1, 1, Qt::red));
    unchanged(CameraBackground::studio, test::solidPicture(200, 1, Qt::red));
    unchanged(CameraBackground::blur, QImage());

    // Networks that are missing, truncated or not networks at all (the square one being whole).
    const auto bytesOf = [](PersonSegmenter::Network network) {
        QFile file(QDir(PersonSegmenter::modelFolder()).filePath(PersonSegmenter::fileName(network)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray landscape = bytesOf(PersonSegmenter::Network::landscape);
    const QByteArray square = bytesOf(PersonSegmenter::Network::square);
    ASSERT_FALSE(landscape.isEmpty());
    struct Case {
        const char* name;
        QByteArray bytes; // the landscape network's file; no files when empty
    };
    const std::vector<Case> cases{{"missing", {}},
                                  {"truncated", landscape.left(landscape.size() / 2)},
                                  {"garbage", QByteArray(4096, '\x5a')}};
    const auto restore = qScopeGuard([] { PersonSegmenter::useModelFolder({}); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        if (!c.bytes.isEmpty()) {
            for (auto network : {PersonSegmenter::Network::landscape, PersonSegmenter::Network::square}) {
                QFile file(folder.filePath(PersonSegmenter::fileName(network)));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(network == PersonSegmenter::Network::landscape ? c.bytes : square);
            }
        }
        PersonSegmenter::useModelFolder(folder.path());
        EXPECT_FALSE(PersonSegmenter::open(folder.path()));
        EXPECT_EQ(PersonSegmenter::ofThisThread(), nullptr);
        unchanged(CameraBackground::blur, camera);
        unchanged(CameraBackground::studio, camera);
    }
    PersonSegmenter::useModelFolder({});
    EXPECT_NE(PersonSegmenter::ofThisThread(), nullptr); // the real networks again
}

// The build step (cmake/PersonSegmentation.cmake) converts only .tflite files whose SHA-256 digests
// match the recorded ones, and without a registry to fetch from still succeeds, with a warning and
// no networks; files it already checked need no registry.
TEST(PersonSegmentation, BuildStepConvertsOnlyCheckedModels) {
    const QString source = QDir(test::sourceDir() + QStringLiteral("/../..")).absolutePath();
    const QDir built(PersonSegmenter::modelFolder());
    QTemporaryDir dir;
    const QDir work(dir.filePath(QStringLiteral("work")));
    const QDir out(dir.filePath(QStringLiteral("out")));
    QDir().mkpath(work.path());
    const QStringList models{QStringLiteral("selfie_segmentation"),
                             QStringLiteral("selfie_segmentation_landscape")};
    const auto runStep = [&](QString* warning) {
        QProcess step;
        step.start(QStringLiteral("cmake"),
                   {QStringLiteral("-DOUT=") + out.path(), QStringLiteral("-DWORK=") + work.path(),
                    QStringLiteral("-DSOURCE=") + source, QStringLiteral("-DNPM=/bin/false"),
                    QStringLiteral("-DPYTHON=/usr/bin/python3"),
                    QStringLiteral("-DSTAMP=") + dir.filePath(QStringLiteral("stamp")), QStringLiteral("-P"),
                    source + QStringLiteral("/cmake/PersonSegmentation.cmake")});
        ASSERT_TRUE(step.waitForFinished(120000));
        EXPECT_EQ(step.exitCode(), 0);
        *warning = QString::fromUtf8(step.readAllStandardError());
    };
    for (const QString& model : models)
        ASSERT_TRUE(QFile::copy(built.filePath(model + ".tflite"), work.filePath(model + ".tflite")));

    // One file changed by a byte: it is removed, and with no registry nothing is converted.
    {
        QFile changed(work.filePath(models[0] + ".tflite"));
        ASSERT_TRUE(changed.open(QIODevice::Append));
        changed.write("x", 1);
    }
    QString warning;
    runStep(&warning);
    EXPECT_TRUE(warning.contains(QStringLiteral("not built"))) << warning.toStdString();
    EXPECT_FALSE(work.exists(models[0] + ".tflite"));
    for (const QString& model : models)
        EXPECT_FALSE(out.exists(model + ".onnx"));
    EXPECT_TRUE(out.exists(QStringLiteral("NOTICE")));

    // Both files as published: converted, the same graphs as the build's, without a registry.
    ASSERT_TRUE(QFile::copy(built.filePath(models[0] + ".tflite"), work.filePath(models[0] + ".tflite")));
    runStep(&warning);
    EXPECT_FALSE(warning.contains(QStringLiteral("not built"))) << warning.toStdString();
    for (const QString& model : models) {
        QFile made(out.filePath(model + ".onnx")), reference(built.filePath(model + ".onnx"));
        ASSERT_TRUE(made.open(QIODevice::ReadOnly) && reference.open(QIODevice::ReadOnly))
            << model.toStdString();
        EXPECT_EQ(made.readAll(), reference.readAll()) << model.toStdString();
    }
}

// Whole frames of the sample project with the photograph as its camera, in a wide bubble that
// shows much of the room, with each background, as the preview and export draw them, compared with the
// references in fixtures/reference-frames (40 dB over the frame, 28 dB in every 64 × 64 block; reference |
// rendered | difference under test-pictures/). NEMBOR_WRITE_REFERENCE_FRAMES=1 writes them instead.
TEST(PersonSegmentation, FramesWithEachBackgroundMatchTheReferences) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Camera.kavrelnembor"));
    QDir().mkpath(folder);
    const Project project = SampleProject::projectRecord(SampleProject::Options{});
    const auto cursors = SampleProject::cursorPictures();
    for (const auto& cursor : cursors)
        cursor.image.save(QDir(folder).filePath(cursor.shape.file));
    const PointerLog log = SampleProject::pointerLog(cursors);
    const double time = 0.2; // the screen held still
    const QImage screen = SampleProject::screenFrame(SampleProject::makeScreenBase(), time);
    const QImage camera = astronaut().scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const bool writing = qEnvironmentVariable("NEMBOR_WRITE_REFERENCE_FRAMES") == QLatin1String("1");
    const QDir references(test::sourceDir() + QStringLiteral("/fixtures/reference-frames"));
    struct Case {
        const char* name;
        CameraBackground background;
        RenderPlan::Purpose purpose;
        QSize size;
    };
    const Case cases[] = {
        {"camera-blur-preview1600", CameraBackground::blur, RenderPlan::Purpose::preview, {1600, 900}},
        {"camera-studio-preview1600", CameraBackground::studio, RenderPlan::Purpose::preview, {1600, 900}},
        {"camera-blur-export1080", CameraBackground::blur, RenderPlan::Purpose::exportFile, {1920, 1080}},
        {"camera-studio-export1080", CameraBackground::studio, RenderPlan::Purpose::exportFile, {1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectStyle style;
        style.cameraBackground = c.background;
        style.cameraShape = CameraShape::wide;
        const RenderPlan plan(project, log, style, folder, c.purpose, 60, nullptr, {});
        const QImage rendered =
            FrameRenderer::shared()
                .render(screen, camera, QImage(), plan, time, c.size.width(), c.size.height())
                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const QString path = references.filePath(QLatin1String(c.name) + QStringLiteral(".png"));
        if (writing) {
            ASSERT_TRUE(rendered.save(path));
            continue;
        }
        const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(reference.size(), rendered.size()) << "no reference at " << path.toStdString();
        test::savePicture(test::sideBySide(reference, rendered), QStringLiteral("reference-") + c.name);
        const test::PictureDifference d = test::comparePictures(reference, rendered);
        std::printf("%s: %.1f dB, worst block %.1f dB\n", c.name, d.psnr, d.worstBlock);
        EXPECT_GE(d.psnr, 40.0);
        EXPECT_GE(d.worstBlock, 28.0);
    }
}

} // namespace
} // namespace nembor
