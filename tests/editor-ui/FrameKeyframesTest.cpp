// Frame keyframes of a vertical version: the drag rules as a table, then real input on the
// preview's overlay and on the strip's keyframe lane.

#include "EditorUiFixture.h"

#include "editor-ui/FrameKeyframes.h"
#include "editor-ui/PreviewView.h"
#include "editor-ui/ZoomStrip.h"
#include "platform/core/UndoManager.h"
#include "window-kit/TimeScale.h"

#include <QApplication>
#include <QTest>

namespace nembor::test {

TEST(FrameKeyframeRules, DragTargetsAndLaneTimes) {
    // A full-width drag to the left moves the centre right by the crop's extent.
    const FocusPoint moved = frameDragTarget({0.5, 0.5}, {0.3, 1}, {-200, 0}, {200, 100});
    EXPECT_DOUBLE_EQ(moved.x, 0.8);
    EXPECT_DOUBLE_EQ(moved.y, 0.5);
    // Sizes of 1 point or less count as 1.
    EXPECT_DOUBLE_EQ(frameDragTarget({0.5, 0.5}, {0.3, 0.4}, {0.5, 1}, {0, 0.5}).y, 0.1);

    TimeScale flat;
    flat.setDuration(10);
    flat.setWidth(0);
    EXPECT_EQ(frameLaneTime(120, flat), 0) << "a flat mapping adds at 0";
    TimeScale scale;
    scale.setDuration(10);
    scale.setWidth(1000);
    EXPECT_DOUBLE_EQ(frameLaneTime(250, scale), 2.5);
    EXPECT_EQ(frameLaneTime(-30, scale), 0);
    EXPECT_EQ(frameDiamondBox(2, scale, 80), QRectF(194, 80, 12, 16));
}

TEST(FrameKeyframesTest, DraggingThePreviewMovesTheCropAndTheDiamondMovesInTime) {
    EditorWindow* window = openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Frames")));
    ASSERT_NE(window, nullptr);
    EditorModel& model = *window->session().model();
    PreviewView& preview = window->editorView()->preview();
    auto* overlay = preview.findChild<QWidget*>(QStringLiteral("frameDragOverlay"));
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->isVisible()) << "a landscape preview keeps its own controls";

    model.changeStyle([](ProjectStyle& style) { style.destination = ExportDestination::shorts; });
    model.setPreviewShape(FrameShape::vertical);
    model.seek(1.0);
    ASSERT_TRUE(waitUntil([&] { return overlay->isVisible(); }, 10000));
    const FocusPoint before = model.cameraFrame(1.0);
    const int steps = model.undoManager()->undoCount();

    // The picture dragged left: the crop centre moves right, one keyframe, one step.
    const QPoint centre = overlay->rect().center();
    QTest::mousePress(overlay, Qt::LeftButton, {}, centre);
    QTest::mouseMove(overlay, centre - QPoint(20, 0));
    QTest::qWait(900);
    QTest::mouseMove(overlay, centre - QPoint(40, 0));
    QTest::mouseRelease(overlay, Qt::LeftButton, {}, centre - QPoint(40, 0));
    ASSERT_EQ(model.style().frameKeyframes.keyframes.size(), 1u);
    const auto keyframe = model.style().frameKeyframes.keyframes.front();
    EXPECT_NEAR(keyframe.time, 1.0, 1.0 / 30);
    EXPECT_GT(keyframe.value.x, before.x);
    EXPECT_EQ(model.undoManager()->undoCount(), steps + 1);

    // Its diamond dragged on the lane moves it in time; a click only moves the playhead.
    QApplication::processEvents();
    ZoomStrip& strip = window->editorView()->strip();
    ASSERT_TRUE(strip.layout().frameKeyframes);
    const TimeScale& scale = strip.timeScale();
    const QPoint diamond =
        frameDiamondBox(keyframe.time, scale, *strip.layout().frameKeyframes).center().toPoint();
    const int halfSecond = int(std::lround(0.5 / scale.secondsPerPoint()));
    QTest::mousePress(&strip, Qt::LeftButton, {}, diamond);
    QTest::mouseMove(&strip, diamond + QPoint(halfSecond / 2, 0));
    QTest::mouseMove(&strip, diamond + QPoint(halfSecond, 0));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, diamond + QPoint(halfSecond, 0));
    EXPECT_NEAR(model.style().frameKeyframes.keyframes.front().time, 1.5, 1.0 / 30 + 0.01);
    model.seek(0);
    const double movedTime = model.style().frameKeyframes.keyframes.front().time;
    QTest::mouseClick(&strip, Qt::LeftButton, {},
                      frameDiamondBox(movedTime, scale, *strip.layout().frameKeyframes).center().toPoint());
    EXPECT_NEAR(model.currentTime(), movedTime, 0.02);
    EXPECT_EQ(model.style().frameKeyframes.keyframes.front().time, movedTime);

    // Undo takes the move back, then the keyframe.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NEAR(model.style().frameKeyframes.keyframes.front().time, keyframe.time, 1e-9);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(model.style().frameKeyframes.keyframes.empty());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace nembor::test
