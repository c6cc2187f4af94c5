// The guide canvas's layout, mappings, arrow shape and hit tests, and the gesture machine, as
// tables of cases with no widget.

#include "guide-editor-ui/CanvasGesture.h"
#include "guide-editor-ui/CanvasLayout.h"
#include "guide-editor-ui/GuideEditorRules.h"
#include "guide-editor-ui/StepRowText.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Tool = GuideEditorModel::Tool;

GuideStep pictureStep(int width, int height, std::optional<GuideRect> crop = std::nullopt) {
    GuideStep step;
    step.id = QUuid::createUuid();
    step.image = QStringLiteral("a.png");
    step.pixelWidth = width;
    step.pixelHeight = height;
    step.crop = crop;
    return step;
}

GuideAnnotation mark(GuideAnnotation::Kind kind, GuidePoint start, GuidePoint end) {
    return {QUuid::createUuid(), kind, start, end};
}

TEST(CanvasLayout, FitsTheShownRegionWithAMargin) {
    struct Case {
        int width, height;
        std::optional<GuideRect> crop;
        bool cropTool;
        QSizeF canvas;
        double scale;
        QRectF frame;
    };
    const Case cases[] = {
        {1000, 500, {}, false, {1040, 540}, 1, {20, 20, 1000, 500}},
        {1000, 500, {}, false, {540, 540}, 0.5, {20, 145, 500, 250}},
        // The right half of the picture only, at the scale that fits it.
        {1000, 500, GuideRect{0.5, 0, 0.5, 1}, false, {540, 540}, 1, {20, 20, 500, 500}},
        // The crop tool shows the whole picture again.
        {1000, 500, GuideRect{0.5, 0, 0.5, 1}, true, {540, 540}, 0.5, {20, 145, 500, 250}},
        // A side of 0 pixels counts as 1.
        {0, 0, {}, false, {140, 140}, 100, {20, 20, 100, 100}},
    };
    for (const Case& c : cases) {
        const auto layout = CanvasLayout::fit(pictureStep(c.width, c.height, c.crop), c.cropTool, c.canvas);
        EXPECT_DOUBLE_EQ(layout.scale, c.scale) << c.width << "x" << c.height;
        EXPECT_EQ(layout.frame, c.frame) << c.width << "x" << c.height;
    }
}

TEST(CanvasLayout, MapsFractionsThroughTheWholePicture) {
    const auto layout =
        CanvasLayout::fit(pictureStep(1000, 500, GuideRect{0.5, 0, 0.5, 1}), false, {540, 540});
    // The crop's left edge, fraction 0.5, lies on the frame's left edge.
    EXPECT_EQ(layout.viewPoint({0.5, 0}), QPointF(20, 20));
    EXPECT_EQ(layout.pictureRect(), QRectF(-480, 20, 1000, 500));
    const GuidePoint back = layout.fraction(QPointF(270, 270));
    EXPECT_DOUBLE_EQ(back.x, 0.75);
    EXPECT_DOUBLE_EQ(back.y, 0.5);
    // Not clamped.
    EXPECT_LT(layout.fraction(QPointF(0, 0)).x, 0.5);
}

TEST(CanvasLayout, ArrowHeadsFollowTheLineUnit) {
    struct Case {
        int width, height;
        QSizeF canvas;
        double length;
        std::optional<double> head;
    };
    const Case cases[] = {
        {1000, 500, {1040, 540}, 20, 12},     // 60 % of a short arrow
        {1000, 500, {1040, 540}, 100, 16},    // 16 picture pixels at scale 1
        {4000, 2000, {1040, 540}, 100, 8.75}, // scale 0.25, u = 1.25
        {1000, 500, {1040, 540}, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto layout = CanvasLayout::fit(pictureStep(c.width, c.height), false, c.canvas);
        const auto shape = arrowShape({100, 100}, {100 + c.length, 100}, layout.lineUnit(), layout.scale);
        ASSERT_EQ(shape.has_value(), c.head.has_value()) << c.length;
        if (shape) {
            EXPECT_NEAR(shape->headLength, *c.head, 1e-9) << c.width << " " << c.length;
        }
    }
}

TEST(CanvasLayout, HitsTheLastMarkAndArrowsWithinTheirReach) {
    // At scale 1 a 1000 × 500 picture has u = 2: an arrow is hit within 8 points; on a 4000 × 2000
    // picture at scale 1, u = 5 and it is hit within 15 points.
    for (const auto& [width, reach] : {std::pair{1000, 8.0}, std::pair{4000, 15.0}}) {
        const auto layout =
            CanvasLayout::fit(pictureStep(width, width / 2), false, {width + 40.0, width / 2 + 40.0});
        const auto arrow = mark(GuideAnnotation::Kind::arrow, {0.1, 0.5}, {0.2, 0.5});
        const QPointF middle = layout.viewPoint({0.15, 0.5});
        EXPECT_TRUE(hitAnnotation({arrow}, layout, middle + QPointF(0, reach - 0.5)));
        EXPECT_FALSE(hitAnnotation({arrow}, layout, middle + QPointF(0, reach + 0.5)));
    }
    const auto layout = CanvasLayout::fit(pictureStep(1000, 500), false, {1040, 540});
    const auto arrow = mark(GuideAnnotation::Kind::arrow, {0.1, 0.1}, {0.5, 0.5});
    const auto frame = mark(GuideAnnotation::Kind::highlight, {0.2, 0.2}, {0.4, 0.4});
    // Later in the list wins, whatever is drawn on top.
    EXPECT_EQ(hitAnnotation({arrow, frame}, layout, layout.viewPoint({0.3, 0.3}))->id, frame.id);
    EXPECT_EQ(hitAnnotation({frame, arrow}, layout, layout.viewPoint({0.3, 0.3}))->id, arrow.id);
}

// Runs a press at `from`, a move to `to` and the release, and gives the outcome of each.
struct DragRun {
    CanvasOutcome press, move, release;
};
DragRun drag(CanvasContext context, QPointF from, QPointF to) {
    DragRun run;
    run.press = advanceGesture(context, {}, {CanvasEvent::Kind::move, from, from});
    if (run.press.selection) context.selectedAnnotation = *run.press.selection;
    run.move = advanceGesture(context, run.press.gesture, {CanvasEvent::Kind::move, to, from});
    run.release = advanceGesture(context, run.move.gesture, {CanvasEvent::Kind::release, to, from});
    return run;
}

TEST(CanvasGesture, DrawingKeepsOnlyMarksLargeEnough) {
    struct Case {
        Tool tool;
        int width; // picture of width × width/2, in a canvas where it is shown at `scale`
        double scale;
        QPointF travel; // view points
        bool kept;
    };
    const Case cases[] = {
        {Tool::highlight, 1000, 1, {100, 3}, false}, // too low
        {Tool::highlight, 1000, 1, {4, 4}, true},    {Tool::redact, 1000, 1, {40, 30}, true},
        {Tool::arrow, 1000, 0.5, {5, 0}, true}, // 10 pixels
        {Tool::arrow, 4000, 4, {2, 0}, false},  // under 3 points, however large in pixels
        {Tool::arrow, 1000, 1, {0, 0}, false},  // a click creates nothing
    };
    for (const Case& c : cases) {
        CanvasContext context;
        context.step = pictureStep(c.width, c.width / 2);
        context.tool = c.tool;
        const double shown = c.width * c.scale;
        context.layout = CanvasLayout::fit(context.step, false, {shown + 40, shown / 2 + 40});
        const QPointF from = context.layout.frame.center();
        const DragRun run = drag(context, from, from + c.travel);
        EXPECT_EQ(run.move.gesture.drag->kind, CanvasDrag::Kind::drawing);
        EXPECT_EQ(run.release.commit.kind == CanvasCommit::Kind::add, c.kept)
            << int(c.tool) << " " << c.travel.x() << "," << c.travel.y();
        EXPECT_FALSE(run.release.gesture.drag);
    }
}

TEST(CanvasGesture, SelectMovesResizesAndStopsAtTheEdges) {
    CanvasContext context;
    context.step = pictureStep(1000, 500);
    const auto frame = mark(GuideAnnotation::Kind::highlight, {0.1, 0.2}, {0.3, 0.4});
    context.step.annotations = {frame};
    context.layout = CanvasLayout::fit(context.step, false, {1040, 540});
    const auto at = [&](double x, double y) { return context.layout.viewPoint({x, y}); };

    // A click selects without a commit; a click on empty space clears the selection.
    DragRun click = drag(context, at(0.2, 0.3), at(0.2, 0.3));
    EXPECT_EQ(click.press.selection, std::optional<std::optional<QUuid>>(frame.id));
    EXPECT_EQ(click.release.commit.kind, CanvasCommit::Kind::none);
    DragRun empty = drag(context, at(0.8, 0.8), at(0.8, 0.8));
    EXPECT_EQ(empty.press.selection, std::optional<std::optional<QUuid>>(std::optional<QUuid>()));
    EXPECT_EQ(empty.press.gesture.drag->kind, CanvasDrag::Kind::idle);

    // Moved far to the left: stops at the edge, same size.
    DragRun moved = drag(context, at(0.2, 0.3), at(-0.5, 0.3));
    ASSERT_EQ(moved.release.commit.kind, CanvasCommit::Kind::update);
    EXPECT_NEAR(moved.release.commit.annotation.start.x, 0, 1e-9);
    EXPECT_NEAR(moved.release.commit.annotation.end.x, 0.2, 1e-9);

    // The top-left handle of the selected mark: start becomes the old bottom-right corner.
    context.selectedAnnotation = frame.id;
    DragRun resized = drag(context, at(0.1, 0.2), at(0.5, 0.6));
    EXPECT_EQ(resized.press.gesture.hold->kind, CanvasHold::Kind::corner);
    const GuideAnnotation flipped = resized.release.commit.annotation;
    EXPECT_NEAR(flipped.start.x, 0.3, 1e-9);
    EXPECT_NEAR(flipped.start.y, 0.4, 1e-9);
    EXPECT_NEAR(flipped.end.x, 0.5, 1e-9);
    EXPECT_NEAR(flipped.end.y, 0.6, 1e-9);
}

TEST(CanvasGesture, CropDrawsMovesAndIgnoresShortDrags) {
    CanvasContext context;
    context.step = pictureStep(1000, 500);
    context.tool = Tool::crop;
    context.layout = CanvasLayout::fit(context.step, true, {1040, 540});
    const auto at = [&](double x, double y) { return context.layout.viewPoint({x, y}); };

    DragRun drawn = drag(context, at(0.2, 0.2), at(0.6, 0.7));
    ASSERT_EQ(drawn.release.commit.kind, CanvasCommit::Kind::crop);
    EXPECT_NEAR(drawn.release.commit.rect.width, 0.4, 1e-9);
    EXPECT_EQ(drag(context, at(0.2, 0.2), at(0.2, 0.2) + QPointF(2, 0)).release.commit.kind,
              CanvasCommit::Kind::none);

    context.step.crop = GuideRect{0.5, 0.5, 0.25, 0.25};
    DragRun moved = drag(context, at(0.6, 0.6), at(0.99, 0.99));
    ASSERT_EQ(moved.release.commit.kind, CanvasCommit::Kind::crop);
    EXPECT_NEAR(moved.release.commit.rect.x, 0.75, 1e-9);
    EXPECT_NEAR(moved.release.commit.rect.width, 0.25, 1e-9);
    // Pressing outside the crop draws a new one from the press point.
    DragRun fresh = drag(context, at(0.1, 0.1), at(0.3, 0.3));
    EXPECT_NEAR(fresh.release.commit.rect.x, 0.1, 1e-9);
}

TEST(CanvasGesture, AToolChangeAbandonsTheDragAndTheRestActsWithTheNewTool) {
    CanvasContext context;
    context.step = pictureStep(1000, 500);
    context.tool = Tool::arrow;
    context.layout = CanvasLayout::fit(context.step, false, {1040, 540});
    const QPointF from = context.layout.viewPoint({0.2, 0.2});
    auto state = advanceGesture(context, {}, {CanvasEvent::Kind::move, from, from}).gesture;
    context.tool = Tool::crop;
    context.layout = CanvasLayout::fit(context.step, true, {1040, 540});
    state = advanceGesture(context, state, {CanvasEvent::Kind::toolChange, {}, {}}).gesture;
    EXPECT_FALSE(state.drag);
    const QPointF to = context.layout.viewPoint({0.6, 0.6});
    state = advanceGesture(context, state, {CanvasEvent::Kind::move, to, from}).gesture;
    const auto end = advanceGesture(context, state, {CanvasEvent::Kind::release, to, from});
    EXPECT_EQ(end.commit.kind, CanvasCommit::Kind::crop);
    EXPECT_NEAR(end.commit.rect.x, 0.2, 1e-9);
}

TEST(GuideEditorRules, CentrePaneAndToolPicker) {
    GuideStep textOnly;
    GuideStep picture = pictureStep(10, 10);
    EXPECT_EQ(centrePane(false, picture, false), CentrePane::noSteps);
    EXPECT_EQ(centrePane(true, std::nullopt, false), CentrePane::cover);
    EXPECT_EQ(centrePane(true, picture, true), CentrePane::pictureMissing);
    EXPECT_EQ(centrePane(true, picture, true, true), CentrePane::pictureTooLarge);
    EXPECT_EQ(centrePane(true, picture, false), CentrePane::canvas);
    EXPECT_EQ(centrePane(true, textOnly, false), CentrePane::noPicture);
    // A step captured without its picture says so; one given a picture since shows it.
    GuideStep notSaved;
    notSaved.imageFailure = QStringLiteral("/Images/A.png could not be written: No space left on device");
    EXPECT_EQ(centrePane(true, notSaved, false), CentrePane::pictureNotSaved);
    picture.imageFailure = notSaved.imageFailure;
    EXPECT_EQ(centrePane(true, picture, false), CentrePane::canvas);
    EXPECT_TRUE(toolPickerEnabled(picture));
    EXPECT_FALSE(toolPickerEnabled(textOnly));
    EXPECT_FALSE(toolPickerEnabled(std::nullopt));
}

TEST(StepRowText, TitleTextOrFallback) {
    struct Case {
        QString title, text, expected;
    };
    const Case cases[] = {
        {QStringLiteral("  Open the menu \n"), QStringLiteral("ignored"), QStringLiteral("Open the menu")},
        {QStringLiteral("   "), QStringLiteral("\n\n  Click Save  \nthen close"),
         QStringLiteral("Click Save")},
        {QString(), QString::fromUtf8("First\u2028second"), QStringLiteral("First")},
        {QString(), QString(), QStringLiteral("Step 4")},
    };
    for (const Case& c : cases) {
        GuideStep step;
        step.title = c.title;
        step.text = c.text;
        EXPECT_EQ(stepRowTitle(step, 4), c.expected) << c.title.toStdString();
    }
    GuideStep plain;
    EXPECT_EQ(stepRowAccessibleName(plain, 2), QStringLiteral("Step 2, Step 2"));
}

} // namespace
} // namespace nembor
