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
        {"whole frame: margin 4.5 % of the shorter side",
         1920,
         1080,
         {0.25, CameraShape::circle, {}},
         {H::trailing, V::bottom},
         {1920 - 270 - 48.6, 48.6, 270, 270}},
        {"size below 0.08 counts as 0.08",
         1920,
         1080,
         {0.05, CameraShape::square, {}},
         {H::leading, V::top},
         {48.6, 1080 - 48.6 - 86.4, 86.4, 86.4}},
        {"size above 0.6 counts as 0.6",
         1920,
         1080,
         {0.9, CameraShape::circle, {}},
         {H::center, V::middle},
         {960 - 324, 540 - 324, 648, 648}},
        {"wide is 16:9",
         1920,
         1080,
         {0.25, CameraShape::wide, {}},
         {H::leading, V::bottom},
         {48.6, 48.6, 480, 270}},
        // Safe area of a tall frame: (59.4, 422.4, 901.8, 1276.8); margin at most 0.025 × 1080.
        {"tall, bottom: above the lower 22 %",
         1080,
         1920,
         {0.26, CameraShape::circle, {}},
         {H::trailing, V::bottom},
         {59.4 + 901.8 - 27 - 280.8, 422.4 + 27, 280.8, 280.8}},
        {"tall, top: below the upper 11.5 %",
         1080,
         1920,
         {0.26, CameraShape::circle, {}},
         {H::leading, V::top},
         {59.4 + 27, 422.4 + 1276.8 - 27 - 280.8, 280.8, 280.8}},
        {"tall, wide: at most 90 % of the safe area's width",
         1080,
         1920,
         {0.6, CameraShape::wide, {}},
         {H::center, V::bottom},
         {59.4 + 45.09, 422.4 + 27, 811.62, 811.62 * 9 / 16}},
        // Safe area of a square frame: inset by 54.
        {"square",
         1080,
         1080,
         {0.26, CameraShape::square, {}},
         {H::leading, V::top},
         {54 + 27, 54 + 972 - 27 - 280.8, 280.8, 280.8}},
        {"square, middle",
         1080,
         1080,
         {0.26, CameraShape::circle, {}},
         {H::center, V::middle},
         {540 - 140.4, 540 - 140.4, 280.8, 280.8}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(
            rectNear(CameraPlacement::bubbleRect(c.bubble, c.place, c.width, c.height), c.expected, 1e-9))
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
    for (const Case& c : cases)
        EXPECT_EQ(CameraPlacement::alternatives(c.home), c.expected);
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

// Pointer positions at 120 samples per second over a duration, from a function of time.
struct PointerPath {
    std::vector<double> xs, ys;
};
template <class Where> PointerPath pointerPath(double duration, Where where) {
    PointerPath path;
    for (int i = 0; i <= int(std::ceil(duration * 120)); ++i) {
        const QPointF p = where(i / 120.0);
        path.xs.push_back(p.x());
        path.ys.push_back(p.y());
    }
    return path;
}

// Near each corner of a 1920 × 1080 frame, inside the bubble's zone there, or in the middle.
const QPointF inBottomRight(0.9, 0.9);
const QPointF inBottomLeft(0.1, 0.9);
const QPointF inMiddle(0.5, 0.5);

struct Automatic : ::testing::Test {
    const CameraPlacement::Bubble bubble{0.25, CameraShape::circle, {H::trailing, V::bottom}};
    const ScreenLayout layout = CameraTrack::screenLayout(1920, 1080, 1920, 1080, 0);

    CameraPlacement place(const PointerPath& path, double duration, bool showCursor = true,
                          const CameraTrack& camera = {}, double baseScale = 1) const {
        return CameraPlacement::automatic(bubble, showCursor, camera, path.xs, path.ys, layout, 1920, 1080,
                                          duration, baseScale);
    }

    static void expectMoves(const CameraPlacement& placement, std::vector<CameraPlacement::Move> expected) {
        ASSERT_EQ(placement.moves.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(placement.moves[i].time, expected[i].time, 1e-9) << i;
            EXPECT_EQ(placement.moves[i].place, expected[i].place) << i;
        }
    }
};

TEST_F(Automatic, NothingInTheWayKeepsHome) {
    const auto resting = pointerPath(5, [](double) { return inBottomRight; });
    expectMoves(place(resting, 5, false), {{0, bubble.home}});
    expectMoves(place(pointerPath(5, [](double) { return inMiddle; }), 5), {{0, bubble.home}});
    expectMoves(place({}, 5), {{0, bubble.home}});
}

TEST_F(Automatic, PointerAtHomeFromTheStartStartsElsewhere) {
    // At home for 0.3 s, then in the middle: the bubble starts bottom-left (the first move), and
    // returns home at the first step 1.5 s after that move from which home stays free for 1.5 s.
    const auto path = pointerPath(5, [](double t) { return t < 0.3 ? inBottomRight : inMiddle; });
    expectMoves(place(path, 5), {{0, {H::leading, V::bottom}}, {1.5, bubble.home}});

    // At home until 2 s: the return waits until home is free.
    const auto longer = pointerPath(5, [](double t) { return t < 2 - 1e-9 ? inBottomRight : inMiddle; });
    expectMoves(place(longer, 5), {{0, {H::leading, V::bottom}}, {2.0, bubble.home}});

    // Home blocked to the end: the bubble never comes back.
    const auto always = pointerPath(5, [](double) { return inBottomRight; });
    expectMoves(place(always, 5), {{0, {H::leading, V::bottom}}});
}

TEST_F(Automatic, TroubleAheadWaitsForThePointerWithinTheHold) {
    // Moved away at 0; the pointer comes to the new place at 1.2 s, seen 0.8 s ahead: the bubble
    // holds (less than 1.5 s since its move) until the pointer arrives, then moves at once.
    const auto path = pointerPath(4, [](double t) {
        if (t < 0.3) return inBottomRight;
        return t < 1.2 - 1e-9 ? inMiddle : inBottomLeft;
    });
    expectMoves(place(path, 4), {{0, {H::leading, V::bottom}}, {1.2, bubble.home}});
}

TEST_F(Automatic, ZoomFocusIsAvoidedAheadOfTime) {
    // A zoom toward the bottom-right corner from 2 s to 6 s.
    ZoomSegment zoom;
    zoom.zoomInStart = 2;
    zoom.zoomInEnd = 3;
    zoom.zoomOutStart = 5;
    zoom.zoomOutEnd = 6;
    zoom.scale = 2;
    zoom.focus = {0.95, 0.95};
    const CameraTrack camera{{zoom}, ZoomEffect::none, 0, std::nullopt};

    const CameraPlacement placement = place({}, 10, false, camera);
    ASSERT_GE(placement.moves.size(), 3u);
    EXPECT_EQ(placement.moves[1].place, (CameraPlacement::Place{H::leading, V::bottom}));
    EXPECT_LT(placement.moves[1].time, 2.0); // gone before the zoom starts
    EXPECT_EQ(placement.moves[2].place, bubble.home);
    EXPECT_GE(placement.moves[2].time, 5.0);

    // Zooming no deeper than the reframing already enlarges: nothing blocks.
    expectMoves(place({}, 10, false, camera, 2), {{0, bubble.home}});
}

} // namespace
} // namespace nembor
