// Hidden areas in the project window: the drawing canvas, the sheet's rules and the lane bar as
// tables; then real input: an area drawn over a moving window and tracked from the sheet, a face
// tracking that fails and one cancelled mid-way, and the bar dragged, undone and opened.

#include "EditorUiFixture.h"

#include "editor-ui/AreaCanvas.h"
#include "editor-ui/BlurLane.h"
#include "editor-ui/ZoomStrip.h"
#include "model/PackageLayout.h"
#include "model/WindowLog.h"
#include "window-kit/TimeScale.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QSaveFile>
#include <QTest>

#include <atomic>
#include <thread>

namespace nembor::test {

namespace {

void expectBox(const NormalizedBox& actual, const NormalizedBox& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
    EXPECT_NEAR(actual.width, expected.width, 1e-9) << what;
    EXPECT_NEAR(actual.height, expected.height, 1e-9) << what;
}

BlurRegion areaAt(double start, double end, NormalizedBox box = {0.2, 0.2, 0.2, 0.2}) {
    BlurRegion area;
    area.id = QUuid::createUuid();
    area.x = box.x;
    area.y = box.y;
    area.width = box.width;
    area.height = box.height;
    area.start = start;
    area.end = end;
    return area;
}

BlurFollow followOf(BlurFollow::Target target, double anchorTime, NormalizedBox box) {
    BlurFollow follow;
    follow.target = target;
    follow.anchor = BlurKeyframe::at(anchorTime, box);
    return follow;
}

} // namespace

TEST(HiddenAreaRules, CanvasDrawsMovesAndResizes) {
    const QRectF image(0, 50, 400, 200);           // 400 × 200 picture in a 400 × 300 canvas
    const NormalizedBox box{0.25, 0.25, 0.5, 0.5}; // canvas 100–300 × 100–200
    using K = AreaDrag::Kind;
    struct Case {
        const char* what;
        NormalizedBox box;
        QPointF press;
        K kind;
        QPointF anchor;
    };
    const Case cases[] = {
        {"near the top-left corner, inside: resize from bottom-right",
         box,
         {108, 106},
         K::resize,
         {0.75, 0.75}},
        {"near the bottom-right corner", box, {295, 195}, K::resize, {0.25, 0.25}},
        {"a tiny box: top-left wins", {0.25, 0.25, 0.01, 0.01}, {102, 102}, K::resize, {0.26, 0.26}},
        {"inside: move", box, {200, 150}, K::move, {}},
        {"outside: draw from the press", box, {350, 150}, K::draw, {0.875, 0.5}},
        {"the right edge is outside", {0.25, 0.25, 0.5, 0.5}, {300, 150}, K::draw, {0.75, 0.5}},
    };
    for (const Case& c : cases) {
        const AreaDrag drag = classifyAreaDrag(c.box, image, c.press);
        EXPECT_EQ(drag.kind, c.kind) << c.what;
        if (c.kind != K::move) {
            EXPECT_NEAR(drag.anchor.x(), c.anchor.x(), 1e-9) << c.what;
            EXPECT_NEAR(drag.anchor.y(), c.anchor.y(), 1e-9) << c.what;
        }
    }
    // A move stops at the frame's edges with the size kept.
    const AreaDrag move = classifyAreaDrag(box, image, {200, 150});
    expectBox(applyAreaDrag(box, move, {-1, 2}), {0, 0.5, 0.5, 0.5}, "into the lower-left corner");
    // Drawing into the letterbox ends at the picture's edge; staying outside gives no height.
    const AreaDrag draw = classifyAreaDrag(box, image, {350, 150});
    expectBox(applyAreaDrag(box, draw, areaFraction({390, 290}, image)), {0.875, 0.5, 0.1, 0.5},
              "to the edge");
    const AreaDrag outside = classifyAreaDrag(box, image, {350, 20});
    EXPECT_LE(applyAreaDrag(box, outside, areaFraction({380, 30}, image)).height, 0);
    // A press without a move leaves an empty box there.
    expectBox(applyAreaDrag(box, draw, draw.anchor), {0.875, 0.5, 0, 0}, "a click draws nothing");
}

TEST(HiddenAreaRules, SheetNotesButtonsAndDone) {
    using C = FollowChoice;
    BlurRegion tracked = areaAt(0, 2);
    tracked.follow = followOf(BlurFollow::Target::area, 1, {0.2, 0.2, 0.2, 0.2});
    tracked.follow->lost = {{0.5, 0.8}};
    struct NoteCase {
        std::optional<BlurTracking::Failure> failure;
        C choice;
        bool windowData;
        std::optional<BlurSheetNote> note;
    };
    const NoteCase notes[] = {
        {BlurTracking::Failure::noFace, C::face, true,
         BlurSheetNote{QStringLiteral("No face found in this area."), true}},
        {std::nullopt, C::window, false,
         BlurSheetNote{
             QStringLiteral("This recording has no window data. Recordings of a whole screen made from this "
                            "version on have it."),
             false}},
        {std::nullopt, C::face, true,
         BlurSheetNote{QStringLiteral("Faces are found on this computer. Nothing is uploaded."), false}},
        {std::nullopt, C::area, true,
         BlurSheetNote{
             QStringLiteral("The area lost its target at 0:00.5. Add a keyframe there to correct it."),
             true}},
        {std::nullopt, C::window, true, std::nullopt},
        {std::nullopt, C::stayInPlace, false, std::nullopt},
    };
    for (const NoteCase& c : notes)
        EXPECT_EQ(blurSheetNote(c.failure, c.choice, c.windowData, tracked), c.note) << int(c.choice);

    EXPECT_TRUE(blurDoneEnabled({0, 0, 0.005, 0.005}, false, C::area, false));
    EXPECT_FALSE(blurDoneEnabled({0, 0, 0.004, 0.5}, false, C::area, true)) << "too narrow";
    EXPECT_FALSE(blurDoneEnabled({0, 0, 0.5, 0.5}, true, C::area, true)) << "while tracking";
    EXPECT_FALSE(blurDoneEnabled({0, 0, 0.5, 0.5}, false, C::window, false)) << "no window data";
    EXPECT_TRUE(coversWholeRecording(areaAt(0.01, 9.99), 10));
    EXPECT_FALSE(coversWholeRecording(areaAt(0.02, 10), 10));

    tracked.follow->keyframes = {BlurKeyframe::at(1.5, {0.3, 0.3, 0.2, 0.2})};
    EXPECT_EQ(blurKeyframeButton(false, tracked.follow, C::area, 1.54), BlurKeyframeButton::remove);
    EXPECT_EQ(blurKeyframeButton(false, tracked.follow, C::area, 1.0), BlurKeyframeButton::add);
    EXPECT_EQ(blurKeyframeButton(false, tracked.follow, C::face, 1.5), BlurKeyframeButton::none);
    EXPECT_EQ(blurKeyframeButton(true, tracked.follow, C::area, 1.5), BlurKeyframeButton::none);

    const NormalizedBox open{0.2, 0.2, 0.2, 0.2};
    const NormalizedBox moved{0.4, 0.2, 0.2, 0.2};
    // Stay in place: no follow, the box.
    const BlurRegion still = blurForDone(tracked, moved, open, C::stayInPlace, 1, false);
    EXPECT_FALSE(still.follow);
    EXPECT_EQ(still.x, 0.4);
    // The box untouched: the follow stays as it was.
    EXPECT_EQ(blurForDone(tracked, open, open, C::area, 1.7, false).follow, tracked.follow);
    // Moved at the anchor's time: the anchor moves with the box.
    const BlurRegion anchored = blurForDone(tracked, moved, open, C::area, 1.03, false);
    EXPECT_EQ(anchored.follow->anchor, BlurKeyframe::at(1.03, moved));
    EXPECT_EQ(anchored.x, 0.4);
    // Moved elsewhere: a keyframe, the area's own box kept.
    const BlurRegion keyed = blurForDone(tracked, moved, open, C::area, 0.4, false);
    EXPECT_EQ(keyed.follow->keyframes.front(), BlurKeyframe::at(0.4, moved));
    EXPECT_EQ(keyed.x, tracked.x);
    // Another target: a new follow, its keyframes gone.
    const BlurRegion face = blurForDone(tracked, moved, open, C::face, 0.4, false);
    EXPECT_EQ(face.follow->target, BlurFollow::Target::face);
    EXPECT_TRUE(face.follow->keyframes.empty());
    EXPECT_EQ(face.follow->anchor, BlurKeyframe::at(0.4, moved));
}

TEST(HiddenAreaRules, LaneBarGeometryAndHits) {
    TimeScale scale;
    scale.setDuration(10);
    scale.setWidth(1000); // 100 points a second
    BlurRegion sliver = areaAt(2, 2.01);
    const BlurBarGeometry thin = blurBarGeometry(sliver, scale, 60);
    EXPECT_DOUBLE_EQ(thin.row.width(), 4);
    EXPECT_DOUBLE_EQ(thin.endHandle.center().x(), 204) << "the end handle sits at left + 4";
    EXPECT_TRUE(thin.lost.empty());
    EXPECT_TRUE(thin.diamonds.empty());

    BlurRegion tracked = areaAt(1, 5);
    tracked.follow = followOf(BlurFollow::Target::area, 1, {0.2, 0.2, 0.2, 0.2});
    tracked.follow->lost = {{2, 2.01}};
    tracked.follow->keyframes = {BlurKeyframe::at(3, {0.3, 0.3, 0.2, 0.2})};
    const BlurBarGeometry bar = blurBarGeometry(tracked, scale, 60);
    ASSERT_EQ(bar.lost.size(), 1u);
    EXPECT_DOUBLE_EQ(bar.lost.front().width(), 3);
    EXPECT_DOUBLE_EQ(bar.body.top(), 63);
    ASSERT_EQ(bar.diamonds.size(), 1u);
    EXPECT_EQ(bar.diamonds.front().box, QRectF(295, 60, 10, 10));

    const std::vector<BlurRegion> areas{tracked};
    const auto part = [&](double x) {
        const auto hit = blurBarAt(areas, scale, 60, QPointF(x, 65));
        return hit ? std::optional(hit->part) : std::nullopt;
    };
    EXPECT_EQ(part(98), BlurBarPart::start);
    EXPECT_EQ(part(502), BlurBarPart::end);
    EXPECT_EQ(part(300), BlurBarPart::diamond);
    EXPECT_EQ(part(200), BlurBarPart::body);
    EXPECT_EQ(part(600), std::nullopt);
}

namespace {

class HiddenAreaTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (window) window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void open(const QString& name, const std::function<void(const QString&)>& prepare = {}) {
        const QString package = EditorUiEnvironment::shared().copyOfSample(name);
        if (prepare) prepare(package);
        window = openReady(package);
        ASSERT_NE(window, nullptr);
    }
    EditorModel& model() const { return *window->session().model(); }
    InspectorView& inspector() const {
        return *qobject_cast<InspectorView*>(window->editorView()->inspector());
    }
    BlurEditor* sheet() const {
        QApplication::processEvents();
        auto* editor = window->findChild<BlurEditor*>();
        EXPECT_TRUE(editor && waitUntil([editor] { return editor->isVisible(); }));
        return editor;
    }
    // Picks a follow choice in the sheet's pop-up with the keyboard.
    static void chooseFollow(BlurEditor* editor, FollowChoice choice) {
        auto* combo = editor->findChild<QComboBox*>(QStringLiteral("follow"));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        while (combo->currentData().toInt() != int(choice)) {
            const int before = combo->currentIndex();
            QTest::keyClick(combo, combo->currentData().toInt() < int(choice) ? Qt::Key_Down : Qt::Key_Up);
            ASSERT_NE(combo->currentIndex(), before);
        }
        EXPECT_EQ(editor->choice(), choice);
    }

    QPointer<EditorWindow> window;
};

// A window log whose one window slides right across the two seconds: x from 0.1 to 0.5.
void writeSlidingWindow(const QString& package) {
    WindowLog log;
    for (int i = 0; i <= 20; ++i) {
        const double t = i * 0.1;
        log.snapshots.push_back({t, {WindowLog::Window{1, NormalizedBox{0.1 + 0.2 * t, 0.3, 0.3, 0.4}}}});
    }
    QSaveFile file(QDir(package).filePath(QString::fromLatin1(PackageLayout::windowsFile)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(log.encoded());
    ASSERT_TRUE(file.commit());
}

} // namespace

TEST_F(HiddenAreaTest, AreaDrawnOverAMovingWindowFollowsIt) {
    open(QStringLiteral("FollowWindow"), writeSlidingWindow);
    model().seek(0.5); // the window spans x 0.2–0.5, y 0.3–0.7
    ASSERT_TRUE(waitUntil([&] { return std::abs(model().currentTime() - 0.5) < 0.02; }));
    inspector().editBlur(areaAt(0, 2), true);
    BlurEditor* editor = sheet();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isModal());
    AreaCanvas& canvas = editor->canvas();
    const QRectF image = canvas.imageRect();
    const auto at = [&](double x, double y) {
        return QPointF(image.left() + x * image.width(), image.top() + y * image.height()).toPoint();
    };
    QTest::mousePress(&canvas, Qt::LeftButton, {}, at(0.3, 0.4));
    QTest::mouseMove(&canvas, at(0.35, 0.45));
    QTest::mouseMove(&canvas, at(0.4, 0.5));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at(0.4, 0.5));
    EXPECT_NEAR(editor->box().width, 0.1, 0.01);
    chooseFollow(editor, FollowChoice::window);

    clickNamed(editor, QStringLiteral("Done"));
    ASSERT_TRUE(waitUntil([&] { return model().style().blurs.size() == 1; }, 20000))
        << "the tracking never ended";
    const BlurRegion& stored = model().style().blurs.front();
    ASSERT_TRUE(stored.follow);
    EXPECT_EQ(stored.follow->target, BlurFollow::Target::window);
    EXPECT_FALSE(stored.follow->samples().empty());
    // The box keeps its place in the window as the window slides 0.2 to the right over a second.
    EXPECT_NEAR(stored.box(1.5).x - stored.box(0.5).x, 0.2, 0.02);
    EXPECT_FALSE(window->findChild<BlurEditor*>() && window->findChild<BlurEditor*>()->isVisible());
}

TEST_F(HiddenAreaTest, FaceTrackingFailsInTheSheetOrIsCancelledAndStoresNothing) {
    open(QStringLiteral("FollowFace"));
    const BlurRegion area = areaAt(0, 2, {0.4, 0.4, 0.2, 0.2});
    model().saveBlur(area);
    const ProjectStyle before = model().style();

    // No face in the area: the failure shows in the sheet, which stays open, and nothing changes.
    model().setFaceFinder(
        [](const QImage&) -> std::expected<std::vector<NormalizedBox>, BlurTracking::Failure> {
            return std::vector<NormalizedBox>{};
        });
    inspector().editBlur(area, false);
    BlurEditor* editor = sheet();
    ASSERT_NE(editor, nullptr);
    chooseFollow(editor, FollowChoice::face);
    EXPECT_NE(findByName(editor, QStringLiteral("Faces are found on this computer. Nothing is uploaded.")),
              nullptr);
    clickNamed(editor, QStringLiteral("Done"));
    ASSERT_TRUE(waitUntil([&] { return editor->failure().has_value(); }, 20000));
    EXPECT_EQ(*editor->failure(), BlurTracking::Failure::noFace);
    EXPECT_FALSE(editor->progress());
    EXPECT_NE(findByName(editor, QStringLiteral("No face found in this area.")), nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(model().style(), before);

    // A slow face finder: Cancel mid-way closes the sheet at once and the area stays as it was.
    auto calls = std::make_shared<std::atomic<int>>(0);
    model().setFaceFinder(
        [calls](const QImage&) -> std::expected<std::vector<NormalizedBox>, BlurTracking::Failure> {
            ++*calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            return std::vector<NormalizedBox>{NormalizedBox{0.42, 0.42, 0.15, 0.15}};
        });
    clickNamed(editor, QStringLiteral("Done"));
    ASSERT_TRUE(waitUntil([&] { return editor->progress().value_or(0) > 0; }, 20000));
    clickNamed(editor, QStringLiteral("Cancel"));
    EXPECT_FALSE(editor->isVisible());
    const int callsAtCancel = calls->load();
    QTest::qWait(300);
    EXPECT_LE(calls->load(), callsAtCancel + 1) << "the tracker went on after Cancel";
    EXPECT_EQ(model().style(), before);
}

TEST_F(HiddenAreaTest, LaneBarMovesAsOneStepAndOpensTheSheet) {
    open(QStringLiteral("BlurBar"));
    const BlurRegion area = areaAt(0.5, 1.5);
    model().saveBlur(area);
    QApplication::processEvents();
    ZoomStrip& strip = window->editorView()->strip();
    ASSERT_TRUE(strip.layout().hiddenAreas);
    const TimeScale& scale = strip.timeScale();
    const int y = int(*strip.layout().hiddenAreas) + 5;
    const QPoint middle(int(scale.x(1.0)), y);
    const int tenth = int(std::lround(0.1 / scale.secondsPerPoint()));

    // A slow drag: one undo step however long it pauses.
    UndoManager* undo = model().undoManager();
    ASSERT_NE(undo, nullptr);
    const int steps = undo->undoCount();
    QTest::mousePress(&strip, Qt::LeftButton, {}, middle);
    QTest::mouseMove(&strip, middle + QPoint(tenth, 0));
    QTest::qWait(900);
    QTest::mouseMove(&strip, middle + QPoint(2 * tenth, 0));
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, middle + QPoint(2 * tenth, 0));
    EXPECT_NEAR(model().style().blurs.front().start, 0.7, 0.04);
    EXPECT_EQ(undo->undoCount(), steps + 1);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model().style().blurs.front().start, 0.5);

    // Escape puts a drag back.
    QTest::mousePress(&strip, Qt::LeftButton, {}, middle);
    QTest::mouseMove(&strip, middle + QPoint(2 * tenth, 0));
    EXPECT_NE(model().style().blurs.front().start, 0.5);
    QTest::keyClick(&strip, Qt::Key_Escape);
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, middle + QPoint(2 * tenth, 0));
    EXPECT_EQ(model().style().blurs.front().start, 0.5);

    // A double-click opens the area's sheet.
    QTest::mouseDClick(&strip, Qt::LeftButton, {}, middle);
    BlurEditor* editor = sheet();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->region().id, area.id);
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A screen reader finds the bar as a button named by its times over the bar, and pressing it
    // opens the sheet as well.
    QAccessibleInterface* lanes = QAccessible::queryAccessibleInterface(&strip);
    ASSERT_NE(lanes, nullptr);
    QAccessibleInterface* bar = nullptr;
    for (int i = 0; i < lanes->childCount(); ++i)
        if (lanes->child(i)->text(QAccessible::Name) == QStringLiteral("Hidden area from 0:00.5 to 0:01.5"))
            bar = lanes->child(i);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::Button);
    EXPECT_TRUE(bar->rect().contains(strip.mapToGlobal(middle)));
    ASSERT_NE(bar->actionInterface(), nullptr);
    bar->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    editor = sheet();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->region().id, area.id);
    QTest::keyClick(editor, Qt::Key_Escape);
}

// A keyframe diamond is found by a screen reader under the name of what its menu does, and that
// menu removes it.
TEST_F(HiddenAreaTest, KeyframeDiamondIsNamedAndRemovedFromItsMenu) {
    open(QStringLiteral("BlurDiamond"));
    BlurRegion area = areaAt(0.2, 1.8);
    area.follow = followOf(BlurFollow::Target::area, 0.2, {0.2, 0.2, 0.2, 0.2});
    area.follow->keyframes = {BlurKeyframe::at(1.0, {0.3, 0.3, 0.2, 0.2})};
    model().saveBlur(area);
    QApplication::processEvents();
    ZoomStrip& strip = window->editorView()->strip();
    ASSERT_TRUE(strip.layout().hiddenAreas);
    const BlurBarGeometry bar = blurBarGeometry(area, strip.timeScale(), *strip.layout().hiddenAreas);
    ASSERT_EQ(bar.diamonds.size(), 1u);
    const QPoint diamond = bar.diamonds.front().box.center().toPoint();

    QAccessibleInterface* lanes = QAccessible::queryAccessibleInterface(&strip);
    ASSERT_NE(lanes, nullptr);
    QAccessibleInterface* found = nullptr;
    for (int i = 0; i < lanes->childCount(); ++i)
        if (lanes->child(i)->rect().contains(strip.mapToGlobal(diamond)) &&
            lanes->child(i)->rect().width() < 20)
            found = lanes->child(i);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(QAccessible::Name), QStringLiteral("Remove Keyframe"));

    ASSERT_TRUE(chooseFromContextMenu(&strip, QStringLiteral("Remove Keyframe"), diamond));
    ASSERT_TRUE(model().style().blurs.front().follow);
    EXPECT_TRUE(model().style().blurs.front().follow->keyframes.empty());
}

} // namespace nembor::test
