// The control bar's note on a real X display: wherever the bar stands or is dropped, a note that
// makes it taller keeps the whole bar on the screen, as the X server places its window; stopped
// while the note shows, the bar keeps the place the person left it at, not the one it grew into.
#include "FakeSessionControls.h"

#include "platform/core/SettingsStore.h"
#include "platform/input/SyntheticDesktop.h"
#include "platform/input/WindowList.h"
#include "recording-ui/SessionControlPanel.h"
#include "support/WindowManager.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace nembor {
namespace {

// The bar's frame as the X server has it, once it stops changing.
std::optional<QRect> serverFrame(QWidget* window) {
    std::optional<QRect> last;
    for (int tries = 0; tries < 20; ++tries) {
        QTest::qWait(50);
        const auto bounds = WindowList::shared()->bounds(std::uint32_t(window->winId()));
        if (!bounds) return std::nullopt;
        const QRect frame = bounds->toAlignedRect();
        if (last == frame && frame == window->frameGeometry()) return frame;
        last = frame;
    }
    return last;
}

const QString note =
    QStringLiteral("Step 6 was added without its picture. /home/alex/.local/share/Kavrel Nembor/Staging/"
                   "0B1C2D3E-4F50-6172-8394-A5B6C7D8E9F0.kavrelguide/Images/"
                   "6F1C0E2A-1B7D-4F7E-9C1A-2B3C4D5E6F70.png could not be written: No space left on device");

enum class Place { usual, bottomEdge, topEdge };

// Moves a bar that is not shown yet from its usual place, where it is made, to the place.
void moveTo(QWidget* window, Place place, const QRect& area) {
    if (place == Place::bottomEdge) window->move(window->x(), area.bottom() + 1 - window->height());
    if (place == Place::topEdge) window->move(window->x(), area.top());
}

// The controls of a guide capture at its fifth step, with settings of their own.
struct GuideCapture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.conf"))};
    FakeSessionControls controls;
    GuideCapture() {
        controls.sessionModeValue = CaptureMode::guide;
        controls.steps = 5;
    }
};

TEST(ControlBarOnX, ANoteKeepsTheWholeBarOnTheScreenWhereverItStands) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(WindowList::shared());
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const struct {
        const char* where;
        Place place;
    } places[] = {
        {"at its usual place, 28 px above the bottom", Place::usual},
        {"at the bottom edge", Place::bottomEdge},
        {"at the top edge", Place::topEdge},
    };
    for (const auto& [where, place] : places) {
        SCOPED_TRACE(where);
        GuideCapture capture;
        FakeSessionControls& controls = capture.controls;
        SessionControlPanel bar(controls, screen, capture.settings);
        QWidget* window = bar.window();
        moveTo(window, place, area);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        const auto before = serverFrame(window);
        ASSERT_TRUE(before);
        ASSERT_TRUE(area.contains(*before));

        controls.steps = 6;
        controls.notice = note;
        Q_EMIT controls.stateChanged();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() > before->height() + 40; }, 3000));
        const auto after = serverFrame(window);
        ASSERT_TRUE(after);
        EXPECT_TRUE(area.contains(*after)) << "the bar stands at " << after->x() << ", " << after->y() << " ("
                                           << after->width() << " x " << after->height() << ")";
        if (place == Place::topEdge)
            EXPECT_EQ(after->top(), before->top()) << "it grows downward, away from the top edge";
        else
            EXPECT_EQ(after->bottom(), before->bottom()) << "it grows upward";
        auto* shown = window->findChild<QLabel*>(QStringLiteral("explanation"));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->text(), note);
        const QRect noteFrame(shown->mapToGlobal(QPoint()), shown->size());
        EXPECT_TRUE(area.contains(noteFrame));
        EXPECT_GE(shown->height(), shown->heightForWidth(shown->width()));

        // The note gone, the bar is back where it was.
        controls.notice.reset();
        Q_EMIT controls.stateChanged();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == before->height(); }, 3000));
        EXPECT_EQ(serverFrame(window), before);
        bar.hide();
    }
}

// Stop hides the bar, which keeps its place for the next one. Three guide captures that each stopped
// with a note showing used to move the kept place up by the note's height every time.
TEST(ControlBarOnX, StoppedWithANoteTheBarKeepsThePlaceThePersonLeftItAt) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(WindowList::shared());
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const struct {
        const char* where;
        Place place;
        QPoint dragged; // how far the person drags the grown bar before Stop
    } cases[] = {
        {"at its usual place, 28 px above the bottom", Place::usual, {}},
        {"at the bottom edge", Place::bottomEdge, {}},
        {"at the top edge", Place::topEdge, {}},
        {"at its usual place, dragged up while grown", Place::usual, {-120, -100}},
        {"at the top edge, dragged down while grown", Place::topEdge, {80, 100}},
    };
    for (const auto& [where, place, dragged] : cases) {
        SCOPED_TRACE(where);
        GuideCapture captures; // one after another, with the same settings
        FakeSessionControls& controls = captures.controls;
        SettingsStore& settings = captures.settings;
        QRect left; // the bar's frame at its usual size where the person leaves it
        for (int capture = 1; capture <= 3; ++capture) {
            SCOPED_TRACE("capture " + std::to_string(capture));
            SessionControlPanel bar(controls, screen, settings);
            QWidget* window = bar.window();
            if (capture == 1) moveTo(window, place, area);
            bar.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            const auto before = serverFrame(window);
            ASSERT_TRUE(before);
            if (capture == 1) left = *before;
            EXPECT_EQ(pointText(before->topLeft()).toStdString(), pointText(left.topLeft()).toStdString())
                << "where the next bar shows";
            EXPECT_EQ(before->size(), left.size());

            controls.notice = note;
            Q_EMIT controls.stateChanged();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() > before->height() + 40; }, 3000));
            if (!dragged.isNull()) {
                const QPoint grab(3, 3); // the padding, outside every control
                QTest::mousePress(window, Qt::LeftButton, {}, grab);
                QMouseEvent move(QEvent::MouseMove, QPointF(grab),
                                 QPointF(window->mapToGlobal(grab) + dragged), Qt::NoButton, Qt::LeftButton,
                                 {});
                QApplication::sendEvent(window, &move);
                QTest::mouseRelease(window, Qt::LeftButton, {}, grab + dragged);
                // Where the bar stands at its usual size, in the terms it grows: away from the
                // bottom at the bottom, away from the top at the top.
                left.translate(dragged);
            }
            const auto grown = serverFrame(window);
            ASSERT_TRUE(grown);
            ASSERT_TRUE(area.contains(*grown));

            bar.hide(); // Stop, with the note showing
            controls.notice.reset();
            EXPECT_EQ(settings.textValue(SessionControlPanel::originKey).value_or(QString()).toStdString(),
                      pointText(left.topLeft()).toStdString())
                << "the place kept at Stop; the grown bar stood at "
                << pointText(grown->topLeft()).toStdString();
        }

        // A bar that starts with a note (no camera found) grows from that place too, and keeps it.
        controls.notice = note;
        SessionControlPanel next(controls, screen, settings);
        next.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(next.window()));
        const auto grown = serverFrame(next.window());
        ASSERT_TRUE(grown);
        EXPECT_GT(grown->height(), left.height() + 40);
        EXPECT_EQ(grown->left(), left.left());
        if (place == Place::topEdge)
            EXPECT_EQ(grown->top(), left.top());
        else
            EXPECT_EQ(grown->bottom(), left.bottom());
        next.hide();
        EXPECT_EQ(settings.textValue(SessionControlPanel::originKey).value_or(QString()).toStdString(),
                  pointText(left.topLeft()).toStdString());
    }
}

// A drag as a person makes it on the X display: press at `grip`, move the pointer to `to` in steps
// (`midway` runs halfway, the button held), release.
void drag(SyntheticDesktop& desktop, QPoint grip, QPoint to, const std::function<void()>& midway) {
    desktop.movePointer(grip);
    desktop.sync();
    QTest::qWait(60);
    desktop.button(1, true);
    desktop.sync();
    QTest::qWait(60);
    constexpr int steps = 20;
    for (int step = 1; step <= steps; ++step) {
        desktop.movePointer(grip + (to - grip) * step / steps);
        desktop.sync();
        QTest::qWait(15);
        if (step == steps / 2 && midway) midway();
    }
    QTest::qWait(60);
    desktop.button(1, false);
    desktop.sync();
}

enum class Desktop { bare, windowManager };

class ControlBarDropOnX : public ::testing::TestWithParam<Desktop> {};

// Dragged to the screen's last row, the bar used to stay where the pointer left it, its note and
// most of its buttons below the screen until the next change of its content, and Stop kept a place
// below the screen, which the next bar refused. Whenever the note makes it taller (before the drag,
// during it, after the drop), the bar is whole on the screen once dropped, Stop is within reach, and
// the next capture's bar starts where this one was dropped, x and y.
TEST_P(ControlBarDropOnX, ABarDroppedAtTheBottomEdgeStaysWholeAndTheNextStartsThere) {
    ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(WindowList::shared());
    std::unique_ptr<test::WindowManager> windowManager;
    if (GetParam() == Desktop::windowManager) {
        windowManager = test::WindowManager::start();
        ASSERT_TRUE(windowManager) << "openbox did not start";
    }
    auto desktop = SyntheticDesktop::open();
    ASSERT_TRUE(desktop) << qPrintable(desktop.error().message);
    const QPoint pointerBefore = QCursor::pos();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    enum class NoteComes { beforeTheDrag, duringTheDrag, afterTheDrop };
    const QPoint grip(24, 4); // in the padding above the controls, away from the rounded corner
    const struct {
        const char* where;
        NoteComes note;
        bool toTheLeftEdge; // the pointer ends at the screen's bottom-left corner
    } cases[] = {
        {"at the bottom edge, grown before the drag", NoteComes::beforeTheDrag, false},
        {"at the bottom edge, grown during the drag", NoteComes::duringTheDrag, false},
        {"at the bottom edge, grown after the drop", NoteComes::afterTheDrop, false},
        {"at the bottom-left corner, grown before the drag", NoteComes::beforeTheDrag, true},
    };
    for (const auto& [where, comes, toTheLeftEdge] : cases) {
        SCOPED_TRACE(where);
        GuideCapture captures;
        FakeSessionControls& controls = captures.controls;
        const auto grow = [&] {
            controls.notice = note;
            Q_EMIT controls.stateChanged();
        };
        QPoint kept; // where the bar, at its usual size, is expected to be kept
        QSize usual;
        {
            SessionControlPanel bar(controls, screen, captures.settings);
            QWidget* window = bar.window();
            controls.onStop = [&] { bar.hide(); };
            bar.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
            const auto before = serverFrame(window);
            ASSERT_TRUE(before);
            usual = before->size();
            const auto grown = [&] { return window->height() > usual.height() + 40; };
            if (comes == NoteComes::beforeTheDrag) {
                grow();
                ASSERT_TRUE(QTest::qWaitFor(grown, 3000));
            }
            const auto start = serverFrame(window);
            ASSERT_TRUE(start);
            const QPoint from = start->topLeft() + grip;
            const QPoint to(toTheLeftEdge ? area.left() : from.x() - 250, area.bottom());
            drag(**desktop, from, to, [&] {
                if (comes != NoteComes::duringTheDrag) return;
                grow();
                EXPECT_TRUE(QTest::qWaitFor(grown, 3000));
            });
            if (comes == NoteComes::afterTheDrop) {
                QTest::qWait(300);
                grow();
                ASSERT_TRUE(QTest::qWaitFor(grown, 3000));
            }
            kept = QPoint(std::max(area.left(), to.x() - grip.x()), area.bottom() + 1 - usual.height());

            QTest::qWait(500); // the bar is left alone for a while after the drop
            const auto dropped = serverFrame(window);
            ASSERT_TRUE(dropped);
            EXPECT_TRUE(area.contains(*dropped))
                << "the bar stands at " << dropped->x() << ", " << dropped->y() << " (" << dropped->width()
                << " x " << dropped->height() << ")";
            EXPECT_EQ(dropped->left(), kept.x());
            EXPECT_EQ(dropped->bottom(), area.bottom()) << "it grows upward, away from the bottom edge";
            auto* stop = window->findChild<QToolButton*>(QStringLiteral("stop"));
            ASSERT_TRUE(stop);
            const QRect stopFrame(stop->mapToGlobal(QPoint()), stop->size());
            if (area.contains(stopFrame)) {
                // Stop, pressed as the person presses it.
                (*desktop)->movePointer(stopFrame.center());
                (*desktop)->sync();
                QTest::qWait(60);
                (*desktop)->click(1);
                (*desktop)->sync();
                ASSERT_TRUE(QTest::qWaitFor([&] { return controls.stops == 1; }, 3000));
                EXPECT_FALSE(window->isVisible());
            } else {
                ADD_FAILURE() << "Stop is out of reach, at " << stopFrame.x() << ", " << stopFrame.y();
                bar.hide();
            }
            EXPECT_EQ(
                captures.settings.textValue(SessionControlPanel::originKey).value_or(QString()).toStdString(),
                pointText(kept).toStdString())
                << "the place kept at Stop";
        }

        // The next capture's bar starts where this one was dropped.
        controls.notice.reset();
        controls.onStop = nullptr;
        SessionControlPanel next(controls, screen, captures.settings);
        next.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(next.window()));
        const auto started = serverFrame(next.window());
        ASSERT_TRUE(started);
        EXPECT_EQ(pointText(started->topLeft()).toStdString(), pointText(kept).toStdString());
        EXPECT_EQ(started->size(), usual);
        next.hide();
    }
    (*desktop)->movePointer(pointerBefore);
    (*desktop)->sync();
}

INSTANTIATE_TEST_SUITE_P(Desktops, ControlBarDropOnX,
                         ::testing::Values(Desktop::bare, Desktop::windowManager), [](const auto& param) {
                             return std::string(param.param == Desktop::windowManager ? "WindowManager"
                                                                                      : "Bare");
                         });

} // namespace
} // namespace nembor
