// The screen stream's clock on made-up wake-up times: which tick each look belongs to and how
// every tick is counted.
#include "platform/capture/CaptureTicks.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace nembor {
namespace {

using Outcome = CaptureTicks::Outcome;

struct Look {
    double now;      // when the stream woke, in ticks after the first look (10 fps: tenths of a second)
    bool changed;    // whether the screen had changed since the last picture
    Outcome outcome; // what the look made of its tick
    double stamped;  // the tick the picture is stamped with, in ticks after the start
    std::optional<double> changedAt = std::nullopt; // when the change came, in ticks, when known
};

struct Case {
    const char* name;
    std::vector<Look> looks;
    ScreenStreamStatistics expected; // delivered, skipped, missed, exhausted, unchanged
};

TEST(CaptureTicks, EveryTickIsCountedOnceAndAPictureTakenLateKeepsItsOwnTick) {
    const double start = 1000.3; // an arbitrary monotonic time, not a round number
    const std::vector<Case> cases = {
        {"on time: a picture, then still, then a picture",
         {{0, true, Outcome::picture, 0},
          {1.0001, false, Outcome::unchanged, 1},
          {2.0003, true, Outcome::picture, 2}},
         {2, 0, 0, 0, 1}},
        {"late within its tick: stamped with the tick, nothing passed over",
         {{0, true, Outcome::picture, 0},
          {1.9, true, Outcome::picture, 1},
          {2.05, true, Outcome::picture, 2}},
         {3, 0, 0, 0, 0}},
        {"held up for three ticks while the screen changed: two missed, the picture in the tick it is taken",
         {{0, true, Outcome::picture, 0}, {3.4, true, Outcome::picture, 3}, {4, true, Outcome::picture, 4}},
         {3, 2, 2, 0, 0}},
        {"held up, the change known to have come halfway through tick 3: ticks 4 and 5 missed, 1 to 3 "
         "unchanged",
         {{0, true, Outcome::picture, 0}, {6.2, true, Outcome::picture, 6, 3.5}},
         {2, 2, 2, 0, 3}},
        {"held up, the change came within the tick looked at: no tick missed",
         {{0, true, Outcome::picture, 0}, {4.5, true, Outcome::picture, 4, 4.2}},
         {2, 0, 0, 0, 3}},
        {"held up, the change came exactly as a tick began: that tick missed",
         {{0, true, Outcome::picture, 0}, {3.5, true, Outcome::picture, 3, 2}},
         {2, 1, 1, 0, 1}},
        {"held up while the screen stayed still: the ticks passed over are unchanged",
         {{0, true, Outcome::picture, 0}, {5.5, false, Outcome::unchanged, 5}},
         {1, 0, 0, 0, 5}},
        {"every buffer held: counted as a changed picture not taken, the next tick tries again",
         {{0, true, Outcome::picture, 0}, {1, true, Outcome::noBuffer, 1}, {2, true, Outcome::picture, 2}},
         {2, 1, 0, 1, 0}},
        {"woken early or twice in one tick: the look belongs to the next tick, never the same one again",
         {{0, true, Outcome::picture, 0},
          {0.5, true, Outcome::picture, 1},
          {0.99999999, false, Outcome::unchanged, 2}},
         {2, 0, 0, 0, 1}},
        {"woken a hair before a tick's start by rounding: that tick",
         {{0, true, Outcome::picture, 0}, {2.9999999999, true, Outcome::picture, 3}},
         {2, 2, 2, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureTicks ticks(10);
        EXPECT_EQ(ticks.nextTime(), 0); // the first look is due at once
        double last = 0;
        for (const Look& look : c.looks) {
            const std::optional<double> at =
                look.changedAt ? std::optional<double>(start + *look.changedAt / 10) : std::nullopt;
            const double stamped = ticks.begin(start + look.now / 10, look.changed, at);
            EXPECT_NEAR(stamped, start + look.stamped / 10, 1e-9) << "look at " << look.now;
            EXPECT_NEAR(ticks.nextTime(), start + (look.stamped + 1) / 10, 1e-9);
            ticks.end(look.outcome);
            last = look.stamped;
        }
        const ScreenStreamStatistics got = ticks.statistics();
        EXPECT_EQ(got.framesDelivered, c.expected.framesDelivered);
        EXPECT_EQ(got.framesSkipped, c.expected.framesSkipped);
        EXPECT_EQ(got.ticksMissed, c.expected.ticksMissed);
        EXPECT_EQ(got.buffersExhausted, c.expected.buffersExhausted);
        EXPECT_EQ(got.ticksUnchanged, c.expected.ticksUnchanged);
        EXPECT_EQ(got.ticks(), std::int64_t(last) + 1); // every tick from the first look to the last
    }
}

TEST(CaptureTicks, ServerTimesAreReadOnTheCaptureClockWhenTheyCanBeOnIt) {
    // The server's milliseconds are the capture clock's, modulo 2^32.
    const double now = 5'000'000.2345; // 5,000,000,234 ms: wrapped once as a server time
    const std::uint32_t nowMs = std::uint32_t(5'000'000'234LL % (1LL << 32));
    struct Row {
        std::uint32_t server;
        std::optional<double> expected;
    };
    const std::vector<Row> rows = {
        {nowMs, 5'000'000.234},        // this millisecond, from its start
        {nowMs - 16, 5'000'000.218},   // a tick ago
        {nowMs - 5000, 4'999'995.234}, // the oldest accepted
        {nowMs - 5001, std::nullopt},  // older: another clock
        {nowMs + 3, std::nullopt},     // from the future: another clock
    };
    for (const Row& row : rows) {
        const auto got = CaptureTicks::fromServerTime(row.server, now);
        ASSERT_EQ(got.has_value(), row.expected.has_value()) << row.server;
        if (got) {
            EXPECT_NEAR(*got, *row.expected, 1e-6) << row.server;
        }
    }
    // Just after the server's time wrapped around.
    EXPECT_NEAR(*CaptureTicks::fromServerTime(0xffffffffu, 4294967.2961), 4294967.295, 1e-6);
}

TEST(CaptureTicks, ARestartedClockBeginsAtItsNextLookAndTheCountsGoOn) {
    CaptureTicks ticks(10);
    ticks.begin(50.0, true);
    ticks.end(CaptureTicks::Outcome::picture);
    ticks.restartClock(); // a pause: the time until the next look is no tick of the stream
    EXPECT_EQ(ticks.nextTime(), 0);
    EXPECT_DOUBLE_EQ(ticks.begin(80.03, true), 80.03);
    ticks.end(CaptureTicks::Outcome::picture);
    EXPECT_DOUBLE_EQ(ticks.nextTime(), 80.13);
    EXPECT_EQ(ticks.statistics().framesDelivered, 2);
    EXPECT_EQ(ticks.statistics().ticks(), 2);
}

} // namespace
} // namespace nembor
