#include "model/BackgroundMusic.h"
#include "composition/SoundBank.h"
#include "model/SoundEvent.h"
#include "model/EditMap.h"
#include "model/PointerLog.h"
#include "platform/core/SettingsStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nembor {
namespace {

// 0-10 s normal, 10-20 s at the given speed, 20-30 s left out, 30-40 s normal.
EditMap mapWithFastMiddle(double speed) {
    EditList edits;
    edits.splits = {10, 20, 30};
    edits.speeds = {{10, speed}};
    edits.removed = {20};
    return EditMap(edits, 40, 0, 0);
}

class SoundEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = std::make_unique<SettingsStore>(dir_.filePath(QStringLiteral("settings.conf")));
        SettingsStore::setShared(store_.get());
    }
    void TearDown() override { SettingsStore::setShared(nullptr); }

    QTemporaryDir dir_;
    std::unique_ptr<SettingsStore> store_;
};

TEST_F(SoundEventsTest, ClicksAndKeysInKeptRangesWithCyclingVariants) {
    PointerLog log;
    for (double t : {1.0, 2.0, 3.0, 4.0, 5.0, 6.0})
        log.clicks.push_back({t, 0.5, 0.5, Click::Button::left});
    log.clicks.push_back({25, 0, 0, Click::Button::right}); // left out
    log.clicks.push_back({12, 0, 0, Click::Button::other}); // fast range: clicks still sound
    log.keys = {{2.0, KeyPress::Kind::letter},   {12, KeyPress::Kind::letter},
                {10, KeyPress::Kind::space},     {31, KeyPress::Kind::deleteKey},
                {32, KeyPress::Kind::returnKey}, {33, KeyPress::Kind::letter}};

    const EditMap fast = mapWithFastMiddle(3);
    const auto events = SoundBank::makeEvents(log, fast, true, true);
    const QString set = QStringLiteral("v9-classic-mechanical-built-in-built-in");
    using K = SoundBank::Kind;
    // A key at 10 s begins the fast range, so it is silent; the click at 12 s plays at 10 + 2/3.
    const std::vector<SoundEvent> want{{1, K::click, 1, set},
                                       {2, K::click, 3, set},
                                       {2, K::key, 1, set},
                                       {3, K::click, 0, set},
                                       {4, K::click, 2, set},
                                       {5, K::click, 4, set},
                                       {6, K::click, 1, set},
                                       {fast.outputTime(12), K::click, 3, set},
                                       {fast.outputTime(31), K::deleteKey, 1, set},
                                       {fast.outputTime(32), K::returnKey, 1, set},
                                       {fast.outputTime(33), K::key, 0, set}};
    EXPECT_EQ(events, want);

    // At 2.001 times keys still sound; a key exactly at the end of a kept range sounds.
    const auto atLimit = SoundBank::makeEvents(log, mapWithFastMiddle(2.001), false, true);
    EXPECT_EQ(atLimit.size(), 6u);
    for (const SoundEvent& e : atLimit)
        EXPECT_NE(e.kind, K::click);

    EXPECT_TRUE(SoundBank::makeEvents(log, fast, false, false).empty());

    // Another set changes every event's signature.
    store_->setText(QStringLiteral("clickSound"), QStringLiteral("studio"));
    EXPECT_EQ(SoundBank::makeEvents(log, fast, true, false).front().set,
              QStringLiteral("v9-studio-mechanical-built-in-built-in"));
}

TEST(BackgroundMusic, HeardRangesFollowTheOutputTimelineAndSkipFastStretches) {
    const std::vector<ClosedRange> speech{{2, 4}, {12, 14}, {18, 32}};
    const auto expectHeard = [&](double speed, const std::vector<ClosedRange>& want) {
        const EditMap map = mapWithFastMiddle(speed);
        const auto heard = BackgroundMusic::heardRanges(speech, map);
        ASSERT_EQ(heard.size(), want.size()) << speed;
        for (std::size_t i = 0; i < heard.size(); ++i) {
            EXPECT_NEAR(heard[i].lower, want[i].lower, 1e-9) << speed << " " << i;
            EXPECT_NEAR(heard[i].upper, want[i].upper, 1e-9) << speed << " " << i;
        }
    };
    // Sped up 3 times: the middle is silent. Speech over the left-out part is heard only after it.
    expectHeard(3, {{2, 4}, {10 + 10.0 / 3, 12 + 10.0 / 3}});
    // Sped up 2 times: heard, at half length.
    expectHeard(2, {{2, 4}, {11, 12}, {14, 15}, {15, 17}});
}

} // namespace
} // namespace nembor
