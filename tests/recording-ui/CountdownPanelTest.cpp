#include "recording-ui/CountdownPanel.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// Short waits: the tests check the order of what happens, not the length of a second.
constexpr CountdownPanel::Timing quick{30, 10, 20};

TEST(CountdownPanel, CountsDownCentredOnTheScreenThenHidesAndReportsOnce) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    int done = 0;
    bool goneWhenDone = false;
    QPointer<CountdownPanel> panel;
    panel = CountdownPanel::start(
        screen, 3,
        [&] {
            ++done;
            goneWhenDone = !panel || panel->isHidden();
        },
        quick);
    ASSERT_NE(panel, nullptr);
    std::vector<int> shown{panel->number()};
    QObject::connect(panel, &CountdownPanel::numberShown, [&](int n) { shown.push_back(n); });

    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->findChild<QLabel*>()->text(), QStringLiteral("3"));
    const QRect frame = screen->geometry();
    EXPECT_EQ(panel->size(), QSize(180, 180));
    EXPECT_EQ(panel->geometry().center(), frame.center());
    const Qt::WindowFlags flags = panel->windowFlags();
    for (Qt::WindowType flag : {Qt::Tool, Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint,
                                Qt::WindowDoesNotAcceptFocus, Qt::WindowTransparentForInput})
        EXPECT_TRUE(flags.testFlag(flag)) << int(flag);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));

    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 5000));
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(goneWhenDone);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isNull(); }, 2000));
    QTest::qWait(100);
    EXPECT_EQ(done, 1);
}

TEST(CountdownPanel, NoScreenOrNoSecondsShowsNothingAndStillReports) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const std::pair<QScreen*, int> cases[] = {{nullptr, 3}, {screen, 0}, {screen, -2}};
    for (const auto& [where, seconds] : cases) {
        int done = 0;
        EXPECT_EQ(CountdownPanel::start(
                      where, seconds, [&] { ++done; }, quick),
                  nullptr)
            << seconds;
        EXPECT_EQ(done, 0) << "reported before the wait";
        ASSERT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 2000));
    }
}

TEST(CountdownPanel, ACountdownOfOneShowsOnlyOne) {
    int done = 0;
    QPointer<CountdownPanel> panel = CountdownPanel::start(
        QGuiApplication::primaryScreen(), 1, [&] { ++done; }, quick);
    ASSERT_NE(panel, nullptr);
    std::vector<int> shown{panel->number()};
    QObject::connect(panel, &CountdownPanel::numberShown, [&](int n) { shown.push_back(n); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return done == 1; }, 2000));
    EXPECT_EQ(shown, std::vector<int>{1});
}

} // namespace
} // namespace nembor
