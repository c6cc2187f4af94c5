#include "guides/StepPicture.h"
#include "guides/GuideFixture.h"
#include "guides/PreparedGuide.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nembor {
namespace {

using test::mark;

const RGBA accent = GuideBranding::defaultAccent();

QImage transparent(int w, int h) {
    return makeGuideCanvas(w, h).value();
}

bool isTransparent(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) == 0;
}

bool isAccent(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    const QColor a = accent.toQColor();
    return c.alpha() == 255 && std::abs(c.red() - a.red()) <= 2 && std::abs(c.green() - a.green()) <= 2 &&
           std::abs(c.blue() - a.blue()) <= 2;
}

TEST(StepPicture, ArrowShaftAndHead) {
    QImage canvas = transparent(1000, 500);
    drawAnnotations({mark(GuideAnnotation::Kind::arrow, {0.1, 0.5}, {0.5, 0.5})}, canvas, accent);
    // The shaft, 3.6 px of accent in 6.8 px of outline, from x 100 to the head.
    EXPECT_TRUE(isAccent(canvas, 300, 250));
    EXPECT_TRUE(isAccent(canvas, 300, 249));
    EXPECT_FALSE(isAccent(canvas, 300, 253));
    EXPECT_FALSE(isTransparent(canvas, 300, 253)) << "outline";
    EXPECT_TRUE(isTransparent(canvas, 300, 255));
    EXPECT_TRUE(isTransparent(canvas, 95, 250));
    // The head: a base 14.4 px wide 16 px before the tip at x 500.
    EXPECT_TRUE(isAccent(canvas, 486, 253));
    EXPECT_TRUE(isAccent(canvas, 495, 250));
    EXPECT_TRUE(isTransparent(canvas, 503, 250));
    EXPECT_TRUE(isTransparent(canvas, 486, 261));

    QImage untouched = transparent(1000, 500);
    drawAnnotations({mark(GuideAnnotation::Kind::arrow, {0.5, 0.5}, {0.5007, 0.5007})}, untouched, accent);
    EXPECT_EQ(untouched, transparent(1000, 500)) << "an arrow a pixel long is not drawn";
}

TEST(StepPicture, RedactionIsOpaqueOnWholePixelsAndUnderEveryOtherMark) {
    QImage canvas = transparent(1000, 500);
    drawAnnotations({mark(GuideAnnotation::Kind::redaction, {-0.2, 0.9}, {0.3, 1.4})}, canvas, accent);
    const QRgb redaction = QColor::fromRgbF(0.11f, 0.11f, 0.12f, 1).rgba();
    for (const QPoint inside : {QPoint(0, 450), QPoint(299, 499), QPoint(150, 470)})
        EXPECT_EQ(canvas.pixel(inside), redaction) << inside.x() << "," << inside.y();
    for (const QPoint outside : {QPoint(300, 450), QPoint(299, 449), QPoint(500, 100)})
        EXPECT_TRUE(isTransparent(canvas, outside.x(), outside.y())) << outside.x() << "," << outside.y();

    // Listed after an arrow, still painted under it.
    QImage both = transparent(1000, 500);
    drawAnnotations({mark(GuideAnnotation::Kind::arrow, {0.1, 0.5}, {0.5, 0.5}),
                     mark(GuideAnnotation::Kind::redaction, {0.2, 0.4}, {0.4, 0.6})},
                    both, accent);
    EXPECT_TRUE(isAccent(both, 300, 250));
    EXPECT_EQ(both.pixel(300, 230), redaction);
}

TEST(StepPicture, RenderedSizeAndCrop) {
    struct Case {
        QSize picture;
        std::optional<GuideRect> crop;
        QSize expected;
    };
    const Case cases[] = {
        {{3000, 2000}, std::nullopt, {640, 427}},
        {{2000, 1000}, GuideRect{0.25, 0.5, 0.5, 0.5}, {640, 320}},
        {{600, 400}, std::nullopt, {600, 400}},
        {{600, 400}, GuideRect{2, 2, 0.5, 0.5}, {600, 400}}, // a crop beside the picture shows all of it
    };
    for (const auto& c : cases) {
        GuideStep step;
        step.crop = c.crop;
        const auto rendered = renderStepPicture(
            step, test::solidPicture(c.picture.width(), c.picture.height(), Qt::white), 640, accent);
        ASSERT_TRUE(rendered.has_value());
        EXPECT_EQ(rendered->size(), c.expected) << c.picture.width();
    }

    // The crop shows the middle of the lower half: left and right quarters are other colours.
    QImage quarters = test::solidPicture(2000, 1000, Qt::red);
    QPainter(&quarters).fillRect(QRect(500, 0, 1000, 1000), Qt::green);
    GuideStep step;
    step.crop = GuideRect{0.25, 0.5, 0.5, 0.5};
    const QImage lowerMiddle = renderStepPicture(step, quarters, 640, accent).value();
    EXPECT_EQ(lowerMiddle.pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(lowerMiddle.pixelColor(637, 317), QColor(Qt::green));
}

TEST(StepPicture, NothingUnderARedactionSurvivesScaling) {
    QImage secret = test::solidPicture(1200, 800, Qt::white);
    QPainter(&secret).fillRect(QRect(300, 200, 400, 300), Qt::red);
    GuideStep step;
    step.annotations = {mark(GuideAnnotation::Kind::redaction, {0.25, 0.25}, {0.5833334, 0.625})};
    const QImage shown = renderStepPicture(step, secret, 240, accent).value();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            ASSERT_LE(c.red() - std::max(c.green(), c.blue()), 2) << x << "," << y;
        }
}

TEST(PreparedGuide, StepPicturesFollowTheFormatLimits) {
    test::GuideFixture fixture;
    struct Case {
        QSize picture;
        std::optional<GuideRect> crop;
        GuideExportFormat format;
        QSize expected;
    };
    const Case cases[] = {
        {{3000, 2000}, std::nullopt, GuideExportFormat::pdf, {1240, 827}},
        {{3000, 2000}, std::nullopt, GuideExportFormat::html, {1600, 1067}},
        {{3000, 2000}, std::nullopt, GuideExportFormat::markdown, {1600, 1067}},
        {{800, 600}, std::nullopt, GuideExportFormat::pdf, {800, 600}},
        {{800, 600}, GuideRect{-3, -3, 1, 1}, GuideExportFormat::html, {800, 600}},
        {{800, 600}, GuideRect{0.5, 0, 0.0001, 1}, GuideExportFormat::html, {1, 600}},
    };
    for (const auto& c : cases) {
        GuideStep step;
        step.title = QStringLiteral("   ");
        step.text = QStringLiteral("\n text \n");
        step.crop = c.crop;
        step.image = storeStepPicture(test::solidPicture(c.picture.width(), c.picture.height(), Qt::gray),
                                      fixture.folder)
                         .value();
        const auto prepared = prepareStep(2, step, fixture.folder, c.format, accent);
        ASSERT_TRUE(prepared.has_value());
        EXPECT_EQ(QSize(prepared->pixelWidth, prepared->pixelHeight), c.expected) << c.picture.width();
        EXPECT_EQ(prepared->image->size(), c.expected);
        if (c.format == GuideExportFormat::pdf)
            EXPECT_FALSE(prepared->png.has_value()) << "a PDF holds the pictures themselves";
        else
            EXPECT_EQ(QImage::fromData(*prepared->png).size(), c.expected);
        EXPECT_EQ(prepared->title, "Step 3");
        EXPECT_EQ(prepared->text, "text");
    }

    GuideStep noPicture;
    const auto plain = prepareStep(0, noPicture, fixture.folder, GuideExportFormat::pdf, accent);
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->png.has_value());
    EXPECT_EQ(plain->pixelWidth, 0);
}

TEST(PreparedGuide, AllMissingPicturesAreNamedAtOnceAndAnUnreadableLogoIsLeftOut) {
    test::GuideFixture fixture;
    ASSERT_TRUE(QFile::remove(fixture.imagePath(0)));
    ASSERT_TRUE(QFile::remove(fixture.imagePath(2)));
    const auto failed = PreparedGuide::make(fixture.guide, fixture.folder, GuideExportFormat::pdf);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().guideError, GuideError(GuideError::missingImages, {1, 3}));

    Guide guide = fixture.guide;
    guide.steps = {};
    guide.introduction = QStringLiteral(" \n\n \n");
    guide.branding.logo = QStringLiteral("logo-gone.png");
    const auto prepared = PreparedGuide::make(guide, fixture.folder, GuideExportFormat::html);
    ASSERT_TRUE(prepared.has_value());
    EXPECT_FALSE(prepared->logo.has_value());
    EXPECT_FALSE(prepared->logoPNG.has_value());
    EXPECT_TRUE(prepared->introduction.isEmpty());
    EXPECT_EQ(prepared->accent, GuideBranding::defaultAccent());
}

} // namespace
} // namespace nembor
