#include "platform/core/ThreadPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace nembor {
namespace {

int niceness(pid_t thread) {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

// The lower priority belongs to the calling thread and the threads it starts afterwards (a
// decoder's workers); the rest of the process keeps its own.
TEST(ThreadPriority, LowersTheCallingThreadAndWhatItStartsOnly) {
    const pid_t caller = gettid();
    const int before = niceness(caller);
    int was = 0;
    int lowered = 0;
    int started = 0;
    std::thread([&] {
        was = niceness(gettid());
        lowerCurrentThreadPriority();
        lowered = niceness(gettid());
        std::thread([&] { started = niceness(gettid()); }).join();
    }).join();
    EXPECT_EQ(lowered, std::min(was + 10, 19));
    EXPECT_EQ(started, lowered);
    EXPECT_EQ(niceness(caller), before);
}

} // namespace
} // namespace nembor
