#include "FakeSessionControls.h"

#include "platform/core/SettingsStore.h"
#include "platform/input/OwnWindows.h"
#include "recording-ui/SessionControlPanel.h"
#include "recording-ui/SessionControlView.h"
#include "support/WindowTesting.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Kind = RecordingPhase::Kind;

TEST(SessionControlView, ElapsedTextDropsTheFractionAndNeverCapsMinutes) {
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "0:00"},    {-5, "0:00"},    {std::nan(""), "0:00"}, {0.99, "0:00"}, {59.9, "0:59"},
        {75.9, "1:15"}, {3600, "60:00"}, {3725, "62:05"},        {65, "1:05"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SessionControlView::elapsedText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(SessionControlView, ContentFollowsPhaseAndMode) {
    const auto paused = RecordingPhase::paused(PauseReason::user);
    struct Case {
        RecordingPhase phase;
        CaptureMode mode;
        const char* word;
        bool red, steps, addStep, resume, pauseResume, stop;
    };
    const Case cases[] = {
        {RecordingPhase::of(Kind::recording), CaptureMode::video, "Recording", true, false, false, false,
         true, true},
        {RecordingPhase::of(Kind::recording), CaptureMode::guide, "Capturing", true, true, true, false, true,
         true},
        {RecordingPhase::of(Kind::recording), CaptureMode::videoAndGuide, "Recording", true, true, true,
         false, true, true},
        {paused, CaptureMode::guide, "Paused", false, true, false, true, true, true},
        {paused, CaptureMode::video, "Paused", false, false, false, true, true, true},
        {RecordingPhase::of(Kind::saving), CaptureMode::guide, "Capturing", true, true, false, false, false,
         false},
        {RecordingPhase::of(Kind::countdown), CaptureMode::video, "Recording", true, false, false, false,
         false, false},
        {RecordingPhase::of(Kind::idle), CaptureMode::videoAndGuide, "Recording", true, true, false, false,
         false, false},
    };
    for (const Case& c : cases) {
        const SessionBarContent content =
            SessionControlView::content(c.phase, c.mode, CaptureMode::video, 0, true);
        const QString where = QString::fromUtf8(c.word) + QStringLiteral(" mode %1").arg(int(c.mode));
        EXPECT_EQ(content.statusWord, QString::fromUtf8(c.word)) << qPrintable(where);
        EXPECT_EQ(content.statusInRed, c.red) << qPrintable(where);
        EXPECT_EQ(content.statusSymbol,
                  c.red ? QStringLiteral("record.circle.fill") : QStringLiteral("pause.circle.fill"));
        EXPECT_EQ(content.showsSteps, c.steps) << qPrintable(where);
        EXPECT_EQ(content.addStepEnabled, c.addStep) << qPrintable(where);
        EXPECT_EQ(content.showsResume, c.resume) << qPrintable(where);
        EXPECT_EQ(content.pauseOrResumeEnabled, c.pauseResume) << qPrintable(where);
        EXPECT_EQ(content.stopEnabled, c.stop) << qPrintable(where);
        EXPECT_FALSE(content.explanation) << qPrintable(where);
    }
}

TEST(SessionControlView, ModeWithoutSessionStepsHelpAndExplanation) {
    // Without a session the chosen mode counts.
    auto c = SessionControlView::content(RecordingPhase::of(Kind::idle), std::nullopt, CaptureMode::guide, 1,
                                         true);
    EXPECT_EQ(c.statusWord, QStringLiteral("Capturing"));
    EXPECT_EQ(c.stepText, QStringLiteral("1 step"));
    EXPECT_EQ(c.addStepHelp, QStringLiteral("Add a step with the screen as it is now (Ctrl+Alt+Super+S)"));

    c = SessionControlView::content(RecordingPhase::of(Kind::recording), CaptureMode::guide,
                                    CaptureMode::video, 0, false);
    EXPECT_EQ(c.stepText, QStringLiteral("0 steps"));
    EXPECT_EQ(c.addStepHelp, QStringLiteral("Add a step with the screen as it is now"));

    for (PauseReason reason : {PauseReason::sleep, PauseReason::displaySleep, PauseReason::userSwitched}) {
        c = SessionControlView::content(RecordingPhase::paused(reason), CaptureMode::video,
                                        CaptureMode::video, 0, true);
        ASSERT_TRUE(c.explanation);
        EXPECT_EQ(*c.explanation, message(reason));
        EXPECT_FALSE(c.explanation->isEmpty());
    }
}

TEST(SessionControlPanel, PointTextRoundTripsAndRejectsOtherTexts) {
    EXPECT_EQ(pointText(QPoint(120, -40)), QStringLiteral("{120, -40}"));
    EXPECT_EQ(pointFromText(QStringLiteral("{120, -40}")), QPoint(120, -40));
    EXPECT_EQ(pointFromText(QStringLiteral(" { 10.6 ,2e1 } ")), QPoint(11, 20));
    for (const char* bad :
         {"", "{}", "{1}", "1, 2", "{1, 2", "{a, 2}", "{1, 2, 3}", "{1e300, 0}", "{nan, 1}"})
        EXPECT_FALSE(pointFromText(QString::fromUtf8(bad))) << bad;
}

TEST(SessionControlPanel, InitialOriginUsesTheStoredPointOnlyWhenTheBarFitsOneArea) {
    const std::vector<QRect> areas = {QRect(0, 0, 1000, 700), QRect(1000, 0, 800, 600)};
    const QRect session = areas[1];
    const QSize bar(300, 50);
    const QPoint fallback(1000 + 400 - 150, 600 - 28 - 50);
    struct Case {
        std::optional<QString> stored;
        QPoint expected;
    };
    const Case cases[] = {
        {std::nullopt, fallback},
        {QStringLiteral("{100, 200}"), QPoint(100, 200)},
        {QStringLiteral("{700, 650}"), QPoint(700, 650)}, // touches the right and bottom edges
        {QStringLiteral("{0, 0}"), QPoint(0, 0)},         // touches the top-left corner
        {QStringLiteral("{701, 650}"), fallback},         // one pixel out on the right
        {QStringLiteral("{100, 651}"), fallback},         // one pixel out below
        {QStringLiteral("{-1, 0}"), fallback},
        {QStringLiteral("{850, 10}"), fallback},            // straddles the two areas
        {QStringLiteral("{1500, 550}"), QPoint(1500, 550)}, // wholly on the second area
        {QStringLiteral("not a point"), fallback},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionControlPanel::initialOrigin(c.stored, areas, session, bar), c.expected)
            << qPrintable(c.stored.value_or(QStringLiteral("(none)")));
    EXPECT_EQ(SessionControlPanel::initialOrigin(std::nullopt, {}, std::nullopt, bar), QPoint(0, 0));
}

class ControlBar : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.conf"))};
    FakeSessionControls controls;

    template <typename T> static T* child(const SessionControlPanel& panel, const char* name) {
        T* found = panel.window()->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QString text(const SessionControlPanel& panel, const char* name) {
        return child<QLabel>(panel, name)->text();
    }
    static bool shown(const SessionControlPanel& panel, const char* name) {
        return !child<QWidget>(panel, name)->isHidden();
    }
};

TEST_F(ControlBar, IsAToolWindowThatNeverTakesFocusPlacedAtTheDefault) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    SessionControlPanel panel(controls, screen, settings);
    QWidget* window = panel.window();
    const Qt::WindowFlags flags = window->windowFlags();
    for (Qt::WindowType flag :
         {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus})
        EXPECT_TRUE(flags.testFlag(flag)) << int(flag);
    EXPECT_FALSE(flags.testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Recording Controls"));
    for (QToolButton* button : window->findChildren<QToolButton*>())
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << qPrintable(button->objectName());

    const QRect area = screen->availableGeometry();
    EXPECT_EQ(window->pos(), SessionControlPanel::initialOrigin(std::nullopt, {area}, area, window->size()));
    EXPECT_EQ(window->geometry().bottom() + 1, area.bottom() + 1 - 28);
    EXPECT_NEAR(window->geometry().center().x(), area.center().x(), 1);

    EXPECT_FALSE(panel.visibleFrame());
    panel.show();
    ASSERT_TRUE(panel.visibleFrame());
    EXPECT_EQ(panel.visibleFrame()->topLeft().toPoint(), window->pos());
}

TEST_F(ControlBar, HideStoresThePositionTheNextBarStartsFrom) {
    QPoint moved;
    {
        SessionControlPanel panel(controls, nullptr, settings);
        panel.show();
        moved = panel.window()->pos() - QPoint(40, 30);
        panel.window()->move(moved);
        EXPECT_FALSE(settings.contains(SessionControlPanel::originKey)); // nothing stored while shown
        panel.hide();
        EXPECT_FALSE(panel.visibleFrame());
    }
    EXPECT_EQ(settings.textValue(SessionControlPanel::originKey), pointText(moved));
    SessionControlPanel next(controls, nullptr, settings);
    EXPECT_EQ(next.window()->pos(), moved);

    // Stored where the bar would stick out of every screen: back to the default.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    settings.setText(SessionControlPanel::originKey, pointText(QPoint(area.right() - 5, area.top())));
    SessionControlPanel outside(controls, nullptr, settings);
    EXPECT_EQ(outside.window()->pos(),
              SessionControlPanel::initialOrigin(std::nullopt, {area}, area, outside.window()->size()));
}

// The input monitors leave out presses on our own windows: the bar is one while it is shown, so a
// click on Stop or Add Step is no click of the session.
TEST_F(ControlBar, CountsAsOurOwnWindowOnlyWhileShown) {
    std::uint32_t id = 0;
    {
        SessionControlPanel panel(controls, nullptr, settings);
        id = std::uint32_t(panel.window()->winId());
        EXPECT_FALSE(OwnWindows::contains(id));
        panel.show();
        EXPECT_TRUE(OwnWindows::contains(id));
        panel.hide();
        EXPECT_FALSE(OwnWindows::contains(id));
        panel.show();
        EXPECT_TRUE(OwnWindows::contains(id));
    }
    EXPECT_FALSE(OwnWindows::contains(id)) << "a bar that is gone stays registered";
}

TEST_F(ControlBar, DraggingTheBackgroundMovesTheBar) {
    SessionControlPanel panel(controls, nullptr, settings);
    panel.show();
    QWidget* window = panel.window();
    const QPoint start = window->pos();
    const QPoint grab(3, 3); // the padding, outside every control
    QTest::mousePress(window, Qt::LeftButton, {}, grab);
    QMouseEvent move(QEvent::MouseMove, QPointF(grab), QPointF(window->mapToGlobal(grab) + QPoint(-50, -20)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(window, &move);
    QTest::mouseRelease(window, Qt::LeftButton, {}, grab + QPoint(-50, -20));
    EXPECT_EQ(window->pos(), start + QPoint(-50, -20));
}

TEST_F(ControlBar, WidgetsFollowTheControlsAndButtonsCallThem) {
    controls.sessionModeValue = CaptureMode::guide;
    controls.steps = 1;
    controls.seconds = 75.4;
    SessionControlPanel panel(controls, nullptr, settings);
    panel.show();
    EXPECT_EQ(text(panel, "statusWord"), QStringLiteral("Capturing"));
    EXPECT_EQ(text(panel, "elapsed"), QStringLiteral("1:15"));
    EXPECT_EQ(text(panel, "stepCount"), QStringLiteral("1 step"));
    EXPECT_TRUE(shown(panel, "addStep"));
    EXPECT_TRUE(shown(panel, "pause"));
    EXPECT_FALSE(shown(panel, "resume"));
    EXPECT_FALSE(shown(panel, "explanation"));

    child<QToolButton>(panel, "addStep")->click();
    EXPECT_EQ(controls.addSteps, 1);
    child<QToolButton>(panel, "pause")->click();
    EXPECT_EQ(controls.pauses, 1);

    controls.steps = 2;
    controls.enter(RecordingPhase::paused(PauseReason::sleep));
    EXPECT_EQ(text(panel, "statusWord"), QStringLiteral("Paused"));
    EXPECT_EQ(text(panel, "stepCount"), QStringLiteral("2 steps"));
    EXPECT_FALSE(child<QToolButton>(panel, "addStep")->isEnabled());
    EXPECT_FALSE(shown(panel, "pause"));
    EXPECT_TRUE(shown(panel, "resume"));
    EXPECT_TRUE(child<QToolButton>(panel, "resume")->isEnabled());
    EXPECT_TRUE(shown(panel, "explanation"));
    EXPECT_EQ(text(panel, "explanation"), message(PauseReason::sleep).value());

    // The clock refreshes on its own twice a second.
    controls.seconds = 130;
    ASSERT_TRUE(QTest::qWaitFor([&] { return text(panel, "elapsed") == QStringLiteral("2:10"); }, 2000));
    // and what the bar's status says to assistive technology counts with it.
    EXPECT_EQ(child<QLabel>(panel, "elapsed")->parentWidget()->accessibleName(),
              QStringLiteral("Paused 2:10 2 steps"));

    // Resume and Stop run after the click returns.
    child<QToolButton>(panel, "resume")->click();
    child<QToolButton>(panel, "stop")->click();
    EXPECT_EQ(controls.resumes, 0);
    EXPECT_EQ(controls.stops, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return controls.stops == 1; }, 2000));
    EXPECT_EQ(controls.resumes, 1);

    controls.enter(RecordingPhase::of(Kind::saving));
    EXPECT_FALSE(child<QToolButton>(panel, "stop")->isEnabled());
    EXPECT_FALSE(child<QToolButton>(panel, "pause")->isEnabled());
    EXPECT_FALSE(shown(panel, "explanation"));
}

TEST_F(ControlBar, AVideoSessionShowsNoStepsAndNoAddStep) {
    SessionControlPanel panel(controls, nullptr, settings);
    panel.show();
    EXPECT_EQ(text(panel, "statusWord"), QStringLiteral("Recording"));
    EXPECT_FALSE(shown(panel, "stepCount"));
    EXPECT_FALSE(shown(panel, "addStep"));
}

TEST_F(ControlBar, TheSessionsNoteShowsWhileItRecordsAndGivesWayToAPausesReason) {
    controls.notice = QStringLiteral("No camera was found, so the camera is not recorded.");
    SessionControlPanel panel(controls, nullptr, settings);
    panel.show();
    EXPECT_TRUE(shown(panel, "explanation"));
    EXPECT_EQ(text(panel, "explanation"), *controls.notice);
    controls.enter(RecordingPhase::paused(PauseReason::sleep));
    EXPECT_EQ(text(panel, "explanation"), message(PauseReason::sleep).value());
}

// The note under the controls wraps within the bar and is never cut, whatever width the bar's
// controls give it: a video, a guide with its steps and Add Step, paused with Resume in place of
// Pause, a note longer than the widest bar, and one quoting a long path.
TEST_F(ControlBar, TheNoteIsShownWholeAtEveryWidthOfTheBar) {
    const QString camera = QStringLiteral("No camera was found, so the camera is not recorded.");
    const QString longNote =
        camera + QStringLiteral(" The microphone and the computer's sound are recorded as chosen, and the "
                                "recording goes on.");
    struct Case {
        const char* name;
        CaptureMode mode;
        int steps;
        std::optional<PauseReason> pause;
        QString note;
    };
    const Case cases[] = {
        {"video", CaptureMode::video, 0, std::nullopt, camera},
        {"guide", CaptureMode::guide, 12, std::nullopt, camera},
        {"video with a long note", CaptureMode::video, 0, std::nullopt, longNote},
        {"guide with a long note", CaptureMode::guide, 120, std::nullopt, longNote},
        {"guide with a step added without its picture", CaptureMode::guide, 4, std::nullopt,
         QStringLiteral(
             "Step 4 was added without its picture. /home/alex/.local/share/Kavrel Nembor/Staging/"
             "0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0.kavrelguide/Images/"
             "6F1C0E2A-1B7D-4F7E-9C1A-2B3C4D5E6F70.png could not be written: No space left on device")},
        {"guide paused by sleep", CaptureMode::guide, 3, PauseReason::sleep, camera},
        {"video paused by another user", CaptureMode::video, 0, PauseReason::userSwitched, camera},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSessionControls session;
        session.sessionModeValue = c.mode;
        session.steps = c.steps;
        session.notice = c.note;
        if (c.pause) session.phaseValue = RecordingPhase::paused(*c.pause);
        SessionControlPanel panel(session, nullptr, settings);
        panel.show();
        QWidget* window = panel.window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        auto* note = child<QLabel>(panel, "explanation");
        ASSERT_TRUE(note->isVisible());
        const QRect shown(note->mapTo(window, QPoint()), note->size());
        EXPECT_TRUE(window->rect().contains(shown)) << "the note lies outside the bar";
        EXPECT_LE(note->width(), 360);
        EXPECT_GE(note->height(), note->heightForWidth(note->width()))
            << qPrintable(note->text()) << " is cut at " << note->width() << " x " << note->height();
        // Every line of the wrapped text fits the label's width.
        const QRect needed = note->fontMetrics().boundingRect(QRect(0, 0, note->width(), 10000),
                                                              Qt::TextWordWrap, note->text());
        EXPECT_LE(needed.height(), note->height()) << qPrintable(note->text());
        EXPECT_LE(needed.width(), note->width()) << qPrintable(note->text()) << " runs past the note's edge";
    }
}

// A guide being captured on a computer without a camera: the note under the controls.
TEST_F(ControlBar, NotePictures) {
    controls.sessionModeValue = CaptureMode::guide;
    controls.steps = 3;
    controls.seconds = 42;
    controls.notice = QStringLiteral("No camera was found, so the camera is not recorded.");
    SessionControlPanel panel(controls, nullptr, settings);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.window()));
    test::expectWindowPictures(panel.window(), QStringLiteral("control-bar-note"), panel.window()->size());
}

TEST_F(ControlBar, ColoursFollowTheAppearance) {
    SessionControlPanel panel(controls, nullptr, settings);
    auto secondaryOf = [&] { return child<QLabel>(panel, "elapsed")->palette().color(QPalette::WindowText); };
    EXPECT_EQ(secondaryOf(), QColor(0x5B5B62));
    QPalette dark = panel.window()->palette();
    dark.setColor(QPalette::Window, QColor(0x1C1C1E));
    panel.window()->setPalette(dark);
    EXPECT_EQ(secondaryOf(), QColor(0xA8A8AE));
}

TEST_F(ControlBar, StoppingFromTheButtonMayDropTheBar) {
    // The controller drops the bar while it stops; the click must be over by then.
    auto panel = std::make_unique<SessionControlPanel>(controls, nullptr, settings);
    panel->show();
    controls.onStop = [&] { panel.reset(); };
    child<QToolButton>(*panel, "stop")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel; }, 2000));
    EXPECT_EQ(controls.stops, 1);
}

} // namespace
} // namespace nembor
