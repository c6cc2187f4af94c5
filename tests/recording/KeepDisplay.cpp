// Keeps one connection to the test display open for the whole test program: an X server without
// clients resets itself, and a connection made while it resets is refused, which would make a
// monitor made right after another one was destroyed fail at random.
#include "platform/input/SyntheticDesktop.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

class KeepDisplay : public ::testing::Environment {
public:
    void SetUp() override {
        auto opened = SyntheticDesktop::open();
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
