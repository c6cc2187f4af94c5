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
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <QPainter>

#include <csignal>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <sys/resource.h>

namespace nembor {
namespace {

QImage fixture(const QString& name) {
    return QImage(test::sourceDir() + QStringLiteral("/fixtures/person/") + name)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage astronaut() {
    static const QImage picture = fixture(QStringLiteral("astronaut-camera.png"));
    return picture;
}

// The same person in a portrait picture whose left edge cuts through her shoulder and arm.
QImage astronautPortrait() {
    static const QImage picture = fixture(QStringLiteral("astronaut-portrait.png"));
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

// A mask's values, 0-1, row by row.
std::vector<double> valuesOf(const QImage& mask) {
    std::vector<double> values;
    values.reserve(size_t(mask.width() * mask.height()));
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            values.push_back(mask.constScanLine(y)[x] / 255.0);
    return values;
}

// Where the fast mask is sure of the person (0.95 or more) in a whole square of `reach` pixels
// either way: the person's inside, away from the outline that the balanced quality refines.
std::vector<bool> sureInside(const QImage& fast, int reach) {
    const int w = fast.width(), h = fast.height();
    std::vector<bool> sure(size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool all = true;
            for (int v = std::max(0, y - reach); all && v <= std::min(h - 1, y + reach); ++v)
                for (int u = std::max(0, x - reach); all && u <= std::min(w - 1, x + reach); ++u)
                    all = fast.constScanLine(v)[u] >= 242;
            sure[size_t(y * w + x)] = all;
        }
    return sure;
}

// Whether each pixel lies within `reach` pixels (either way, a square) of one where `mask` is half
// or more: the mask's shape grown by `reach`.
std::vector<bool> near(const std::vector<double>& mask, int w, int h, int reach) {
    std::vector<bool> rows(mask.size()), grown(mask.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int u = std::max(0, x - reach); u <= std::min(w - 1, x + reach) && !rows[size_t(y * w + x)];
                 ++u)
                rows[size_t(y * w + x)] = mask[size_t(y * w + u)] >= 0.5;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int v = std::max(0, y - reach); v <= std::min(h - 1, y + reach) && !grown[size_t(y * w + x)];
                 ++v)
                grown[size_t(y * w + x)] = rows[size_t(v * w + x)];
    return grown;
}

// `picture` in the middle of a larger frame of black bars above and below.
QImage letterboxed(const QImage& picture, int bar) {
    QImage framed(picture.width(), picture.height() + 2 * bar, QImage::Format_ARGB32_Premultiplied);
    framed.fill(Qt::black);
    QPainter(&framed).drawImage(0, bar, picture);
    return framed;
}

// The balanced quality keeps as the person everything the fast one is sure of, at every picture
// shape and where the person runs along the picture's edges: it only refines the outline. And
// what the fast one shows of the room (the preview's mask) the balanced one shows too, so the
// preview holds no piece of the room that the export leaves out.
TEST(PersonSegmentation, BalancedKeepsWhatFastIsSureOfAtEveryShape) {
    struct Case {
        const char* name;
        QImage picture;
        QRect room; // where the picture shows the room (not a letterbox's bars); all when empty
    };
    const QImage portrait = astronautPortrait();
    const std::vector<Case> cases{
        {"portrait, the shoulder along the left edge", portrait, {}},
        {"square, head and shoulders, the shoulder along the left edge", portrait.copy(0, 0, 144, 144), {}},
        {"landscape, the body along the lower edge", astronaut(), {}},
        {"letterboxed", letterboxed(astronaut(), 40), QRect(0, 40, 320, 180)},
        {"the sample project's drawn figure", SampleProject::cameraFrame(1.0, 0.5), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int height = c.picture.height();
        const auto fast = segmenter().mask(c.picture, PersonSegmenter::Quality::fast, 0.004 * height);
        ASSERT_TRUE(fast) << fast.error().message.toStdString();
        const QImage fastMask = fast->copy();
        const auto balanced = segmenter().mask(c.picture, PersonSegmenter::Quality::balanced, 0.004 * height);
        ASSERT_TRUE(balanced) << balanced.error().message.toStdString();
        test::savePicture(test::sideBySide(fastMask, *balanced),
                          QStringLiteral("person-fast-balanced-%1x%2").arg(c.picture.width()).arg(height));
        const std::vector<double> f = valuesOf(fastMask), b = valuesOf(*balanced);
        const int reach = int(std::ceil(0.04 * std::max(c.picture.width(), height)));
        const std::vector<bool> sure = sureInside(fastMask, reach);
        const std::vector<bool> nearPerson = near(b, c.picture.width(), height, reach);
        double kept = 0, sureCount = 0, roomShown = 0;
        for (size_t i = 0; i < f.size(); ++i) {
            if (sure[i]) {
                kept += b[i];
                ++sureCount;
            }
            // The preview shows half or more of a person where the export shows the room, away
            // from the export's outline (which the balanced quality may move).
            const QPoint at(int(i % size_t(c.picture.width())), int(i / size_t(c.picture.width())));
            if (f[i] >= 0.5 && !nearPerson[i] && (c.room.isEmpty() || c.room.contains(at))) ++roomShown;
        }
        ASSERT_GT(sureCount, 0.03 * double(f.size())) << "the fast quality finds no person";
        std::printf("%s: balanced %.3f where fast is sure; preview-only person %.4f of the picture\n", c.name,
                    kept / sureCount, roomShown / double(f.size()));
        EXPECT_GT(kept / sureCount, 0.97);
        EXPECT_LT(roomShown / double(f.size()), 0.005);
    }
}

// The outline of a still person holds still from one frame to the next of a movie of a still
// picture with a little camera noise: the mask's change between consecutive frames, as pixels of
// movement per pixel of outline, is a small fraction of a pixel at both qualities.
TEST(PersonSegmentation, StillPersonKeepsASteadyOutline) {
    const QImage still = astronaut().scaled(640, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 2.0);
    std::vector<QImage> frames;
    for (int i = 0; i < 4; ++i) {
        QImage frame = still.copy();
        for (int y = 0; y < frame.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(frame.scanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                const auto noisy = [&](int v) {
                    return std::clamp(int(std::lround(v + noise(random))), 0, 255);
                };
                const int r = noisy(qRed(row[x])), g = noisy(qGreen(row[x])), b = noisy(qBlue(row[x]));
                row[x] = qRgb(r, g, b);
            }
        }
        frames.push_back(frame);
    }
    for (auto quality : {PersonSegmenter::Quality::fast, PersonSegmenter::Quality::balanced}) {
        SCOPED_TRACE(quality == PersonSegmenter::Quality::fast ? "fast" : "balanced");
        std::vector<std::vector<double>> masks;
        for (const QImage& frame : frames) {
            const auto mask = segmenter().mask(frame, quality, 0.004 * frame.height());
            ASSERT_TRUE(mask);
            masks.push_back(valuesOf(*mask));
        }
        const int w = still.width();
        double movement = 0;
        for (size_t i = 1; i < masks.size(); ++i) {
            double change = 0, outline = 0;
            for (size_t p = 0; p < masks[i].size(); ++p) {
                change += std::abs(masks[i][p] - masks[i - 1][p]);
                // The outline: neighbours on either side of one half.
                const bool in = masks[i][p] >= 0.5;
                if (p % size_t(w) + 1 < size_t(w) && (masks[i][p + 1] >= 0.5) != in) ++outline;
                if (p + size_t(w) < masks[i].size() && (masks[i][p + size_t(w)] >= 0.5) != in) ++outline;
            }
            movement += change / std::max(outline, 1.0) / double(masks.size() - 1);
        }
        std::printf("%s: the outline moves %.3f pixels a frame\n",
                    quality == PersonSegmenter::Quality::fast ? "fast" : "balanced", movement);
        EXPECT_LT(movement, 0.125);
    }
}

// The preview's blurred room lies where the export's does when the camera picture's sides are not
// whole multiples of the preview's reduction: a bright spot near the far corner of a 360 × 640
// picture with no person is blurred at the same place in both.
TEST(PersonSegmentation, PreviewBlurLiesUnderThePictureAtAnOddSize) {
    QImage camera = test::solidPicture(360, 640, QColor(30, 30, 30));
    QPainter(&camera).fillRect(QRect(320, 590, 24, 24), Qt::white);
    const auto centre = [](const QImage& picture) {
        double sx = 0, sy = 0, sum = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const double v = std::max(0, qGreen(picture.pixel(x, y)) - 30);
                sx += v * x;
                sy += v * y;
                sum += v;
            }
        return QPointF(sx / sum, sy / sum);
    };
    const QImage preview = applyCameraBackground(CameraBackground::blur, camera, ProjectStyle{},
                                                 RenderPlan::Purpose::preview, std::nullopt, 0);
    const QImage exported = applyCameraBackground(CameraBackground::blur, camera, ProjectStyle{},
                                                  RenderPlan::Purpose::exportFile, std::nullopt, 0);
    ASSERT_NE(preview.cacheKey(), camera.cacheKey()) << "nothing was blurred";
    const QPointF a = centre(preview), b = centre(exported);
    std::printf("blurred spot: preview (%.1f, %.1f), export (%.1f, %.1f)\n", a.x(), a.y(), b.x(), b.y());
    EXPECT_NEAR(a.x(), b.x(), 1.0);
    EXPECT_NEAR(a.y(), b.y(), 1.0);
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

// The build step takes the two networks out of the package's tarball and nothing else: a tarball
// that also holds an entry reaching outside its folder, a link, or a second entry named like a
// network, or whose network is a FIFO, a device, a gzip bomb or named with a newline, is refused
// with a warning, writes nothing anywhere, and leaves the build without the networks even though
// the genuine files are in it too. Nothing of the download stays behind, whatever was refused.
// The warning quotes a refused name escaped, and no more than its first 200 characters.
TEST(PersonSegmentation, BuildStepRefusesHostileTarballs) {
    const QString source = QDir(test::sourceDir() + QStringLiteral("/../..")).absolutePath();
    const QDir built(PersonSegmenter::modelFolder());
    // The tarball as npm packs it (package/...), with the hostile entries of `kind` before the
    // genuine ones; paths that leave the folder stay inside `root`. The FIFO and the device (the
    // system's endless zeros) carry an owner name whose newline forges a listing line of a plain
    // file; the bomb is 300 MiB of zeros (half a megabyte packed).
    const QString maker = QStringLiteral(R"(
import io, sys, tarfile
out, models, root, kind = sys.argv[1:5]
class Zeros(io.RawIOBase):
    def __init__(self, n): self.left = n
    def readable(self): return True
    def readinto(self, b):
        n = min(len(b), self.left); b[:n] = bytes(n); self.left -= n; return n
def add(t, name, data=b"x", type=tarfile.REGTYPE, link="", zeros=0):
    i = tarfile.TarInfo(name); i.type = type; i.linkname = link; i.mode = 0o755
    if type in (tarfile.FIFOTYPE, tarfile.CHRTYPE):
        i.uname = "a\n-rw-r--r-- 0 a"; i.devmajor, i.devminor = 1, 5
    if zeros:
        i.size = zeros; t.addfile(i, Zeros(zeros))
    elif type == tarfile.REGTYPE:
        i.size = len(data); t.addfile(i, io.BytesIO(data))
    else:
        t.addfile(i)
with tarfile.open(out, "w:gz", format=tarfile.GNU_FORMAT) as t:
    add(t, "package/package.json", b"{}")
    if kind == "parent": add(t, "package/../../../x.tflite")
    if kind == "absolute": add(t, root + "/absolute/x.tflite")
    if kind == "through": add(t, "package/x.tflite/../../../../outside/.bashrc")
    if kind == "linked folder": add(t, "package", type=tarfile.SYMTYPE, link=root + "/linked")
    if kind == "hard link": add(t, "package/h.tflite", type=tarfile.LNKTYPE, link="package/package.json")
    for m in ("selfie_segmentation", "selfie_segmentation_landscape"):
        name = "package/%s.tflite" % m
        data = open("%s/%s.tflite" % (models, m), "rb").read()
        if m == "selfie_segmentation_landscape" or kind not in ("fifo", "device", "bomb", "changed", "newline"):
            add(t, name, data)
        elif kind == "fifo": add(t, name, type=tarfile.FIFOTYPE)
        elif kind == "device": add(t, name, type=tarfile.CHRTYPE)
        elif kind == "bomb": add(t, name, zeros=300 << 20)
        elif kind == "changed": add(t, name, data[:-1] + bytes([data[-1] ^ 1]))
        elif kind == "newline": add(t, name + "\n", data)
    if kind == "twice": add(t, "package/selfie_segmentation.tflite", b"not a network")
    if kind == "long name": add(t, "package/\x1b]0;" + "a" * (1 << 20) + ".tflite")
)");
    for (const char* kind : {"parent", "absolute", "through", "linked folder", "hard link", "twice", "fifo",
                             "device", "bomb", "changed", "newline", "long name", "genuine"}) {
        SCOPED_TRACE(kind);
        QTemporaryDir dir;
        const QDir root(dir.path());
        QDir().mkpath(root.filePath(QStringLiteral("input")));
        QDir().mkpath(root.filePath(QStringLiteral("a/b/work")));
        QDir().mkpath(root.filePath(QStringLiteral("linked")));
        const QString tarball = root.filePath(QStringLiteral("input/package.tgz"));
        QProcess make;
        make.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), maker, tarball, built.path(),
                                                        root.path(), QString::fromLatin1(kind)});
        ASSERT_TRUE(make.waitForFinished(60000));
        ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();
        // An npm that hands over that tarball.
        const QString npm = root.filePath(QStringLiteral("input/npm"));
        {
            QFile script(npm);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(
                QStringLiteral("#!/bin/sh\nwhile [ $# -gt 0 ]; do\n  if [ \"$1\" = --pack-destination ]; "
                               "then cp '%1' \"$2/\"; fi\n  shift\ndone\n")
                    .arg(tarball)
                    .toUtf8());
            script.setPermissions(script.permissions() | QFile::ExeOwner);
        }
        const QDir out(root.filePath(QStringLiteral("out")));
        QProcess step;
        // A step that copies from a device stops at 64 MiB a file instead of filling the disk.
        step.setChildProcessModifier([] {
            const rlimit most{64 << 20, 64 << 20};
            ::setrlimit(RLIMIT_FSIZE, &most);
            ::signal(SIGXFSZ, SIG_IGN);
        });
        step.start(QStringLiteral("cmake"),
                   {QStringLiteral("-DOUT=") + out.path(),
                    QStringLiteral("-DWORK=") + root.filePath("a/b/work"),
                    QStringLiteral("-DSOURCE=") + source, QStringLiteral("-DNPM=") + npm,
                    QStringLiteral("-DPYTHON=/usr/bin/python3"),
                    QStringLiteral("-DSTAMP=") + root.filePath(QStringLiteral("stamp")), QStringLiteral("-P"),
                    source + QStringLiteral("/cmake/PersonSegmentation.cmake")});
        // A step that waits on a FIFO never ends by itself.
        const bool ended = step.waitForFinished(90000);
        if (!ended) {
            step.kill();
            step.waitForFinished(5000);
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(step.exitCode(), 0);
        const QString warning = QString::fromUtf8(step.readAllStandardError());
        const bool genuine = QLatin1String(kind) == QLatin1String("genuine");
        EXPECT_EQ(warning.contains(QStringLiteral("not built")), !genuine) << warning.toStdString();
        EXPECT_FALSE(warning.contains(QStringLiteral("CMake Error"))) << warning.toStdString();
        EXPECT_LT(warning.size(), 2000) << warning.left(2000).toStdString();
        if (QLatin1String(kind) == QLatin1String("long name")) {
            EXPECT_TRUE(warning.contains(QStringLiteral("'package/\\x1b]0;") + QString(188, u'a') +
                                         QStringLiteral("'...")))
                << warning.left(2000).toStdString();
        }
        for (const QString& model :
             {QStringLiteral("selfie_segmentation"), QStringLiteral("selfie_segmentation_landscape")})
            EXPECT_EQ(out.exists(model + QStringLiteral(".onnx")), genuine) << model.toStdString();
        // Nothing written but the step's own files.
        QStringList written;
        QDirIterator files(root.path(), QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = root.relativeFilePath(files.next());
            if (!path.startsWith(QStringLiteral("input/")) && !path.startsWith(QStringLiteral("out/")) &&
                !path.startsWith(QStringLiteral("a/b/work/")) && path != QStringLiteral("stamp"))
                written << path;
        }
        EXPECT_TRUE(written.isEmpty()) << written.join(QStringLiteral(", ")).toStdString();
        // The work folder keeps the checked networks only: no download, taken or refused.
        const QStringList kept =
            QDir(root.filePath(QStringLiteral("a/b/work")))
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
        if (genuine)
            EXPECT_EQ(kept.size(), 4) << kept.join(QStringLiteral(", ")).toStdString();
        else
            EXPECT_TRUE(kept.isEmpty()) << kept.join(QStringLiteral(", ")).toStdString();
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
