// Pictures of the timeline's gestures and sheets, light and dark: the zoom lane in the middle of a
// drag, the callout sheet for each kind, the pauses and filler words panel, and the hidden-area
// sheet while it tracks and after a failure.

#include "EditorUiFixture.h"

#include "editor-ui/AreaCanvas.h"
#include "editor-ui/CalloutCanvas.h"
#include "editor-ui/CalloutEditor.h"
#include "editor-ui/CleanupPanel.h"
#include "editor-ui/ZoomStrip.h"
#include "model/EnumCases.h"
#include "window-kit/TimeScale.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <atomic>
#include <thread>

namespace nembor::test {

TEST(EditorWindowPictures, ZoomLaneMidDrag) {
    EditorWindow* window =
        openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("ZoomPicture")));
    EditorModel& model = *window->session().model();
    model.editZooms([](std::vector<ZoomEdit>& zooms) {
        zooms = {ZoomEdit{QUuid::createUuid(), 0.2, 0.9, std::nullopt, FocusPoint{0.4, 0.4}},
                 ZoomEdit{QUuid::createUuid(), 1.3, 1.8, 2.5, std::nullopt}};
    });
    settle(window, {960, 640});
    ZoomStrip& strip = window->editorView()->strip();
    const TimeScale& scale = strip.timeScale();
    const int y = int(strip.layout().zooms) + 10;
    const QPoint end(int(scale.x(0.9)) - 2, y);
    QTest::mousePress(&strip, Qt::LeftButton, {}, end);
    QTest::mouseMove(&strip, QPoint(int(scale.x(1.15)), y));
    ASSERT_TRUE(strip.zoomDrag());
    // The timeline alone: the footer beside it shows folders that differ from run to run.
    QWidget* timeline = strip.parentWidget();
    expectWindowPictures(timeline, QStringLiteral("editor-zoom-drag"), timeline->size());
    QTest::mouseRelease(&strip, Qt::LeftButton, {}, QPoint(int(scale.x(1.15)), y));
    closeWindow(window);
}

TEST(CalloutEditorPictures, EachKind) {
    EditorWindow* window =
        openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("CalloutPicture")));
    EditorModel& model = *window->session().model();
    model.seek(1.0);
    for (Callout::Kind kind : allCases<Callout::Kind>()) {
        model.addCallout(kind);
        QApplication::processEvents();
        CalloutEditor* editor = window->editorView()->calloutEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(
            waitUntil([editor] { return editor->isVisible() && editor->canvas().hasFrame(); }, 10000));
        const QString name = QStringLiteral("callout-editor-") + QString::fromLatin1(jsonText(kind));
        expectWindowPictures(editor, name, {780, 640});
        editor->reject();
        QApplication::processEvents();
    }
    closeWindow(window);
}

TEST(CleanupPanelPictures, ProposedCuts) {
    EditorWindow* window =
        openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("CleanupPicture")));
    EditorModel& model = *window->session().model();
    model.setCaptionLanguage(QStringLiteral("en-US"));
    model.changeStyle([](ProjectStyle& style) {
        CaptionCue first{QUuid::createUuid(), 0.1, 0.6, QStringLiteral("so um"), std::nullopt};
        first.words = std::vector<CaptionCue::Word>{{QStringLiteral("so"), 0.1, 0.3, false},
                                                    {QStringLiteral("um"), 0.35, 0.55, true}};
        CaptionCue second{QUuid::createUuid(), 1.6, 1.95, QStringLiteral("we start"), std::nullopt};
        second.words = std::vector<CaptionCue::Word>{{QStringLiteral("we"), 1.6, 1.75, false},
                                                     {QStringLiteral("start"), 1.78, 1.95, true}};
        style.captions = {first, second};
    });
    model.setCleanupThreshold(0.5);
    model.openCleanup();
    QApplication::processEvents();
    CleanupPanel* panel = window->editorView()->cleanupPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(waitUntil([panel] { return panel->isVisible(); }));
    QApplication::processEvents();
    expectWindowPictures(panel, QStringLiteral("cleanup-panel"), {520, 520});
    panel->reject();
    closeWindow(window);
}

TEST(BlurEditorPictures, TrackingAndFailed) {
    EditorWindow* window =
        openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("BlurPicture")));
    EditorModel& model = *window->session().model();
    model.seek(1.0);
    BlurRegion area;
    area.id = QUuid::createUuid();
    area.x = 0.3;
    area.y = 0.3;
    area.width = 0.25;
    area.height = 0.2;
    area.start = 0.5;
    area.end = 1.5;
    model.saveBlur(area);
    // The face finder waits until it is let go, so the sheet stays at the start of its tracking.
    auto letGo = std::make_shared<std::atomic<bool>>(false);
    model.setFaceFinder(
        [letGo](const QImage&) -> std::expected<std::vector<NormalizedBox>, BlurTracking::Failure> {
            while (!*letGo)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return std::vector<NormalizedBox>{};
        });
    auto& inspector = *qobject_cast<InspectorView*>(window->editorView()->inspector());
    inspector.editBlur(model.style().blurs.front(), false);
    QApplication::processEvents();
    auto* editor = window->findChild<BlurEditor*>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(waitUntil([&] { return editor->isVisible() && editor->canvas().hasFrame(); }, 10000));
    auto* follow = editor->findChild<QComboBox*>(QStringLiteral("follow"));
    follow->setFocus();
    QTest::keyClick(follow, Qt::Key_Down);
    QTest::keyClick(follow, Qt::Key_Down);
    ASSERT_EQ(editor->choice(), FollowChoice::face);
    clickNamed(editor, QStringLiteral("Done"));
    ASSERT_TRUE(editor->progress());
    expectWindowPictures(editor, QStringLiteral("blur-editor-tracking"), {760, 640});
    *letGo = true;
    ASSERT_TRUE(waitUntil([&] { return editor->failure().has_value(); }, 20000));
    expectWindowPictures(editor, QStringLiteral("blur-editor-failed"), {760, 640});
    editor->cancel();
    closeWindow(window);
}

} // namespace nembor::test
