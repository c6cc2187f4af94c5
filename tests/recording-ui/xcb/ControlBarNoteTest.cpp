// The control bar's note on a real X display: wherever the bar stands, a note that makes it taller
// keeps the whole bar on the screen, as the X server places its window; stopped while the note
// shows, the bar keeps the place the person left it at, not the one it grew into.
#include "FakeSessionControls.h"

#include "platform/core/SettingsStore.h"
#include "platform/input/WindowList.h"
#include "recording-ui/SessionControlPanel.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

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

} // namespace
} // namespace nembor
