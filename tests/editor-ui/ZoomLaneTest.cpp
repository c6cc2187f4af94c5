// The zoom lane's rules without widgets: the zooms shown while a bar is dragged, a bar's geometry
// and hit parts, and what a pointer gesture on a bar means.

#include "editor-ui/ZoomLane.h"
#include "window-kit/TimeScale.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace nembor::test {

namespace {

const QUuid first = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-000000000001}"));
const QUuid second = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-000000000002}"));

// Two zooms in a 10 s recording: 1–3 s and 5–7 s.
std::vector<ZoomEdit> twoZooms() {
    return {ZoomEdit{first, 1, 3, std::nullopt, std::nullopt},
            ZoomEdit{second, 5, 7, std::nullopt, std::nullopt}};
}

} // namespace

TEST(ZoomLane, DraggedZoomsStopAtTheirNeighboursAndTheirShortestLength) {
    using Edge = ZoomEdits::Edge;
    struct Case {
        const char* what;
        ZoomDrag drag;
        QUuid id;
        double start, end;
    };
    const auto resize = [](QUuid id, Edge edge, double t) {
        return ZoomDrag{id, ZoomDrag::Kind::resize, 0, edge, t};
    };
    const auto move = [](QUuid id, double by) {
        return ZoomDrag{id, ZoomDrag::Kind::move, by, Edge::end, 0};
    };
    const Case cases[] = {
        {"end dragged left stops at start + 0.6", resize(first, Edge::end, 1.1), first, 1, 1.6},
        {"start dragged right stops at end - 0.6", resize(first, Edge::start, 2.9), first, 2.4, 3},
        {"end dragged into the next zoom stops at its start", resize(first, Edge::end, 6), first, 1, 5},
        {"start dragged into the previous zoom stops at its end", resize(second, Edge::start, 2), second, 3,
         7},
        {"first start stops at 0", resize(first, Edge::start, -4), first, 0, 3},
        {"last end stops at the duration", resize(second, Edge::end, 14), second, 5, 10},
        {"a move keeps the length", move(first, 0.5), first, 1.5, 3.5},
        {"a move into a neighbour stops against it", move(first, 3), first, 3, 5},
        {"a move before the start stops at 0", move(first, -3), first, 0, 2},
        {"a move past the end stops at the duration", move(second, 9), second, 8, 10},
    };
    for (const Case& c : cases) {
        const auto shown = displayedZooms(twoZooms(), c.drag, 10);
        const auto zoom =
            std::find_if(shown.begin(), shown.end(), [&](const ZoomEdit& z) { return z.id == c.id; });
        ASSERT_NE(zoom, shown.end()) << c.what;
        EXPECT_NEAR(zoom->start, c.start, 1e-9) << c.what;
        EXPECT_NEAR(zoom->end, c.end, 1e-9) << c.what;
    }
    EXPECT_EQ(displayedZooms(twoZooms(), std::nullopt, 10), twoZooms());
}

TEST(ZoomLane, BarGeometryShowsRampsDepthAndHandles) {
    TimeScale scale;
    scale.setDuration(100);
    scale.setWidth(1000); // 10 points a second
    struct Case {
        double start, end, transition;
        bool focus;
        double width, ramp, handle;
        bool depth, scope;
    };
    const Case cases[] = {
        // A long zoom: fades of one transition, full handles, depth and scope.
        {10, 20, 1.4, true, 100, 0.14, 7, true, true},
        // Shorter than two transitions: full colour only at its middle.
        {10, 12, 1.4, false, 20, 0.5, 5, false, false},
        // Wide enough for the depth, not for the scope.
        {10, 14, 0.6, true, 40, 0.15, 7, true, false},
        // A sliver is 2 points wide, its fade at least 1 point.
        {10, 10.01, 2.2, false, 2, 0.5, 0.5, false, false},
    };
    for (const Case& c : cases) {
        ZoomEdit zoom{first, c.start, c.end, std::nullopt, std::nullopt};
        if (c.focus) zoom.focus = FocusPoint{0.5, 0.5};
        const ZoomBarGeometry bar = zoomBarGeometry(zoom, c.transition, scale, 34);
        EXPECT_DOUBLE_EQ(bar.box.left(), c.start * 10) << c.start << "–" << c.end;
        EXPECT_DOUBLE_EQ(bar.box.top(), 34);
        EXPECT_DOUBLE_EQ(bar.box.height(), 20);
        EXPECT_NEAR(bar.box.width(), c.width, 1e-9) << c.start << "–" << c.end;
        EXPECT_NEAR(bar.ramp, c.ramp, 1e-9) << c.start << "–" << c.end;
        EXPECT_NEAR(bar.startHandle.width(), c.handle, 1e-9);
        EXPECT_NEAR(bar.endHandle.right(), bar.box.right(), 1e-9);
        EXPECT_EQ(bar.showsDepth, c.depth) << c.start << "–" << c.end;
        EXPECT_EQ(bar.showsScope, c.scope) << c.start << "–" << c.end;
    }
    EXPECT_DOUBLE_EQ(zoomTransition(0), 2.2);
    EXPECT_DOUBLE_EQ(zoomTransition(-1), 2.2);
    EXPECT_DOUBLE_EQ(zoomTransition(0.5), 1.4);
    EXPECT_DOUBLE_EQ(zoomTransition(3), 0.6);
    EXPECT_EQ(zoomDepthText(1.8), QStringLiteral("1.8x"));
}

TEST(ZoomLane, HitPartsAndGestureMeaning) {
    TimeScale scale;
    scale.setDuration(10);
    scale.setWidth(1000); // 100 points a second: bars at 100–300 and 500–700
    const auto hit = [&](double x, double y) { return zoomBarAt(twoZooms(), 1, scale, 34, QPointF(x, y)); };
    EXPECT_EQ(hit(102, 40)->part, ZoomBarPart::startHandle);
    EXPECT_EQ(hit(298, 40)->part, ZoomBarPart::endHandle);
    EXPECT_EQ(hit(200, 40)->part, ZoomBarPart::body);
    EXPECT_EQ(hit(600, 40)->id, second);
    EXPECT_FALSE(hit(400, 40));
    EXPECT_FALSE(hit(200, 20)) << "above the lane";

    using Action = ZoomGestureStep::Action;
    struct Case {
        const char* what;
        ZoomBarPart part;
        QPointF now;
        bool released, started;
        Action action;
    };
    const QPointF press(200, 40);
    const Case cases[] = {
        {"body under 3 points: nothing yet", ZoomBarPart::body, {202.5, 48}, false, false, Action::none},
        {"body from 3 points across: a move", ZoomBarPart::body, {203, 40}, false, false, Action::move},
        {"body released under 3 points: a click", ZoomBarPart::body, {202, 40}, true, false, Action::tap},
        {"body brought back under 3 points: a click", ZoomBarPart::body, {199, 40}, true, true, Action::tap},
        {"body released far: the move ends", ZoomBarPart::body, {150, 40}, true, true, Action::move},
        {"handle from 1 point: a resize", ZoomBarPart::endHandle, {200, 41}, false, false, Action::resize},
        {"handle under 1 point: nothing", ZoomBarPart::startHandle, {200.5, 40}, false, false, Action::none},
        {"handle back at the press: the resize ends",
         ZoomBarPart::endHandle,
         {200, 40},
         true,
         true,
         Action::resize},
        {"handle released unmoved: a click", ZoomBarPart::endHandle, {200, 40}, true, false, Action::tap},
    };
    for (const Case& c : cases) {
        const ZoomGestureStep step = classifyZoomGesture(c.part, press, c.now, c.released, c.started);
        EXPECT_EQ(step.action, c.action) << c.what;
        EXPECT_EQ(step.ended, c.released) << c.what;
    }
}

} // namespace nembor::test
