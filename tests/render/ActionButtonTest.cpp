#include "render/ActionButton.h"

#include "support/TestPaths.h"

#include <QPainter>

#include <algorithm>

#include <gtest/gtest.h>

namespace nembor {
namespace {

const RGBA red = RGBA::fromHex(QStringLiteral("#FF3B30"));

TEST(ActionButton, PillHeightFollowsTheShorterSide) {
    EXPECT_EQ(ActionButton::pillHeight(1920, 1080), 81);
    EXPECT_EQ(ActionButton::pillHeight(1080, 1920), 81);
    EXPECT_EQ(ActionButton::pillHeight(160, 120), 12);
    const auto drawn = ActionButton::render(QStringLiteral("Subscribe"), red, std::nullopt, 1920, 1080);
    ASSERT_TRUE(drawn);
    const double m = std::ceil(81 * 0.7);
    EXPECT_EQ(drawn->pill.topLeft(), QPointF(m, m));
    EXPECT_EQ(drawn->pill.height(), 81);
    EXPECT_EQ(drawn->image.size(), QSize(int(2 * m + drawn->pill.width()), int(81 + 2 * m)));
    test::savePicture(drawn->image, QStringLiteral("button-subscribe"));
}

TEST(ActionButton, ShortWordsKeepAMinimumWidthAndLongOnesAreTruncated) {
    const auto shortWord = ActionButton::render(QStringLiteral("Go"), red, std::nullopt, 1920, 1080);
    ASSERT_TRUE(shortWord);
    EXPECT_EQ(shortWord->pill.width(), std::ceil(2.6 * 81));

    const QString words =
        QStringLiteral("Subscribe to the channel for many more long videos about everything");
    const auto longWords = ActionButton::render(words, red, std::nullopt, 640, 360);
    ASSERT_TRUE(longWords);
    const double P = 27;
    EXPECT_LE(longWords->pill.width(), std::ceil(640 * 0.8) + 1);
    EXPECT_GT(longWords->pill.width(), 640 * 0.8 - 1.24 * P - 40);
    test::savePicture(longWords->image, QStringLiteral("button-truncated"));
}

TEST(ActionButton, LineBreaksBecomeSpaces) {
    const auto broken = ActionButton::render(QStringLiteral("Learn\nMore"), red, std::nullopt, 1280, 720);
    const auto spaced = ActionButton::render(QStringLiteral("Learn More"), red, std::nullopt, 1280, 720);
    ASSERT_TRUE(broken && spaced);
    EXPECT_EQ(broken->image, spaced->image);
}

TEST(ActionButton, TextColourByPillLuma) {
    struct Case {
        RGBA pill;
        bool darkText;
    };
    for (const Case& c : {Case{{1, 1, 1, 1}, true}, Case{red, false}}) {
        const auto drawn = ActionButton::render(QStringLiteral("HHHH"), c.pill, std::nullopt, 1280, 720);
        ASSERT_TRUE(drawn);
        // Along the pill's middle row the text is the darkest (or lightest) colour.
        const int row = int(drawn->image.height() - drawn->pill.center().y());
        int darkest = 255, lightest = 0;
        for (int x = int(drawn->pill.left()); x < int(drawn->pill.right()); ++x) {
            const QColor color = drawn->image.pixelColor(x, row);
            darkest = std::min(darkest, color.blue());
            lightest = std::max(lightest, color.blue());
        }
        if (c.darkText)
            EXPECT_LT(darkest, 40);
        else
            EXPECT_GT(lightest, 240);
    }
}

TEST(ActionButton, SceneOnAThreeAndAHalfSecondCard) {
    const double L = 3.5;
    EXPECT_EQ(ActionButton::motion(0.9, L).pillOpacity, 0);
    const auto popping = ActionButton::motion(1.0, L);
    EXPECT_NEAR(popping.pillOpacity, 2.5 * (0.1 / 0.45), 1e-9);
    EXPECT_NEAR(popping.pillOpacity, 0.56, 0.01);
    EXPECT_LT(popping.pillScale, 1);
    EXPECT_GT(ActionButton::motion(1.2, L).pillScale, 1); // overshoot
    EXPECT_NEAR(ActionButton::motion(2.0, L).pillScale, 1, 1e-12);

    EXPECT_EQ(ActionButton::motion(1.3, L).pointerOpacity, 0);
    EXPECT_GT(ActionButton::motion(1.4, L).pointerOpacity, 0);
    EXPECT_EQ(ActionButton::motion(2.0, L).pointerTravel, 1);
    EXPECT_EQ(ActionButton::motion(2.03, L).pressDepth, 0);
    EXPECT_GT(ActionButton::motion(2.06, L).pressDepth, 0);
    EXPECT_EQ(ActionButton::motion(2.1, L).pressDepth, 1);
    EXPECT_EQ(*ActionButton::motion(2.1, L).ringProgress, 0);
    EXPECT_NEAR(*ActionButton::motion(2.3, L).ringProgress, 0.2 / 0.45, 1e-9);
    EXPECT_FALSE(ActionButton::motion(2.56, L).ringProgress);
    EXPECT_FALSE(ActionButton::motion(2.09, L).ringProgress);
    EXPECT_EQ(ActionButton::motion(2.35, L).pressDepth, 0);
    EXPECT_GT(ActionButton::motion(3.3, L).pointerOpacity, 0);
    EXPECT_EQ(ActionButton::motion(3.4, L).pointerOpacity, 0);

    // A 7 s card plays at the same speed; a 1.75 s card twice as fast.
    EXPECT_EQ(ActionButton::motion(2.3, 7).ringProgress, ActionButton::motion(2.3, L).ringProgress);
    EXPECT_GT(ActionButton::motion(1.65, 1.75).pointerOpacity, 0);
    EXPECT_EQ(ActionButton::motion(1.7, 1.75).pointerOpacity, 0);
    EXPECT_EQ(ActionButton::motion(1.05, 1.75).pressDepth, 1);
    // Very short cards run at 35 x.
    EXPECT_NEAR(ActionButton::motion(0.06, 0.1).pressDepth, 1, 1e-9);
}

TEST(ActionButton, CacheIsBoundedAndIgnoresFractionsOfAPixel) {
    ActionButton::cache().clear();
    ASSERT_TRUE(ActionButton::drawn(QStringLiteral("Go"), red, std::nullopt, 320.9, 180.4));
    ASSERT_TRUE(ActionButton::drawn(QStringLiteral("Go"), red, std::nullopt, 320, 180));
    EXPECT_EQ(ActionButton::cache().count(), 1u);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(ActionButton::drawn(QString::number(i), red, std::nullopt, 320, 180));
    EXPECT_EQ(ActionButton::cache().count(), 41u);
    ASSERT_TRUE(ActionButton::drawn(QStringLiteral("42nd"), red, std::nullopt, 320, 180));
    EXPECT_EQ(ActionButton::cache().count(), 1u);
}

TEST(ActionButton, CompositePlacesPillRingAndPointer) {
    const auto drawn = ActionButton::drawn(QStringLiteral("Subscribe"), red, std::nullopt, 640, 360);
    ASSERT_TRUE(drawn);
    QImage frame(640, 360, QImage::Format_ARGB32_Premultiplied);
    frame.fill(QColor(30, 60, 90));

    const QImage before = ActionButton::composite(*drawn, frame, 320, 100, 0.5, 3.5, 640, 360);
    EXPECT_EQ(before, frame);

    // At 2.2 s: the pill is in place, the ring spreads, the built-in arrow's tip rests on the pill's
    // centre, its dark body just below and to the right of it.
    const QImage pressed = ActionButton::composite(*drawn, frame, 320, 100, 2.2, 3.5, 640, 360);
    int darkest = 255;
    for (int y = 260; y < 276; ++y)
        for (int x = 320; x < 332; ++x)
            darkest = std::min(darkest, pressed.pixelColor(x, y).red());
    EXPECT_LT(darkest, 60);
    const QColor pillEdge = pressed.pixelColor(int(320 - drawn->pill.width() / 2 + 30), 360 - 100);
    EXPECT_GT(pillEdge.red(), 150);
    test::savePicture(pressed, QStringLiteral("button-pressed"));
}

} // namespace
} // namespace nembor
