#include "render/CameraPlacement.h"

#include "RectExpect.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using H = TextHorizontal;
using V = TextVertical;
using Place = CameraPlacement::Place;
using test::rectNear;

TEST(CameraPlacement, BubbleRectKeepsInsideTheSafeArea) {
    struct Case {
        const char* what;
        double width, height;
        CameraPlacement::Bubble bubble;
        Place place;
        QRectF expected;
    };
    const Case cases[] = {
        {"whole frame: margin 4.5 % of the shorter side", 1920, 1080, {0.25, CameraShape::circle, {}},
         {H::trailing, V::bottom}, {1920 - 270 - 48.6, 48.6, 270, 270}},
        {"size below 0.08 counts as 0.08", 1920, 1080, {0.05, CameraShape::square, {}}, {H::leading, V::top},
         {48.6, 1080 - 48.6 - 86.4, 86.4, 86.4}},
        {"size above 0.6 counts as 0.6", 1920, 1080, {0.9, CameraShape::circle, {}}, {H::center, V::middle},
         {960 - 324, 540 - 324, 648, 648}},
        {"wide is 16:9", 1920, 1080, {0.25, CameraShape::wide, {}}, {H::leading, V::bottom}, {48.6, 48.6, 480, 270}},
        // Safe area of a tall frame: (59.4, 422.4, 901.8, 1276.8); margin at most 0.025 × 1080.
        {"tall, bottom: above the lower 22 %", 1080, 1920, {0.26, CameraShape::circle, {}}, {H::trailing, V::bottom},
         {59.4 + 901.8 - 27 - 280.8, 422.4 + 27, 280.8, 280.8}},
        {"tall, top: below the upper 11.5 %", 1080, 1920, {0.26, CameraShape::circle, {}}, {H::leading, V::top},
         {59.4 + 27, 422.4 + 1276.8 - 27 - 280.8, 280.8, 280.8}},
        {"tall, wide: at most 90 % of the safe area's width", 1080, 1920, {0.6, CameraShape::wide, {}},
         {H::center, V::bottom}, {59.4 + 45.09, 422.4 + 27, 811.62, 811.62 * 9 / 16}},
        // Safe area of a square frame: inset by 54.
        {"square", 1080, 1080, {0.26, CameraShape::square, {}}, {H::leading, V::top},
         {54 + 27, 54 + 972 - 27 - 280.8, 280.8, 280.8}},
        {"square, middle", 1080, 1080, {0.26, CameraShape::circle, {}}, {H::center, V::middle},
         {540 - 140.4, 540 - 140.4, 280.8, 280.8}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(rectNear(CameraPlacement::bubbleRect(c.bubble, c.place, c.width, c.height), c.expected, 1e-9))
            << c.what;
}

TEST(CameraPlacement, AlternativesNearestCornerFirstSidewaysBeforeAcross) {
    struct Case {
        Place home;
        std::vector<Place> expected;
    };
    const Case cases[] = {
        {{H::trailing, V::bottom}, {{H::leading, V::bottom}, {H::trailing, V::top}, {H::leading, V::top}}},
        {{H::center, V::bottom},
         {{H::leading, V::bottom}, {H::trailing, V::bottom}, {H::leading, V::top}, {H::trailing, V::top}}},
        {{H::leading, V::top}, {{H::trailing, V::top}, {H::leading, V::bottom}, {H::trailing, V::bottom}}},
        {{H::center, V::middle},
         {{H::leading, V::top}, {H::trailing, V::top}, {H::leading, V::bottom}, {H::trailing, V::bottom}}},
    };
    for (const Case& c : cases) EXPECT_EQ(CameraPlacement::alternatives(c.home), c.expected);
}

TEST(CameraPlacement, BubbleGlidesHalfASecondAndContinuesFromWhereItIs) {
    const CameraPlacement::Bubble bubble{0.25, CameraShape::circle, {H::trailing, V::bottom}};
    const double w = 1920, h = 1080;
    const QRectF home = CameraPlacement::bubbleRect(bubble, bubble.home, w, h);
    const QRectF topLeft = CameraPlacement::bubbleRect(bubble, {H::leading, V::top}, w, h);
    const QRectF topRight = CameraPlacement::bubbleRect(bubble, {H::trailing, V::top}, w, h);
    const auto half = [](const QRectF& a, const QRectF& b) {
        return QRectF((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.width() + b.width()) / 2,
                      (a.height() + b.height()) / 2);
    };

    EXPECT_TRUE(rectNear(CameraPlacement{}.bubbleRectAt(bubble, 3, w, h), home));

    const CameraPlacement one{{{0, bubble.home}, {2, {H::leading, V::top}}}};
    EXPECT_TRUE(rectNear(one.bubbleRectAt(bubble, 1.99, w, h), home));
    EXPECT_TRUE(rectNear(one.bubbleRectAt(bubble, 2.25, w, h), half(home, topLeft)));
    EXPECT_TRUE(rectNear(one.bubbleRectAt(bubble, 2.5, w, h), topLeft));
    EXPECT_TRUE(rectNear(one.bubbleRectAt(bubble, 40, w, h), topLeft));

    // The first move's place is where the bubble starts, whatever the style's place.
    const CameraPlacement startsElsewhere{{{0, {H::leading, V::top}}}};
    EXPECT_TRUE(rectNear(startsElsewhere.bubbleRectAt(bubble, 0, w, h), topLeft));

    // A second move 0.1 s into the first turns from where the bubble then is, without a jump.
    const CameraPlacement two{{{0, bubble.home}, {2, {H::leading, V::top}}, {2.1, {H::trailing, V::top}}}};
    const QRectF turning = one.bubbleRectAt(bubble, 2.1, w, h);
    EXPECT_TRUE(rectNear(two.bubbleRectAt(bubble, 2.1, w, h), turning));
    EXPECT_TRUE(rectNear(two.bubbleRectAt(bubble, 2.1 - 1e-9, w, h), turning, 1e-3));
    EXPECT_TRUE(rectNear(two.bubbleRectAt(bubble, 2.35, w, h), half(turning, topRight)));
    EXPECT_TRUE(rectNear(two.bubbleRectAt(bubble, 2.6, w, h), topRight));
}

TEST(CameraPlacement, PlacesHashByValue) {
    const Place a{H::leading, V::top};
    EXPECT_EQ(qHash(a), qHash(Place{H::leading, V::top}));
    EXPECT_NE(qHash(a), qHash(Place{H::leading, V::bottom}));
}

} // namespace
} // namespace nembor
