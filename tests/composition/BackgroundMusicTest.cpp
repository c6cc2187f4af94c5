#include "model/BackgroundMusic.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Point = BackgroundMusic::VolumePoint;

void expectPoints(const std::vector<Point>& got, const std::vector<Point>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].time, want[i].time, 1e-9) << i;
        EXPECT_NEAR(got[i].volume, want[i].volume, 1e-9) << i;
    }
}

TEST(BackgroundMusic, EnvelopeFadesAndDucks) {
    EXPECT_TRUE(BackgroundMusic::envelope({}, 0, 1).empty());
    expectPoints(BackgroundMusic::envelope({}, 10, 0.8), {{0, 0}, {1.5, 0.8}, {7.5, 0.8}, {10, 0}});
    expectPoints(BackgroundMusic::envelope({}, 2, 0.5), {{0, 0}, {1.5, 0.1}, {2, 0}});

    const std::vector<ClosedRange> one{{5, 6}};
    expectPoints(BackgroundMusic::envelope(one, 20, 1),
                 {{0, 0}, {1.5, 1}, {4.6, 1}, {4.9, 0.3}, {6, 0.3}, {6.7, 1}, {17.5, 1}, {20, 0}});

    // Speech at 0.2 s: a point at 0.1 s but none before 0; ranges outside the music are ignored.
    const std::vector<ClosedRange> early{{0.2, 1.0}, {-3, 0}, {20, 25}};
    const auto points = BackgroundMusic::envelope(early, 20, 1);
    ASSERT_GE(points.size(), 3u);
    EXPECT_NEAR(points[1].time, 0.1, 1e-9);
    EXPECT_NEAR(points[1].volume, 0.1 / 1.5 * 0.3, 1e-9);
    for (const Point& p : points)
        EXPECT_TRUE(p.time >= 0 && p.time <= 20);
    EXPECT_EQ(points.size(), 7u); // 0, 0.1, 1.0, 1.5, 1.7, 17.5, 20

    // Two ranges 0.5 s apart: the larger duck wins where the rise and the next fall overlap.
    const std::vector<ClosedRange> two{{5, 6}, {6.5, 7}};
    std::vector<Point> between;
    for (const Point& p : BackgroundMusic::envelope(two, 20, 1))
        if (p.time >= 6 && p.time <= 7.7) between.push_back(p);
    expectPoints(between, {{6, 0.3}, {6.1, 0.4}, {6.4, 0.3}, {6.7, 0.3}, {7, 0.3}, {7.7, 1}});
}

TEST(BackgroundMusic, JsonNeedsAllFourKeys) {
    const BackgroundMusic m{QStringLiteral("music-1a2b3c4d.m4a"), QStringLiteral("Calm"), 0.4, true};
    EXPECT_EQ(decodeJsonBytes<BackgroundMusic>(encodePackageJson(m)), m);
    for (const char* key : {"file", "title", "volume", "ducks"}) {
        QJsonObject o = encodeJson(m).toObject();
        o.remove(QLatin1String(key));
        EXPECT_FALSE(decodeJson<BackgroundMusic>(o)) << key;
    }
}

} // namespace
} // namespace nembor
