#include "render/FrameBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace nembor {
namespace {

TEST(FrameBudget, FramesAtOnceStayWithinTheBudget) {
    FrameBudget budget(100);
    std::atomic<int> inside{0}, most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                const FrameBudget::Place place(budget, QSize(6, 5)); // 30 pixels: three fit
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                --inside;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_LE(most.load(), 3);
    EXPECT_GE(most.load(), 1);
    EXPECT_EQ(budget.inUse(), 0);
}

TEST(FrameBudget, AFrameWaitsForRoomAndAnOversizedFrameRendersAlone) {
    FrameBudget budget(100);
    budget.enter(QSize(10, 6));
    std::atomic<bool> entered{false};
    std::thread second([&] {
        budget.enter(QSize(10, 5));
        entered = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(entered.load());
    budget.leave(QSize(10, 6));
    second.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(budget.inUse(), 50);
    budget.leave(QSize(10, 5));

    // Larger than the whole budget: it does not wait for room that can never be.
    budget.enter(QSize(20, 20));
    EXPECT_EQ(budget.inUse(), 400);
    budget.leave(QSize(20, 20));
    // An empty or inverted size counts nothing.
    budget.enter(QSize(-4, 10));
    EXPECT_EQ(budget.inUse(), 0);
    budget.leave(QSize(-4, 10));
}

} // namespace
} // namespace nembor
