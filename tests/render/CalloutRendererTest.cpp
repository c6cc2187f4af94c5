#include "render/CalloutRenderer.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

Callout makeCallout(Callout::Kind kind, FocusPoint a, FocusPoint b, double start = 0, double end = 5) {
    Callout c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.a = a;
    c.b = b;
    c.color = RGBA::fromHex("#FF3B30");
    c.start = start;
    c.end = end;
    return c;
}

QImage grey(int w, int h) {
    QImage picture(w, h, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(128, 128, 128));
    return picture;
}

TEST(CalloutRenderer, FadesInAndOut) {
    const Callout five = makeCallout(Callout::Kind::box, {0.2, 0.2}, {0.4, 0.4}, 10, 15);
    EXPECT_EQ(CalloutRenderer::opacity(five, 10), 0);
    EXPECT_NEAR(CalloutRenderer::opacity(five, 10.2), 1, 1e-12);
    EXPECT_EQ(CalloutRenderer::opacity(five, 15), 0);
    EXPECT_EQ(CalloutRenderer::opacity(five, 15.1), 0);
    // Half a second: in within 0.113 s, out over the last 0.146 s.
    const Callout half = makeCallout(Callout::Kind::box, {0.2, 0.2}, {0.4, 0.4}, 0, 0.5);
    EXPECT_NEAR(CalloutRenderer::opacity(half, 0.114), 1, 1e-9);
    EXPECT_LT(CalloutRenderer::opacity(half, 0.11), 1);
    EXPECT_NEAR(CalloutRenderer::opacity(half, 0.5 - 0.146), 1, 1e-3);
    EXPECT_LT(CalloutRenderer::opacity(half, 0.5 - 0.14), 1);
    // A callout without length never shows.
    EXPECT_EQ(CalloutRenderer::opacity(makeCallout(Callout::Kind::box, {0, 0}, {1, 1}, 3, 3), 3), 0);
}

TEST(CalloutRenderer, RasterSizesAndDegenerateCases) {
    // A box on one point is a tiny mark 48 s wide.
    const auto dot =
        CalloutRenderer::rasterize(makeCallout(Callout::Kind::box, {0.5, 0.5}, {0.5, 0.5}), 1000, 500, 2);
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->extent.width(), 96);
    EXPECT_EQ(dot->anchor, QPointF(500, 250));
    // An arrow 3 pixels long draws nothing; a spotlight is never rasterised.
    EXPECT_FALSE(CalloutRenderer::rasterize(makeCallout(Callout::Kind::arrow, {0.5, 0.5}, {0.503, 0.5}), 1000,
                                            500, 1));
    EXPECT_TRUE(CalloutRenderer::rasterize(makeCallout(Callout::Kind::arrow, {0.5, 0.5}, {0.506, 0.5}), 1000,
                                           500, 1));
    EXPECT_FALSE(CalloutRenderer::rasterize(makeCallout(Callout::Kind::spotlight, {0.1, 0.1}, {0.5, 0.5}),
                                            1000, 500, 1));
    // The arrow's anchor is its tail.
    const auto arrow =
        CalloutRenderer::rasterize(makeCallout(Callout::Kind::arrow, {0.1, 0.2}, {0.5, 0.5}), 1000, 500, 1);
    EXPECT_EQ(arrow->anchor, QPointF(100, 400));
}

// The darkest and the lightest pixel inside a badge drawn in `hex`.
std::pair<int, int> badgeExtremes(const char* hex) {
    Callout c = makeCallout(Callout::Kind::number, {0.5, 0.5}, {0.5, 0.5});
    c.color = RGBA::fromHex(hex);
    c.text = "88";
    const auto d = CalloutRenderer::rasterize(c, 800, 400, 2);
    int darkest = 255, lightest = 0;
    const QPoint middle(d->image.width() / 2, d->image.height() / 2);
    for (int y = middle.y() - 10; y <= middle.y() + 10; ++y)
        for (int x = middle.x() - 14; x <= middle.x() + 14; ++x) {
            const int v = qGray(d->image.pixel(x, y));
            darkest = std::min(darkest, v);
            lightest = std::max(lightest, v);
        }
    return {darkest, lightest};
}

TEST(CalloutRenderer, TextIsDarkOnLightColoursAndWhiteOnDarkOnes) {
    EXPECT_LT(badgeExtremes("#FFC83D").first, 60);
    EXPECT_GT(badgeExtremes("#0A84FF").second, 230);
}

TEST(CalloutRenderer, CacheKeepsOneEntryPerAppearanceSizeAndScale) {
    CalloutRenderer::clearCache();
    const Callout c = makeCallout(Callout::Kind::circle, {0.2, 0.2}, {0.3, 0.3});
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}})
        for (double s : {1.0, 2.0})
            ASSERT_TRUE(CalloutRenderer::cachedImage(c, w, h, s));
    EXPECT_EQ(CalloutRenderer::cacheCount(), 4u);
    ASSERT_TRUE(CalloutRenderer::cachedImage(c, 1920, 1080, 1));
    EXPECT_EQ(CalloutRenderer::cacheCount(), 4u);
    // Bounded: emptied when an insertion finds more than 200.
    for (int i = 0; i < 260; ++i) {
        Callout other = c;
        other.id = QUuid::createUuid();
        CalloutRenderer::cachedImage(other, 200, 100, 1);
        EXPECT_LE(CalloutRenderer::cacheCount(), CalloutRenderer::cacheLimit + 1);
    }
}

TEST(CalloutRenderer, SpotlightDimsOnlyWhatLiesBelowIt) {
    const Callout box = makeCallout(Callout::Kind::box, {0.6, 0.6}, {0.8, 0.8});
    const Callout spot = makeCallout(Callout::Kind::spotlight, {0.1, 0.1}, {0.3, 0.3});
    // The box's stroke runs around x = 0.6 × 400 − 2 at mid-height of the box.
    const QPoint stroke(240 - 2, 140);
    const double t = 2;
    const QImage boxOverSpot = CalloutRenderer::composite(std::vector{spot, box}, grey(400, 200), t, 1);
    const QImage spotOverBox = CalloutRenderer::composite(std::vector{box, spot}, grey(400, 200), t, 1);
    EXPECT_GT(boxOverSpot.pixelColor(stroke).red(), 200);
    EXPECT_LT(spotOverBox.pixelColor(stroke).red(), 130);
    // Inside the hole the picture stays; outside it is dimmed to 40 %.
    EXPECT_NEAR(boxOverSpot.pixelColor(80, 40).red(), 128, 2);
    EXPECT_NEAR(boxOverSpot.pixelColor(380, 10).red(), 51, 2);
    test::savePicture(spotOverBox, "callout-spotlight-over-box");
}

TEST(CalloutRenderer, ArrowIsRevealedFromItsTail) {
    const Callout arrow = makeCallout(Callout::Kind::arrow, {0.1, 0.5}, {0.9, 0.5});
    // sm(in) = 0.5 at in = 0.5: the arrow shows up to 100 + 0.5 × (800 + 18).
    const QImage half = CalloutRenderer::composite(std::vector{arrow}, grey(1000, 200), 0.5 * 0.35, 1);
    EXPECT_GT(half.pixelColor(480, 100).red(), 200);
    EXPECT_NEAR(half.pixelColor(540, 100).red(), 128, 3);
    test::savePicture(half, "callout-arrow-half");
}

TEST(CalloutRenderer, SavesEveryKind) {
    std::vector<Callout> callouts{makeCallout(Callout::Kind::box, {0.05, 0.1}, {0.3, 0.4}),
                                  makeCallout(Callout::Kind::circle, {0.4, 0.1}, {0.6, 0.3}),
                                  makeCallout(Callout::Kind::arrow, {0.7, 0.6}, {0.9, 0.2}),
                                  makeCallout(Callout::Kind::number, {0.15, 0.7}, {0.15, 0.7}),
                                  makeCallout(Callout::Kind::note, {0.45, 0.75}, {0.45, 0.75}),
                                  makeCallout(Callout::Kind::spotlight, {0.38, 0.05}, {0.62, 0.35})};
    callouts[3].text = "3";
    callouts[3].color = RGBA::fromHex("#FFC83D");
    callouts[4].text = "Click Save";
    callouts[4].color = RGBA::fromHex("#0A84FF");
    test::savePicture(CalloutRenderer::composite(callouts, grey(960, 540), 2, 1), "callouts-all-kinds");
    // With an entrance half way: drawn through the entrance layers.
    Callout lifted = callouts[4];
    lifted.entrance = Entrance::lift;
    const auto state = lifted.entranceState(0.2);
    ASSERT_TRUE(state);
    const QImage entering = CalloutRenderer::composite(std::vector{lifted}, grey(960, 540), 0.2, 1);
    const QImage settled = CalloutRenderer::composite(std::vector{lifted}, grey(960, 540), 2, 1);
    EXPECT_NE(entering, settled);
    test::savePicture(entering, "callout-note-entering");
}

} // namespace
} // namespace nembor
