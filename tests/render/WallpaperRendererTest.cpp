#include "render/WallpaperRenderer.h"

#include "model/BackgroundGradient.h"
#include "support/TestPaths.h"

#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

// Pixel of a picture at bottom-left coordinates, as 0-1 components.
QColor probe(const QImage& picture, int x, int yFromBottom) {
    return picture.pixelColor(x, picture.height() - 1 - yFromBottom);
}

void expectNear(const QColor& actual, const RGBA& expected, double tolerance = 0.02) {
    EXPECT_NEAR(actual.redF(), expected.red, tolerance);
    EXPECT_NEAR(actual.greenF(), expected.green, tolerance);
    EXPECT_NEAR(actual.blueF(), expected.blue, tolerance);
}

WallpaperRenderer::Style gradientStyle(bool animated) {
    WallpaperRenderer::Style style;
    style.backgroundKind = BackgroundKind::gradient;
    style.gradient = 1;
    style.animateBackground = animated;
    return style;
}

// A picture whose quarters differ, so that orientation and placement show.
QImage quarters(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixelColor(x, y,
                                  x < width / 2 ? (y < height / 2 ? Qt::red : Qt::blue)
                                                : (y < height / 2 ? Qt::green : Qt::white));
    return picture;
}

class WallpaperRendererTest : public ::testing::Test {
protected:
    void SetUp() override { WallpaperRenderer::Cache::shared().clear(); }
    QTemporaryDir folder;
};

TEST_F(WallpaperRendererTest, GradientRunsFromTopLeftToBottomRight) {
    const BackgroundGradient& preset = BackgroundGradient::preset(1);
    const QImage picture = WallpaperRenderer::background(gradientStyle(false), std::nullopt, 320, 180, 0);
    ASSERT_EQ(picture.size(), QSize(320, 180));
    expectNear(probe(picture, 0, 179), preset.start, 0.03);
    expectNear(probe(picture, 319, 0), preset.end, 0.03);
    test::savePicture(picture, QStringLiteral("wallpaper-gradient"));
}

TEST_F(WallpaperRendererTest, AnimatedGradientSwingsButSpansTheFrame) {
    const BackgroundGradient& preset = BackgroundGradient::preset(1);
    // At 6.5 s the direction has swung +20°: from the diagonal (about -29°) to about -9°, so the
    // rearmost corner is the top-left and the foremost the bottom-right still, and the pure
    // colours are reached there (the glow adds at most 0.08 of white).
    for (double time : {0.0, 6.5}) {
        const QImage picture =
            WallpaperRenderer::background(gradientStyle(true), std::nullopt, 320, 180, time);
        expectNear(probe(picture, 0, 179), preset.start, 0.09);
        expectNear(probe(picture, 319, 0), preset.end, 0.09);
        test::savePicture(picture, QStringLiteral("wallpaper-gradient-animated-%1").arg(time));
    }
    // The swing changes the picture: the middle of the left edge is nearer the start colour at 6.5 s.
    const QImage still = WallpaperRenderer::background(gradientStyle(false), std::nullopt, 320, 180, 0);
    const QImage swung = WallpaperRenderer::background(gradientStyle(true), std::nullopt, 320, 180, 6.5);
    EXPECT_NE(probe(still, 0, 90), probe(swung, 0, 90));
}

TEST_F(WallpaperRendererTest, ColourAndOutOfRangePresets) {
    WallpaperRenderer::Style style;
    style.backgroundKind = BackgroundKind::color;
    style.color = RGBA{0.2, 0.4, 0.6, 1};
    expectNear(probe(WallpaperRenderer::background(style, std::nullopt, 64, 36, 0), 10, 10), style.color,
               0.01);

    style.backgroundKind = BackgroundKind::gradient;
    style.gradient = 99;
    const QImage last = WallpaperRenderer::background(style, std::nullopt, 64, 36, 0);
    expectNear(probe(last, 63, 0), BackgroundGradient::presets().back().end, 0.05);
    style.gradient = -4;
    const QImage first = WallpaperRenderer::background(style, std::nullopt, 64, 36, 0);
    expectNear(probe(first, 63, 0), BackgroundGradient::presets().front().end, 0.05);
}

TEST_F(WallpaperRendererTest, BlurKeyRoundsAndSigmaFollowsTheSize) {
    struct Case {
        double blur, width, height;
        int key;
        double sigma;
    };
    for (const Case& c :
         {Case{0.004, 1920, 1080, 0, 0}, Case{0.01, 1920, 1080, 1, 0.54}, Case{0.01, 400, 300, 1, 0.15},
          Case{-1, 100, 100, 0, 0}, Case{3, 100, 100, 100, 5}}) {
        const auto key = WallpaperRenderer::Key::make(QStringLiteral("a"), c.width, c.height, c.blur, 1);
        EXPECT_EQ(key.blur, c.key) << c.blur;
        EXPECT_NEAR(WallpaperRenderer::blurSigma(key), c.sigma, 1e-9) << c.blur;
    }
    const auto key = WallpaperRenderer::Key::make(QStringLiteral("a"), 100.5, 99.5, 0, 1.06);
    EXPECT_EQ(key.width, 101);
    EXPECT_EQ(key.height, 100);
}

TEST_F(WallpaperRendererTest, WallpaperCoversTheFrameStillAndAnimated) {
    const QString path = folder.path() + QStringLiteral("/wall.png");
    ASSERT_TRUE(quarters(400, 300).save(path));
    WallpaperRenderer::Style style;
    style.backgroundKind = BackgroundKind::wallpaper;
    style.wallpaper = QStringLiteral("wall.png");

    // Unanimated: the 400 x 300 picture covers 164 x 94 (160 x 90 and two spare pixels around).
    const QImage still = WallpaperRenderer::background(style, path, 160, 90, 0);
    ASSERT_EQ(still.size(), QSize(160, 90));
    EXPECT_EQ(probe(still, 10, 80), QColor(Qt::red));
    EXPECT_EQ(probe(still, 150, 80), QColor(Qt::green));
    EXPECT_EQ(probe(still, 10, 10), QColor(Qt::blue));
    EXPECT_EQ(probe(still, 150, 10), QColor(Qt::white));
    test::savePicture(still, QStringLiteral("wallpaper-still"));

    style.animateBackground = true;
    for (double time : {0.0, 15.0, 37.0}) {
        const QImage moving = WallpaperRenderer::background(style, path, 160, 90, time);
        // Never an uncovered (black) edge.
        for (int x : {0, 159})
            for (int y : {0, 89})
                EXPECT_NE(probe(moving, x, y), QColor(Qt::black)) << time;
        test::savePicture(moving, QStringLiteral("wallpaper-animated-%1").arg(time));
    }
    // Prepared at 1.06 x, shown at 1 / 1.06 at 0 s and at 1.06 / 1.06 = the full zoom at 15 s.
    EXPECT_EQ(WallpaperRenderer::Cache::shared().filledCount(), 2u);
}

TEST_F(WallpaperRendererTest, BlurredWallpaperKeepsItsBorders) {
    const QString path = folder.path() + QStringLiteral("/wall.png");
    ASSERT_TRUE(quarters(200, 100).save(path));
    WallpaperRenderer::Style style;
    style.backgroundKind = BackgroundKind::wallpaper;
    style.wallpaperBlur = 1;
    const QImage blurred = WallpaperRenderer::background(style, path, 200, 100, 0);
    // The corner keeps its colour and opacity; the middle mixes the quarters.
    EXPECT_EQ(probe(blurred, 0, 99).alpha(), 255);
    EXPECT_GT(probe(blurred, 0, 99).red(), 200);
    const QColor middle = probe(blurred, 100, 50);
    EXPECT_GT(middle.red(), 40);
    EXPECT_GT(middle.blue(), 40);
    test::savePicture(blurred, QStringLiteral("wallpaper-blurred"));
}

TEST_F(WallpaperRendererTest, StoredOrientationIsApplied) {
    // A picture stored sideways with orientation 6 (turn 90° clockwise to show it upright).
    const QString path = folder.path() + QStringLiteral("/turned.jpg");
    QImageWriter writer(path);
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    ASSERT_TRUE(writer.write(quarters(40, 80).transformed(QTransform().rotate(-90))));
    const std::optional<QImage> upright = WallpaperRenderer::readPicture(path);
    ASSERT_TRUE(upright);
    ASSERT_EQ(upright->size(), QSize(40, 80));
    expectNear(upright->pixelColor(5, 5), RGBA{1, 0, 0, 1}, 0.1);
    expectNear(upright->pixelColor(35, 75), RGBA{1, 1, 1, 1}, 0.1);
}

TEST_F(WallpaperRendererTest, PreparedPicturesAreBoundedAndUnreadableFilesRemembered) {
    const QString path = folder.path() + QStringLiteral("/wall.png");
    ASSERT_TRUE(quarters(64, 64).save(path));
    ASSERT_TRUE(WallpaperRenderer::picture(path, 32, 32, 0.1, 1));
    ASSERT_TRUE(WallpaperRenderer::picture(path, 32, 32, 0.2, 1));
    ASSERT_TRUE(WallpaperRenderer::picture(path, 32, 32, 0.2, 1));
    EXPECT_EQ(WallpaperRenderer::Cache::shared().filledCount(), 2u);
    for (int size = 33; size < 37; ++size)
        ASSERT_TRUE(WallpaperRenderer::picture(path, size, 32, 0, 1));
    EXPECT_EQ(WallpaperRenderer::Cache::shared().filledCount(), 6u);
    ASSERT_TRUE(WallpaperRenderer::picture(path, 40, 32, 0, 1));
    EXPECT_EQ(WallpaperRenderer::Cache::shared().filledCount(), 1u);
    EXPECT_FALSE(WallpaperRenderer::picture(path, 0.4, 32, 0, 1));
    EXPECT_EQ(WallpaperRenderer::Cache::shared().pictureCount(), 1u);

    // An undecodable file draws the gradient and is not read again, even once it becomes readable.
    const QString broken = folder.path() + QStringLiteral("/broken.png");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("nothing");
    file.close();
    WallpaperRenderer::Style style;
    style.backgroundKind = BackgroundKind::wallpaper;
    style.gradient = 2;
    const QImage fallback = WallpaperRenderer::background(style, broken, 64, 36, 0);
    expectNear(probe(fallback, 63, 0), BackgroundGradient::preset(2).end, 0.05);
    EXPECT_TRUE(WallpaperRenderer::Cache::shared().isUnreadable(broken));
    QFile::remove(broken);
    QFile::copy(path, broken);
    EXPECT_FALSE(WallpaperRenderer::picture(broken, 32, 32, 0, 1));

    // No file chosen: the selected gradient.
    EXPECT_EQ(WallpaperRenderer::background(style, std::nullopt, 64, 36, 0), fallback);
}

TEST_F(WallpaperRendererTest, StillBackgroundIsDrawnOnceAndCallersCannotChangeIt) {
    const QImage first = WallpaperRenderer::background(gradientStyle(false), std::nullopt, 64, 36, 0);
    const QImage later = WallpaperRenderer::background(gradientStyle(false), std::nullopt, 64, 36, 7.5);
    EXPECT_EQ(later.cacheKey(), first.cacheKey()); // the same pixels, not drawn again
    const QImage original = first.copy();
    QImage drawnOn = later;
    drawnOn.fill(Qt::red);
    EXPECT_EQ(WallpaperRenderer::background(gradientStyle(false), std::nullopt, 64, 36, 0), original);

    // Each look and size has its own picture; an animated one is drawn for its time.
    WallpaperRenderer::Style colour;
    colour.backgroundKind = BackgroundKind::color;
    colour.color = RGBA{0.2, 0.4, 0.6, 1};
    colour.animateBackground = false;
    expectNear(probe(WallpaperRenderer::background(colour, std::nullopt, 64, 36, 0), 10, 10), colour.color);
    EXPECT_EQ(WallpaperRenderer::background(gradientStyle(false), std::nullopt, 65, 36, 0).width(), 65);
    EXPECT_EQ(WallpaperRenderer::Cache::shared().stillCount(), 3u);
    EXPECT_NE(WallpaperRenderer::background(gradientStyle(true), std::nullopt, 64, 36, 0),
              WallpaperRenderer::background(gradientStyle(true), std::nullopt, 64, 36, 6.5));
    EXPECT_EQ(WallpaperRenderer::Cache::shared().stillCount(), 3u);
}

TEST_F(WallpaperRendererTest, BackgroundDrawnIntoAKeptPictureIsTheSame) {
    // An animated background drawn every frame into one picture: the picture background() gives,
    // in the same memory from the second frame on.
    WallpaperRenderer::Style colour;
    colour.backgroundKind = BackgroundKind::color;
    colour.color = RGBA{0.2, 0.4, 0.6, 1};
    colour.animateBackground = true;
    for (const WallpaperRenderer::Style& style : {gradientStyle(true), colour}) {
        QImage into;
        const uchar* memory = nullptr;
        for (double time : {0.0, 6.5, 13.0}) {
            SCOPED_TRACE(testing::Message() << "at " << time << " s");
            WallpaperRenderer::background(style, std::nullopt, 384, 216, time, into);
            EXPECT_EQ(into, WallpaperRenderer::background(style, std::nullopt, 384, 216, time));
            if (memory) {
                EXPECT_EQ(into.constBits(), memory);
            }
            memory = into.constBits();
        }
    }
    // A still background is the one drawn once, shared.
    QImage into;
    WallpaperRenderer::background(gradientStyle(false), std::nullopt, 64, 36, 0, into);
    EXPECT_EQ(into.cacheKey(),
              WallpaperRenderer::background(gradientStyle(false), std::nullopt, 64, 36, 0).cacheKey());
    WallpaperRenderer::background(gradientStyle(true), std::nullopt, 0, 36, 0, into);
    EXPECT_TRUE(into.isNull());
}

TEST_F(WallpaperRendererTest, LightnessIsKnownOnceThePictureWasRead) {
    const QString path = folder.path() + QStringLiteral("/light.png");
    // Dark border, mid-grey middle: only the middle 60 % x 60 % counts.
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::black);
    for (int y = 20; y < 80; ++y)
        for (int x = 20; x < 80; ++x)
            picture.setPixelColor(x, y, QColor(200, 100, 50));
    ASSERT_TRUE(picture.save(path));
    EXPECT_FALSE(WallpaperRenderer::lightness(QStringLiteral("light.png")));
    WallpaperRenderer::Style style;
    style.backgroundKind = BackgroundKind::wallpaper;
    WallpaperRenderer::background(style, path, 50, 50, 0);
    const std::optional<double> lightness = WallpaperRenderer::lightness(QStringLiteral("light.png"));
    ASSERT_TRUE(lightness);
    EXPECT_NEAR(*lightness, (0.2126 * 200 + 0.7152 * 100 + 0.0722 * 50) / 255, 1e-6);
}

TEST_F(WallpaperRendererTest, FrameWithoutPixelsGivesNoPicture) {
    EXPECT_TRUE(WallpaperRenderer::background(gradientStyle(false), std::nullopt, 0.2, 100, 0).isNull());
    EXPECT_TRUE(WallpaperRenderer::background(gradientStyle(false), std::nullopt, NAN, 100, 0).isNull());
}

} // namespace
} // namespace nembor
