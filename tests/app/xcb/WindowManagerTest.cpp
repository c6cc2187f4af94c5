// The window manager that the tests on the shared X display start: once it is gone, the root window
// is as it found it, so that a test run after it does not take its lists for a running manager's.
#include "support/WindowManager.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(TestWindowManager, LeavesTheRootWindowAsItFoundIt) {
    QStringList found = test::rootPropertyNames();
    auto windowManager = test::WindowManager::start();
    ASSERT_TRUE(windowManager) << "openbox did not start";
    windowManager.reset();
    QStringList left = test::rootPropertyNames();
    found.sort();
    left.sort();
    EXPECT_EQ(left, found);
}

} // namespace
} // namespace nembor
