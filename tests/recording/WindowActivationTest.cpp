// Bringing a recorded window to the front on the test display (no window manager runs there).
#include "platform/capture/TestPatternWindow.h"
#include "platform/input/WindowList.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

namespace nembor {
namespace {

TEST(WindowList, ActivateBringsACoveredWindowToTheFront) {
    const int slot = int(getpid() % 8);
    const QPoint origin(900 + slot * 20, 500);
    auto lower = TestPatternWindow::open(QRect(origin, QSize(200, 150)), u"Lower"_qs);
    auto upper = TestPatternWindow::open(QRect(origin + QPoint(40, 40), QSize(200, 150)), u"Upper"_qs);
    ASSERT_TRUE(lower && upper);
    auto list = WindowList::open();
    ASSERT_TRUE(list);
    const auto frontOf = [&] {
        for (const WindowInfo& w : (*list)->onScreen())
            if (w.id == (*lower)->id() || w.id == (*upper)->id()) return w.id;
        return std::uint32_t(0);
    };
    ASSERT_EQ(frontOf(), (*upper)->id());
    ASSERT_TRUE((*list)->activate((*lower)->id()));
    EXPECT_EQ(frontOf(), (*lower)->id());
    EXPECT_FALSE((*list)->activate(0x7ffffff0)); // no such window
}

} // namespace
} // namespace nembor
