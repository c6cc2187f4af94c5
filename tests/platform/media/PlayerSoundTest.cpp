// The player's sound through a PulseAudio daemon of the test's own with one null sink.
#include "platform/media/Player.h"
#include "support/PulseServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>
#include <thread>

namespace nembor {
namespace {

void runEventsFor(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A 440 Hz tone that counts what has been read of it.
class ToneStream : public PlayerAudioStream {
public:
    explicit ToneStream(std::shared_ptr<std::atomic<std::int64_t>> counter) : read_(std::move(counter)) {}
    bool read(std::span<float> out) override {
        for (std::size_t i = 0; i < out.size() / 2; ++i) {
            const float v = 0.3f * float(std::sin(2 * std::numbers::pi * 440 * double(at++) / 48000));
            out[2 * i] = out[2 * i + 1] = v;
        }
        *read_ += std::int64_t(out.size() / 2);
        return true;
    }

private:
    std::shared_ptr<std::atomic<std::int64_t>> read_;
    std::int64_t at = 0;
};

class ToneItem : public PlayerItem {
public:
    MediaTime duration() const override { return MediaTime::fromSeconds(10); }
    int frameRate() const override { return 30; }
    void requestFrame(MediaTime, FrameDone done) override {
        QImage picture(4, 4, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::black);
        done(picture);
    }
    std::unique_ptr<PlayerAudioStream> openAudio(MediaTime from) override {
        openedAt.push_back(from);
        return std::make_unique<ToneStream>(samplesRead);
    }

    std::vector<MediaTime> openedAt;
    std::shared_ptr<std::atomic<std::int64_t>> samplesRead = std::make_shared<std::atomic<std::int64_t>>(0);
};

TEST(PlayerSound, GoesOutThroughTheAudioDeviceAndMovesThePlayhead) {
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    Player player;
    auto item = std::make_shared<ToneItem>();
    player.replaceItem(item);
    player.seek(1.0);
    const auto started = std::chrono::steady_clock::now();
    player.play();
    ASSERT_TRUE(player.hasAudioOutput());
    EXPECT_EQ(item->openedAt, std::vector{MediaTime{600}});

    // The null sink takes its first block before it plays on in step: wait for the sound to go.
    const auto deadline = started + std::chrono::seconds(20);
    while (player.currentTime() < 1.25 && std::chrono::steady_clock::now() < deadline)
        runEventsFor(std::chrono::milliseconds(20));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The playhead follows the sound: on, but never ahead of the time that has passed.
    EXPECT_GE(player.currentTime(), 1.25);
    EXPECT_LE(player.currentTime() - 1.0, wall);
    EXPECT_GT(item->samplesRead->load(), 0);

    // A refresh while playing goes on with the new item's sound from where the old one was read to.
    auto next = std::make_shared<ToneItem>();
    player.refreshItem(next);
    ASSERT_EQ(next->openedAt.size(), 1u);
    EXPECT_GT(next->openedAt[0], MediaTime{600});
    EXPECT_TRUE(player.isPlaying());
    while (next->samplesRead->load() == 0 && std::chrono::steady_clock::now() < deadline)
        runEventsFor(std::chrono::milliseconds(20));
    EXPECT_GT(next->samplesRead->load(), 0);

    // A new rate starts the sound again at the playhead, through the tempo filter.
    const double before = player.currentTime();
    player.setPlaybackRate(2);
    EXPECT_TRUE(player.hasAudioOutput());
    ASSERT_EQ(next->openedAt.size(), 2u);
    EXPECT_NEAR(next->openedAt[1].seconds(), before, 0.1);
    const std::int64_t readBefore = next->samplesRead->load();
    while (next->samplesRead->load() == readBefore && std::chrono::steady_clock::now() < deadline)
        runEventsFor(std::chrono::milliseconds(20));
    EXPECT_GT(next->samplesRead->load(), readBefore);

    player.pause();
    EXPECT_FALSE(player.hasAudioOutput()); // the sink is let go while paused
    const double stopped = player.currentTime();
    runEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(player.currentTime(), stopped);
}

} // namespace
} // namespace nembor
