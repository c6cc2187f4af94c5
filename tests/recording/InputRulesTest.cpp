// The monitors' rules on events handed to them directly: scroll throttling, area fractions,
// shape indices, key kinds and shortcut texts, and the window log built from looks.
#include "recording/CursorShapeRecorder.h"
#include "recording/KeyTimingMonitor.h"
#include "recording/PointerLogger.h"
#include "recording/WindowLogger.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

PointerEvent pointerEvent(PointerEvent::Action action, double time, QPointF at = {}, int button = 0) {
    PointerEvent e;
    e.action = action;
    e.time = time;
    e.location = at;
    e.button = button;
    return e;
}

TEST(PointerLoggerRules, ScrollsAreKeptAtLeastATenthApartFromTheLastKeptOne) {
    struct Case {
        std::vector<double> times;
        std::vector<double> kept;
    };
    const Case cases[] = {
        {{20.0, 20.05, 20.25, 20.3}, {20.0, 20.25}},
        {{1.0, 1.06, 1.12, 1.18, 1.24}, {1.0, 1.12, 1.24}}, // a dropped scroll does not move the reference
        {{2.0, 2.1}, {2.0, 2.1}},                           // exactly 0.1 later is kept
    };
    for (const Case& c : cases) {
        PointerLogger logger([] { return std::optional<QRectF>(QRectF(0, 0, 100, 100)); });
        for (double t : c.times)
            logger.handle(pointerEvent(PointerEvent::Action::scroll, t));
        EXPECT_EQ(logger.scrolls(), c.kept);
        EXPECT_TRUE(logger.samples().empty());
    }
}

TEST(PointerLoggerRules, PositionsAreUnclampedFractionsAndOnlyPressesClick) {
    PointerLogger logger([] { return std::optional<QRectF>(QRectF(100, 50, 200, 100)); });
    std::vector<Click> pressed;
    logger.onPress = [&](const Click& c) { pressed.push_back(c); };
    logger.handle(pointerEvent(PointerEvent::Action::press, 1, {50, 250}, 1));
    logger.handle(pointerEvent(PointerEvent::Action::release, 2, {300, 150}, 1));
    logger.handle(pointerEvent(PointerEvent::Action::motion, 3, {200, 100}));
    logger.handle(pointerEvent(PointerEvent::Action::press, 4, {200, 100}, 3));
    logger.handle(pointerEvent(PointerEvent::Action::press, 5, {200, 100}, 2));
    logger.handle(pointerEvent(PointerEvent::Action::press, 6, {200, 100}, 9));

    const std::vector<PointerSample> samples{{1, -0.25, 2.0}, {2, 1.0, 1.0}, {3, 0.5, 0.5},
                                             {4, 0.5, 0.5},   {5, 0.5, 0.5}, {6, 0.5, 0.5}};
    EXPECT_EQ(logger.samples(), samples);
    const std::vector<Click> clicks{{1, -0.25, 2.0, Click::Button::left},
                                    {4, 0.5, 0.5, Click::Button::right},
                                    {5, 0.5, 0.5, Click::Button::other},
                                    {6, 0.5, 0.5, Click::Button::other}};
    EXPECT_EQ(logger.clicks(), clicks);
    EXPECT_EQ(pressed, clicks);
}

TEST(PointerLoggerRules, NothingIsNotedWithoutAnAreaOrOverOwnWindows) {
    PointerLogger flat([] { return std::optional<QRectF>(QRectF(0, 0, 0, 100)); });
    flat.start(); // not even the first sample
    flat.handle(pointerEvent(PointerEvent::Action::press, 1, {5, 5}, 1));
    flat.stop();
    EXPECT_TRUE(flat.samples().empty());
    EXPECT_TRUE(flat.clicks().empty());

    PointerLogger logger([] { return std::optional<QRectF>(QRectF(0, 0, 100, 100)); });
    auto own = pointerEvent(PointerEvent::Action::press, 1, {5, 5}, 1);
    own.onOwnWindow = true;
    logger.handle(own);
    EXPECT_TRUE(logger.clicks().empty());
}

CursorImage cursorPicture(QColor color, QPoint hotSpot, QString name = {}, QSize size = {16, 16}) {
    CursorImage c;
    c.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    c.image.fill(color);
    c.hotSpot = hotSpot;
    c.name = std::move(name);
    return c;
}

TEST(CursorShapeRecorderRules, ShapesGetIndicesInOrderAndTheArrowIsMinusOne) {
    const CursorImage arrow = cursorPicture(Qt::white, {0, 0}, QStringLiteral("left_ptr"));
    const CursorImage text = cursorPicture(Qt::black, {4, 8}, QStringLiteral("xterm"));
    const CursorImage hand = cursorPicture(Qt::blue, {6, 0});
    const CursorImage empty{};
    std::vector<CursorImage> shown{arrow, arrow, text, arrow, text, hand, empty, text, arrow};
    std::size_t next = 0;
    CursorShapeRecorder recorder([&]() -> std::optional<CursorImage> { return shown.at(next++); });
    for (std::size_t i = 0; i < shown.size(); ++i)
        recorder.poll();

    std::vector<int> indices;
    for (const auto& c : recorder.changes())
        indices.push_back(c.shape);
    EXPECT_EQ(indices, (std::vector<int>{-1, 0, -1, 0, 1, 0, -1})); // the empty picture changes nothing
    ASSERT_EQ(recorder.shapes().size(), 2u);
    EXPECT_EQ(recorder.shapes()[0].shape, (CursorShape{QStringLiteral("cursor-0.png"), 16, 16, 4, 8}));
    EXPECT_EQ(recorder.shapes()[1].shape.file, QStringLiteral("cursor-1.png"));
}

TEST(CursorShapeRecorderRules, OnlyTheArrowLeavesNoShapeAndRestartingOnTheSameShapeNotesNothing) {
    CursorShapeRecorder recorder([] {
        return std::optional<CursorImage>(cursorPicture(Qt::white, {0, 0}, QStringLiteral("default")));
    });
    recorder.poll();
    recorder.stop();
    recorder.poll();
    EXPECT_TRUE(recorder.shapes().empty());
    ASSERT_EQ(recorder.changes().size(), 1u);
    EXPECT_EQ(recorder.changes()[0].shape, -1);

    const QString folder = QDir::temp().filePath(QStringLiteral("nembor-arrow-only"));
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ASSERT_TRUE(recorder.writeImages(folder));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST(CursorShapeRecorderRules, TheFingerprintTellsHotSpotsAndPixelsApart) {
    const auto base = CursorShapeRecorder::fingerprint(cursorPicture(Qt::black, {4, 8}));
    ASSERT_TRUE(base);
    EXPECT_EQ(base,
              CursorShapeRecorder::fingerprint(cursorPicture(Qt::black, {4, 8}, QStringLiteral("other"))));
    EXPECT_NE(base, CursorShapeRecorder::fingerprint(cursorPicture(Qt::black, {5, 8})));
    EXPECT_NE(base, CursorShapeRecorder::fingerprint(cursorPicture(Qt::red, {4, 8})));
    EXPECT_NE(base, CursorShapeRecorder::fingerprint(cursorPicture(Qt::black, {4, 8}, {}, {8, 32})));
    EXPECT_FALSE(CursorShapeRecorder::fingerprint(CursorImage{}));
}

KeyEvent keyEvent(std::uint32_t keysym, QString text, HeldModifiers held = {}) {
    KeyEvent e;
    e.keysym = keysym;
    e.text = std::move(text);
    e.held = held;
    return e;
}

TEST(KeyTimingMonitorRules, KindsAndShortcutTexts) {
    const HeldModifiers none{};
    const HeldModifiers command{.command = true};
    const HeldModifiers controlOption{.control = true, .option = true};
    const HeldModifiers shiftCommand{.shift = true, .command = true};
    const HeldModifiers option{.option = true};
    struct Case {
        KeyEvent event;
        KeyPress::Kind kind;
        std::optional<QString> shortcut;
    };
    const QString space = QCoreApplication::translate("ShortcutPress", "Space");
    const Case cases[] = {
        {keyEvent(0x73, "s", command), KeyPress::Kind::letter, QStringLiteral("⌘S")},
        {keyEvent(0x65, "e", option), KeyPress::Kind::letter, std::nullopt},
        {keyEvent(0xff51, "", controlOption), KeyPress::Kind::letter, QStringLiteral("⌃⌥←")},
        {keyEvent(0x20, " ", command), KeyPress::Kind::space, QStringLiteral("⌘") + space},
        {keyEvent(0xff0d, "\r", shiftCommand), KeyPress::Kind::returnKey, QStringLiteral("⇧⌘↩")},
        {keyEvent(0xff8d, "\r", none), KeyPress::Kind::returnKey, std::nullopt},
        {keyEvent(0xff09, "\t", none), KeyPress::Kind::letter, std::nullopt},
        {keyEvent(0xff08, "\b", none), KeyPress::Kind::deleteKey, std::nullopt},
        {keyEvent(0xffff, "", none), KeyPress::Kind::deleteKey, std::nullopt},
        {keyEvent(0xffe3, "", command), KeyPress::Kind::letter, std::nullopt}, // Control pressed under Super
    };
    for (const Case& c : cases) {
        auto monitor = KeyTimingMonitor::create(true, true);
        ASSERT_TRUE(monitor);
        monitor->handle(c.event);
        ASSERT_EQ(monitor->keys().size(), 1u);
        EXPECT_EQ(monitor->keys()[0].kind, c.kind) << c.event.keysym;
        if (c.shortcut) {
            ASSERT_EQ(monitor->shortcuts().size(), 1u) << c.event.keysym;
            EXPECT_EQ(monitor->shortcuts()[0].keys, *c.shortcut);
            EXPECT_EQ(monitor->shortcuts()[0].time, monitor->keys()[0].time);
        } else {
            EXPECT_TRUE(monitor->shortcuts().empty()) << c.event.keysym;
        }
    }
}

TEST(KeyTimingMonitorRules, RepeatsPostedKeysPausesAndSwitchesAreHonoured) {
    KeyTimingMonitor::setAcceptsPostedKeys(false);
    auto monitor = KeyTimingMonitor::create(false, true);
    ASSERT_TRUE(monitor);
    monitor->handle(keyEvent(0x61, "a")); // typing off, no modifier: nothing
    KeyEvent repeat = keyEvent(0x73, "s", {.control = true});
    repeat.repeat = true;
    monitor->handle(repeat);
    KeyEvent posted = keyEvent(0x73, "s", {.control = true});
    posted.synthetic = true;
    monitor->handle(posted);
    monitor->pause();
    monitor->handle(keyEvent(0x73, "s", {.control = true}));
    EXPECT_TRUE(monitor->keys().empty());
    EXPECT_TRUE(monitor->shortcuts().empty());
    monitor->resume();
    monitor->handle(keyEvent(0x73, "s", {.control = true}));
    EXPECT_TRUE(monitor->keys().empty());
    ASSERT_EQ(monitor->shortcuts().size(), 1u);
    EXPECT_EQ(monitor->shortcuts()[0].keys, QStringLiteral("⌃S"));
    monitor->stop();
    monitor->stop();
}

using Entry = WindowLogger::Entry;
using Look = WindowLogger::Look;
const QRectF display(0, 0, 1000, 500);

std::vector<double> snapshotTimes(const WindowLog& log) {
    std::vector<double> t;
    for (const auto& s : log.snapshots)
        t.push_back(s.time);
    return t;
}

TEST(WindowLoggerRules, LooksBecomeSnapshotsOnTheVideoClock) {
    const Entry a{11, QRectF(100, 50, 200, 100)};
    const Entry aMoved{11, QRectF(300, 50, 200, 100)};
    const Entry b{22, QRectF(0, 0, 500, 500)};
    const Entry c{33, QRectF(-100, 400, 200, 200)};
    // Recording starts at 10; paused from 13 to 15.
    const std::vector<PauseTimeline::Pause> pauses{{13, 15}};
    const std::vector<Look> looks{
        {9.0, {b}},             // before the first frame: replaced by the next look
        {9.5, {a, b}},          // the windows at time 0
        {12.0001, {a}},         // b closed: 2.0
        {12.0004, {a, c}},      // the same millisecond: replaces, c gets id 3
        {13.5, {aMoved}},       // during the pause
        {14.5, {aMoved, c}},    // still paused: the windows at the resume win, at 3.0
        {16.0, {aMoved, c, b}}, // b comes back with its id, at 4.0
        {30.0, {c}},            // beyond the duration: cut
    };
    const WindowLog log = WindowLogger::buildLog(looks, display, pauses, 10.0, 5.0);
    ASSERT_EQ(snapshotTimes(log), (std::vector<double>{0, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(log.interval, 0.1);
    const NormalizedBox aBox{0.1, 0.1, 0.2, 0.2};
    const NormalizedBox aMovedBox{0.3, 0.1, 0.2, 0.2};
    const NormalizedBox bBox{0, 0, 0.5, 1};
    const NormalizedBox cBox{-0.1, 0.8, 0.2, 0.4}; // partly beyond the display: not clamped
    // Ids in order of first appearance in any look, replaced ones included: b 1, a 2, c 3.
    EXPECT_EQ(log.snapshots[0].windows, (std::vector<WindowLog::Window>{{2, aBox}, {1, bBox}}));
    EXPECT_EQ(log.snapshots[1].windows, (std::vector<WindowLog::Window>{{2, aBox}, {3, cBox}}));
    EXPECT_EQ(log.snapshots[2].windows, (std::vector<WindowLog::Window>{{2, aMovedBox}, {3, cBox}}));
    EXPECT_EQ(log.snapshots[3].windows,
              (std::vector<WindowLog::Window>{{2, aMovedBox}, {3, cBox}, {1, bBox}}));
}

TEST(WindowLoggerRules, AStillScreenGivesOneSnapshotAndRepeatsMerge) {
    const Entry a{1, QRectF(0, 0, 100, 100)};
    const Entry b{2, QRectF(0, 0, 50, 50)};
    EXPECT_EQ(snapshotTimes(WindowLogger::buildLog({{100, {a}}}, display, {}, 100.5, 60)),
              (std::vector<double>{0}));
    // The look at the same moment turns snapshot 1 back into snapshot 0's windows: merged away.
    const WindowLog log =
        WindowLogger::buildLog({{100, {a}}, {101, {b}}, {101.0002, {a}}, {102, {b}}}, display, {}, 100, 60);
    EXPECT_EQ(snapshotTimes(log), (std::vector<double>{0, 2}));
}

TEST(WindowLoggerRules, OnlyOrdinaryVisibleWindowsOfOtherProcessesInsideTheAreaAreKept) {
    auto window = [](std::uint32_t id, QRectF frame) {
        WindowInfo w;
        w.id = id;
        w.frame = frame;
        w.ordinary = true;
        w.pid = 500;
        return w;
    };
    std::vector<WindowInfo> windows{window(1, {10, 10, 100, 100}),  window(2, {10, 10, 1, 300}),
                                    window(3, {10, 10, 100, 100}),  window(4, {10, 10, 100, 100}),
                                    window(5, {10, 10, 100, 100}),  window(6, {2000, 10, 100, 100}),
                                    window(7, {-50, 10, 100, 100}), window(8, {10, 10, 100, 100})};
    windows[2].ordinary = false; // a menu, dock or floating panel
    windows[3].opacity = 0.0;
    windows[4].pid = 42; // this process
    windows[7].pid = 0;  // owner unknown: kept
    windows[7].opacity = 0.5;
    const auto kept = WindowLogger::keepVisible(windows, display, 42);
    std::vector<std::uint32_t> ids;
    for (const auto& [id, frame] : kept)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 7, 8}));
}

TEST(WindowLoggerRules, NoAreaEverSeenGivesNoLog) {
    WindowLogger logger([] { return std::optional<QRectF>(); }, [] { return std::vector<WindowInfo>{}; });
    logger.sample();
    EXPECT_FALSE(logger.windowLog({}, 0, 10));
}

} // namespace
} // namespace nembor
