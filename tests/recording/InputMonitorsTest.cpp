// The monitors on a real X display (Xvfb under scripts/test), driven with XTest.
#include "model/ProjectLibrary.h"
#include "platform/input/OwnWindows.h"
#include "platform/input/SyntheticDesktop.h"
#include "recording/AddStepHotKey.h"
#include "recording/CursorShapeRecorder.h"
#include "recording/GuideClickMonitor.h"
#include "recording/KeyTimingMonitor.h"
#include "recording/PointerLogger.h"
#include "recording/WindowLogger.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// Runs the event loop until the condition holds; false when it still does not after five seconds.
bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(5000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// Lets the event loop handle what has arrived, for checks that something did not happen.
void settle() {
    QDeadlineTimer deadline(150);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

namespace keys {
constexpr std::uint32_t s = 0x73, e = 0x65, a = 0x61;
constexpr std::uint32_t left = 0xff51, returnKey = 0xff0d, keypadEnter = 0xff8d, tab = 0xff09;
constexpr std::uint32_t controlL = 0xffe3, shiftL = 0xffe1, altL = 0xffe9, superL = 0xffeb;
} // namespace keys

SyntheticDesktop::WindowOptions options(const std::function<void(SyntheticDesktop::WindowOptions&)>& set) {
    SyntheticDesktop::WindowOptions o;
    set(o);
    return o;
}

class InputMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = SyntheticDesktop::open();
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        desk = std::move(*opened);
    }
    void TearDown() override { desk.reset(); }

    void chord(const std::vector<std::uint32_t>& symbols) {
        for (auto s : symbols)
            desk->key(s, true);
        for (auto it = symbols.rbegin(); it != symbols.rend(); ++it)
            desk->key(*it, false);
        desk->sync();
    }

    // Does one thing and waits until `count` grew. The pointer's place is read as each event is
    // handled, so a script leaves the monitors time to handle one press before the pointer moves
    // on, as a person's hand does.
    void act(const std::function<void()>& what, const std::function<std::size_t()>& count) {
        const std::size_t before = count();
        what();
        desk->sync();
        ASSERT_TRUE(eventually([&] { return count() > before; }));
    }

    std::unique_ptr<SyntheticDesktop> desk;
};

// Registers a window as one of ours for the scope (X reuses window ids, so none may stay behind).
struct OwnWindow {
    explicit OwnWindow(std::uint32_t window) : id(window) { OwnWindows::add(id); }
    ~OwnWindow() { OwnWindows::remove(id); }
    std::uint32_t id;
};

TEST_F(InputMonitors, PointerLoggerNotesFractionsClicksAndThrottledScrolls) {
    const QRectF area(100, 200, 800, 400);
    desk->movePointer({500, 400});
    desk->sync();
    PointerLogger logger([area] { return std::optional<QRectF>(area); });
    std::vector<Click> pressed;
    logger.onPress = [&](const Click& c) { pressed.push_back(c); };
    logger.start();
    logger.start(); // one listener, one first sample
    ASSERT_TRUE(logger.running());
    ASSERT_EQ(logger.samples().size(), 1u);
    EXPECT_DOUBLE_EQ(logger.samples()[0].x, 0.5);
    EXPECT_DOUBLE_EQ(logger.samples()[0].y, 0.5);

    const auto samples = [&] { return logger.samples().size(); };
    act([&] { desk->movePointer({900, 600}); }, samples);
    EXPECT_DOUBLE_EQ(logger.samples().back().x, 1.0);
    EXPECT_DOUBLE_EQ(logger.samples().back().y, 1.0);

    act([&] { desk->movePointer({60, 100}); }, samples); // outside the area
    int x = 300;
    for (int button : {1, 3, 2}) {
        act([&] { desk->button(button, true); }, samples);
        act([&] { desk->button(button, false); }, samples);
        act([&] { desk->movePointer({x, 300}); }, samples);
        x += 10;
    }
    ASSERT_EQ(logger.clicks().size(), 3u);
    EXPECT_DOUBLE_EQ(logger.clicks()[0].x, -0.05);
    EXPECT_DOUBLE_EQ(logger.clicks()[0].y, -0.25);
    EXPECT_EQ(logger.clicks()[0].button, Click::Button::left);
    EXPECT_EQ(logger.clicks()[1].button, Click::Button::right);
    EXPECT_EQ(logger.clicks()[2].button, Click::Button::other);
    EXPECT_DOUBLE_EQ(logger.clicks()[1].x, 0.25);
    EXPECT_EQ(pressed, logger.clicks());
    EXPECT_EQ(logger.samples().size(), 12u); // every move, press and release is a sample
    EXPECT_TRUE(logger.scrolls().empty());

    constexpr int wheelSteps = 6;
    for (int i = 0; i < wheelSteps; ++i)
        desk->click(i % 2 ? 5 : 4);
    desk->sync();
    ASSERT_TRUE(eventually([&] { return !logger.scrolls().empty(); }));
    settle();
    EXPECT_LT(logger.scrolls().size(), std::size_t(wheelSteps));
    for (std::size_t i = 1; i < logger.scrolls().size(); ++i)
        EXPECT_GE(logger.scrolls()[i] - logger.scrolls()[i - 1], PointerLogger::scrollInterval);

    const auto notedBefore = logger.samples().size();
    logger.stop();
    desk->movePointer({400, 400});
    desk->sync();
    settle();
    EXPECT_EQ(logger.samples().size(), notedBefore);
    logger.start(); // the lists stay; a fresh first sample follows them
    EXPECT_EQ(logger.samples().size(), notedBefore + 1);
    EXPECT_DOUBLE_EQ(logger.samples().back().x, 0.375);
    logger.stop();
}

TEST_F(InputMonitors, PressesOnOurOwnWindowsAreNotNoted) {
    const OwnWindow bar(desk->createWindow(QRect(1000, 100, 200, 100)));
    PointerLogger logger([] { return std::optional<QRectF>(QRectF(0, 0, 1920, 1080)); });
    int guideClicks = 0;
    GuideClickMonitor guide([&](QPointF, double, Click::Button) { ++guideClicks; });
    logger.start();
    guide.start();

    desk->movePointer({1100, 150}); // on our window: nothing noted
    desk->click(1);
    desk->sync();
    settle();
    act([&] { desk->movePointer({500, 500}); }, [&] { return logger.samples().size(); });
    act([&] { desk->click(1); }, [&] { return logger.clicks().size(); });
    ASSERT_TRUE(eventually([&] { return guideClicks == 1; }));
    settle();
    EXPECT_EQ(logger.clicks().size(), 1u);
    EXPECT_EQ(guideClicks, 1);
    EXPECT_DOUBLE_EQ(logger.clicks()[0].x, 500.0 / 1920.0);
    logger.stop();
    guide.stop();
}

TEST_F(InputMonitors, WindowBoundsOfAKnownAndAnUnknownWindow) {
    const std::uint32_t w = desk->createWindow(QRect(40, 60, 320, 240));
    EXPECT_EQ(PointerLogger::windowBounds(w), std::optional<QRectF>(QRectF(40, 60, 320, 240)));
    EXPECT_FALSE(PointerLogger::windowBounds(0x7ffffff0u));
}

TEST_F(InputMonitors, GuideClickMonitorReportsPressesWithTheirButtonsOnly) {
    std::vector<std::pair<QPointF, Click::Button>> presses;
    GuideClickMonitor monitor([&](QPointF at, double, Click::Button b) { presses.emplace_back(at, b); });
    monitor.start();
    monitor.start();
    desk->movePointer({700, 300});
    const auto count = [&] { return presses.size(); };
    for (int button : {1, 3, 2, 8})
        act([&] { desk->click(button); }, count);
    act([&] { desk->button(1, true); }, count);
    desk->movePointer({710, 320}); // a drag
    desk->button(1, false);
    desk->click(4); // a wheel step
    desk->sync();
    settle();
    ASSERT_EQ(presses.size(), 5u);
    EXPECT_EQ(presses[0], std::make_pair(QPointF(700, 300), Click::Button::left));
    EXPECT_EQ(presses[1].second, Click::Button::right);
    EXPECT_EQ(presses[2].second, Click::Button::other);
    EXPECT_EQ(presses[3].second, Click::Button::other);
    EXPECT_EQ(presses[4].second, Click::Button::left);
    monitor.stop();
    monitor.stop();
    desk->click(1);
    desk->sync();
    settle();
    EXPECT_EQ(presses.size(), 5u);
}

TEST_F(InputMonitors, KeyTimingMonitorNotesKindsAndShortcutTexts) {
    KeyTimingMonitor::setAcceptsPostedKeys(true);
    auto monitor = KeyTimingMonitor::create(true, true);
    ASSERT_TRUE(monitor);
    chord({keys::superL, keys::s});
    chord({keys::controlL, keys::altL, keys::left});
    chord({keys::shiftL, keys::superL, keys::returnKey});
    chord({keys::altL, keys::e});
    chord({keys::keypadEnter});
    chord({keys::tab});
    desk->key(keys::a, true); // held: a second press without a release is a repeat
    desk->key(keys::a, true);
    desk->key(keys::a, false);
    desk->sync();
    // Every key noted: modifiers count as keys too (Super, s, Control, Alt, Left, Shift, Super,
    // Return, Alt, e, Enter, Tab, a).
    ASSERT_TRUE(eventually([&] { return monitor->keys().size() >= 13; }));
    settle();
    EXPECT_EQ(monitor->keys().size(), 13u);
    std::vector<QString> texts;
    for (const auto& s : monitor->shortcuts())
        texts.push_back(s.keys);
    EXPECT_EQ(texts,
              (std::vector<QString>{QStringLiteral("⌘S"), QStringLiteral("⌃⌥←"), QStringLiteral("⇧⌘↩")}));
    const auto& k = monitor->keys();
    EXPECT_EQ(k[7].kind, KeyPress::Kind::returnKey);
    EXPECT_EQ(k[10].kind, KeyPress::Kind::returnKey);
    EXPECT_EQ(k[11].kind, KeyPress::Kind::letter);

    monitor->pause();
    chord({keys::controlL, keys::s});
    settle();
    EXPECT_EQ(monitor->keys().size(), 13u);
    monitor->resume();
    chord({keys::controlL, keys::s});
    ASSERT_TRUE(eventually([&] { return monitor->shortcuts().size() == 4; }));
    EXPECT_EQ(monitor->shortcuts().back().keys, QStringLiteral("⌃S"));
    monitor->stop();

    KeyTimingMonitor::setAcceptsPostedKeys(false); // as in the application: posted keys are no typing
    auto strict = KeyTimingMonitor::create(true, true);
    ASSERT_TRUE(strict);
    chord({keys::controlL, keys::s});
    settle();
    EXPECT_TRUE(strict->keys().empty());
    EXPECT_TRUE(strict->shortcuts().empty());
}

TEST_F(InputMonitors, CursorChangesGiveShapeIndicesAndPictures) {
    desk->movePointer({5, 5});
    desk->createWindow(QRect(300, 300, 200, 200),
                       options([](auto& o) { o.cursorName = QStringLiteral("xterm"); }));
    desk->createWindow(QRect(600, 300, 200, 200),
                       options([](auto& o) { o.cursorName = QStringLiteral("left_ptr"); }));
    desk->sync();
    CursorShapeRecorder recorder;
    recorder.start();
    ASSERT_EQ(recorder.changes().size(), 1u); // the root window's cursor, whatever it is
    const int rootShape = recorder.changes()[0].shape;

    auto shapeAfterMove = [&](QPoint to) {
        desk->movePointer(to);
        desk->sync();
        const auto before = recorder.changes().size();
        EXPECT_TRUE(eventually([&] { return recorder.changes().size() > before; })) << to.x();
        return recorder.changes().back().shape;
    };
    const int textShape = shapeAfterMove({400, 400});
    EXPECT_NE(textShape, rootShape);
    EXPECT_GE(textShape, 0);
    EXPECT_EQ(shapeAfterMove({700, 400}), -1); // the arrow
    EXPECT_EQ(shapeAfterMove({420, 420}), textShape);
    recorder.stop();

    const auto& shape = recorder.shapes().at(std::size_t(textShape));
    EXPECT_EQ(shape.shape.file, QStringLiteral("cursor-%1.png").arg(textShape));
    EXPECT_GT(shape.shape.width, 0);
    EXPECT_GT(shape.shape.height, 0);

    QTemporaryDir folder;
    ASSERT_TRUE(recorder.writeImages(folder.path()));
    QImageReader reader(QDir(folder.path()).filePath(shape.shape.file));
    EXPECT_EQ(reader.format(), QByteArray("png"));
    EXPECT_EQ(reader.size(), QSize(int(shape.shape.width), int(shape.shape.height)));
}

TEST_F(InputMonitors, AWindowMovedDuringLoggingShowsInTheWindowLog) {
    const std::uint32_t moving = desk->createWindow(QRect(192, 108, 384, 216));
    desk->createWindow(QRect(10, 10, 1, 300));
    desk->createWindow(QRect(900, 900, 100, 100), options([](auto& o) { o.overrideRedirect = true; }));
    desk->createWindow(QRect(900, 100, 100, 100),
                       options([](auto& o) { o.pid = QCoreApplication::applicationPid(); }));
    desk->createWindow(QRect(900, 500, 100, 100), options([](auto& o) { o.opacity = 0.0; }));
    WindowLogger logger([] { return std::optional<QRectF>(QRectF(0, 0, 1920, 1080)); });
    logger.start();
    const double start = logger.looks().at(0).time;
    desk->moveWindow(moving, {960, 540});
    ASSERT_TRUE(eventually([&] { return logger.looks().size() >= 2; }));
    logger.stop();

    const auto log = logger.windowLog({}, start, 60);
    ASSERT_TRUE(log);
    ASSERT_EQ(log->snapshots.size(), 2u);
    EXPECT_EQ(log->snapshots[0].time, 0);
    EXPECT_EQ(log->snapshots[0].windows,
              (std::vector<WindowLog::Window>{{1, NormalizedBox{0.1, 0.1, 0.2, 0.2}}}));
    EXPECT_GT(log->snapshots[1].time, 0);
    EXPECT_EQ(log->snapshots[1].windows,
              (std::vector<WindowLog::Window>{{1, NormalizedBox{0.5, 0.5, 0.2, 0.2}}}));

    QTemporaryDir package;
    ASSERT_TRUE(ProjectLibrary::writeWindowLog(*log, package.path()));
    QFile file(QDir(package.path()).filePath(QStringLiteral("windows.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto read = WindowLog::decode(file.readAll());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->snapshots.back().windows.at(0).box.x, 0.5);
}

TEST_F(InputMonitors, TheWindowManagersStackingListGivesTheOrderFrontToBackWhileTheManagerRuns) {
    const std::uint32_t back = desk->createWindow(QRect(100, 100, 300, 300));
    const std::uint32_t front = desk->createWindow(QRect(200, 200, 300, 300));
    const std::uint32_t unlisted = desk->createWindow(QRect(700, 200, 300, 300));
    // Our windows in the order the logger saw them, front to back.
    const auto seen = [&](SyntheticDesktop::ManagerCheck check) {
        desk->publishStacking({back, front}, check);
        WindowLogger logger([] { return std::optional<QRectF>(QRectF(0, 0, 1920, 1080)); });
        logger.sample();
        desk->publishStacking({});
        std::vector<std::uint32_t> ids;
        for (const auto& look : logger.looks())
            for (const auto& [id, frame] : look.windows)
                if (id == back || id == front || id == unlisted) ids.push_back(id);
        return ids;
    };
    // Not in the list: not an application window.
    EXPECT_EQ(seen(SyntheticDesktop::ManagerCheck::live), (std::vector<std::uint32_t>{front, back}));
    // The list of a manager that went away: the root's children serve.
    for (const auto check : {SyntheticDesktop::ManagerCheck::gone, SyntheticDesktop::ManagerCheck::notItself})
        EXPECT_EQ(seen(check), (std::vector<std::uint32_t>{unlisted, front, back})) << int(check);
}

TEST_F(InputMonitors, TheHotKeyRunsItsActionOncePerPressAndIsRefusedWhenHeld) {
    int runs = 0;
    auto hotKey = AddStepHotKey::registerHotKey([&] { ++runs; });
    ASSERT_TRUE(hotKey);
    EXPECT_FALSE(AddStepHotKey::registerHotKey([] {})); // held by the first: refused, nothing left behind

    chord({keys::controlL, keys::altL, keys::superL, keys::s});
    ASSERT_TRUE(eventually([&] { return runs >= 1; }));
    chord({keys::controlL, keys::altL, keys::s}); // without Super: not the hot key
    settle();
    EXPECT_EQ(runs, 1);

    hotKey->unregisterHotKey();
    hotKey->unregisterHotKey();
    auto again = AddStepHotKey::registerHotKey([&] { runs += 10; });
    ASSERT_TRUE(again); // the first one let go of every variant
    chord({keys::controlL, keys::altL, keys::superL, keys::s});
    ASSERT_TRUE(eventually([&] { return runs == 11; }));
}

} // namespace
} // namespace nembor
