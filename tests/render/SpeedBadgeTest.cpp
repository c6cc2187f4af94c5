#include "render/SpeedBadge.h"

#include "render/BrandFonts.h"
#include "model/Easing.h"
#include "support/TestPaths.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

// Ranges laid end to end after the intro: (source start, source end, output length, continues).
EditMap mapOf(std::vector<EditMap::Range> ranges, double intro = 0, double outro = 0) {
    EditMap map;
    map.intro = intro;
    map.outro = outro;
    double at = intro;
    for (EditMap::Range& r : ranges) {
        r.outputStart = at;
        at += r.outputLength;
    }
    map.ranges = std::move(ranges);
    map.duration = at + outro;
    return map;
}

EditMap::Range range(double start, double end, double outputLength, bool continues = false) {
    return {start, end, 0, outputLength, continues};
}

TEST(SpeedBadge, TextToOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {2.0, "2×"},  {1.5, "1.5×"},  {1.96, "2×"}, {1.04, "1×"},
        {1.02, "1×"}, {1.25, "1.3×"}, {16, "16×"},  {2.35, "2.4×"},
    };
    for (auto [speed, text] : cases)
        EXPECT_EQ(SpeedBadge::text(speed), QString::fromUtf8(text)) << speed;
}

TEST(SpeedBadge, ShowsWhileAFastRangePlays) {
    // 1.01× is not fast; 1.02× is, and reads 1×.
    EXPECT_FALSE(SpeedBadge::speedAt(mapOf({range(0, 10.1, 10)}), 5));
    const auto slightly = SpeedBadge::speedAt(mapOf({range(0, 10.2, 10)}), 5);
    ASSERT_TRUE(slightly);
    EXPECT_DOUBLE_EQ(slightly->speed, 1.02);
    EXPECT_EQ(SpeedBadge::text(slightly->speed), QString::fromUtf8("1×"));

    // Intro 1 s, a 2× range of 4 output seconds, outro 1 s.
    const EditMap map = mapOf({range(0, 8, 4)}, 1, 1);
    struct Case {
        double t;
        std::optional<double> opacity;
    };
    const Case cases[] = {
        {0.5, std::nullopt}, // intro
        {1.0, 0},            // fading in
        {1.1, smootherstep(0.5)},
        {3.0, 1},
        {4.9, smootherstep(0.5)}, // fading out
        {5.0, std::nullopt},      // outro
    };
    for (const Case& c : cases) {
        const auto reading = SpeedBadge::speedAt(map, c.t);
        ASSERT_EQ(reading.has_value(), c.opacity.has_value()) << c.t;
        if (!reading) continue;
        EXPECT_DOUBLE_EQ(reading->speed, 2) << c.t;
        EXPECT_NEAR(reading->opacity, *c.opacity, 1e-12) << c.t;
    }

    // A fast range of 0.3 s never reaches full opacity.
    const auto brief = SpeedBadge::speedAt(mapOf({range(0, 4, 4), range(4, 5.2, 0.3, true)}), 4.15);
    ASSERT_TRUE(brief);
    EXPECT_NEAR(brief->opacity, smootherstep(0.75) * smootherstep(0.75), 1e-12);

    EXPECT_FALSE(SpeedBadge::speedAt(EditMap{}, 0));
}

TEST(SpeedBadge, StaysAcrossAJoinOfFastRanges) {
    // 2× then 3× directly after: one continuous badge at the join.
    const EditMap joined = mapOf({range(0, 4, 2), range(4, 10, 2, true)});
    EXPECT_DOUBLE_EQ(SpeedBadge::speedAt(joined, 1.99)->opacity, 1);
    EXPECT_DOUBLE_EQ(SpeedBadge::speedAt(joined, 2.0)->opacity, 1);
    EXPECT_DOUBLE_EQ(SpeedBadge::speedAt(joined, 2.0)->speed, 3);

    // The second at normal speed: the badge fades out at the join.
    const EditMap slows = mapOf({range(0, 4, 2), range(4, 6, 2, true)});
    EXPECT_NEAR(SpeedBadge::speedAt(slows, 1.9)->opacity, smootherstep(0.5), 1e-12);
    EXPECT_FALSE(SpeedBadge::speedAt(slows, 2.0));

    // Two fast ranges with a cut between them fade out and in again.
    const EditMap cut = mapOf({range(0, 4, 2), range(10, 14, 2)});
    EXPECT_NEAR(SpeedBadge::speedAt(cut, 1.9)->opacity, smootherstep(0.5), 1e-12);
    EXPECT_NEAR(SpeedBadge::speedAt(cut, 2.0)->opacity, 0, 1e-12);
}

TEST(SpeedBadge, DrawsACapsuleWithTheSignAndTheLabel) {
    const QString label = QStringLiteral("2×");
    const int h = 54;
    const QImage badge = SpeedBadge::draw(label, h);
    test::savePicture(badge, QStringLiteral("speed-badge-54"));
    ASSERT_EQ(badge.format(), QImage::Format_ARGB32_Premultiplied);

    const double textWidth =
        QFontMetricsF(fontForFamily(std::nullopt, 0.52 * h, fontWeightBold), &pointCanvas())
            .horizontalAdvance(label);
    EXPECT_GT(textWidth, 0.3 * h);
    EXPECT_EQ(badge.width(), int(std::ceil(0.18 * h + 2 * 0.36 * h + 1.7 * 0.28 * h + textWidth)));
    EXPECT_EQ(badge.height(), h);

    // Rounded corners, the translucent dark capsule in the right padding, the white sign.
    EXPECT_EQ(qAlpha(badge.pixel(0, 0)), 0);
    const QRgb capsule = badge.pixel(badge.width() - 6, h / 2);
    EXPECT_NEAR(qAlpha(capsule), 204, 2);
    EXPECT_NEAR(qRed(capsule), 14, 2);
    const int triangle = int(0.28 * h);
    EXPECT_EQ(badge.pixel(int(0.36 * h) + triangle / 3, h / 2), qRgba(255, 255, 255, 255));
    EXPECT_NEAR(qAlpha(badge.pixel(int(0.36 * h) + triangle / 3, h / 2 - triangle)), 204, 2);

    // White letters in the text's part.
    int white = 0;
    for (int y = 0; y < h; ++y)
        for (int x = int(0.18 * h + 0.36 * h + 1.7 * 0.28 * h); x < badge.width(); ++x)
            if (qRed(badge.pixel(x, y)) > 200) ++white;
    EXPECT_GT(white, 30);

    EXPECT_TRUE(SpeedBadge::draw(label, 0).isNull());
}

TEST(SpeedBadge, CachedByLabelAndHeight) {
    const QString label = QStringLiteral("2×");
    // Two output sizes, two entries; each served from the cache the second time.
    const QImage small = SpeedBadge::image(label, 54);
    const QImage large = SpeedBadge::image(label, 108);
    EXPECT_EQ(small.height(), 54);
    EXPECT_EQ(large.height(), 108);
    EXPECT_EQ(SpeedBadge::image(label, 54).cacheKey(), small.cacheKey());
    EXPECT_EQ(SpeedBadge::image(label, 108).cacheKey(), large.cacheKey());

    // Below 12 pixels: drawn 12 high, kept under the height asked for.
    const QImage tiny = SpeedBadge::image(label, 8);
    EXPECT_EQ(tiny.height(), 12);
    EXPECT_EQ(SpeedBadge::image(label, 8).cacheKey(), tiny.cacheKey());
    EXPECT_NE(SpeedBadge::image(label, 12).cacheKey(), tiny.cacheKey());
}

TEST(SpeedBadge, CacheStartsOverPastFortyPictures) {
    const QString label = QStringLiteral("3×");
    const auto fill = [](int from, int count) {
        for (int i = 0; i < count; ++i)
            SpeedBadge::image(QStringLiteral("%1×").arg(from + i), 20);
    };
    // Bring the cache to a known state: fill it until the first picture falls out, which happens
    // when another store finds more than 40 held. Then it holds that store and this one: 2.
    QImage kept = SpeedBadge::image(label, 20);
    int next = 100;
    for (int i = 0; i < 50 && SpeedBadge::image(label, 20).cacheKey() == kept.cacheKey(); ++i)
        fill(next++, 1);
    kept = SpeedBadge::image(label, 20);
    ASSERT_EQ(SpeedBadge::image(label, 20).cacheKey(), kept.cacheKey());

    // 39 more make 41 pictures, all kept; the next store empties the cache first.
    fill(next, 39);
    next += 39;
    EXPECT_EQ(SpeedBadge::image(label, 20).cacheKey(), kept.cacheKey());
    fill(next, 1);
    EXPECT_NE(SpeedBadge::image(label, 20).cacheKey(), kept.cacheKey());
}

} // namespace
} // namespace nembor
