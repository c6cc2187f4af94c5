// Keeps one connection to the test display open for the whole test program: an X server without
// clients resets itself, and a connection made while it resets is refused, which would make a
// monitor made right after another one was destroyed fail at random.
#include "platform/input/SyntheticDesktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace nembor {
namespace {

class KeepDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        // The previous test program may just have closed the last connection: wait out the reset.
        auto opened = SyntheticDesktop::open();
        for (int attempt = 0; !opened && attempt < 40; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            opened = SyntheticDesktop::open();
        }
        ASSERT_TRUE(opened) << opened.error().message.toStdString();
        held = std::move(*opened);
    }
    void TearDown() override { held.reset(); }

private:
    std::unique_ptr<SyntheticDesktop> held;
};

[[maybe_unused]] ::testing::Environment* const keepDisplay =
    ::testing::AddGlobalTestEnvironment(new KeepDisplay);

} // namespace
} // namespace nembor
