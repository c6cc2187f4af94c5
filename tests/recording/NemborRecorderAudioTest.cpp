// Records the display with the computer's sound and the microphone from a PulseAudio daemon of
// the test's own, whose only device is a null sink: a tone played into the sink is heard by its
// monitor (the system sound) and by the default source (the sink's monitor again).
#include "recording/NemborRecorder.h"
#include "support/PulseServer.h"

#include "platform/media/AudioReader.h"
#include "platform/media/MovieAsset.h"
#include "platform/core/MonotonicClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace nembor {
namespace {

using test::PulseServer;

void runFor(double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(NemborRecorderAudioTest, SystemSoundAndMicrophoneAreTracksOfTheirOwn) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    auto content = readScreenContent(true);
    ASSERT_TRUE(content && !content->displays.empty());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto recorder = NemborRecorder::make(content->displays.front(), true, true, 10, path, false);
    ASSERT_TRUE(recorder) << recorder.error().message.toStdString();
    EXPECT_EQ((*recorder)->writer().audioSources(),
              (std::vector{AudioSource::system, AudioSource::microphone}));
    runFor(0.3);
    pulse.playTone(1.0);
    runFor(1.5);
    pulse.waitForTone();
    auto start = (*recorder)->stop();
    ASSERT_TRUE(start) << start.error().message.toStdString();

    auto asset = MovieAsset::open(path);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->videoTracks().size(), 1u);
    ASSERT_EQ(asset->audioTracks().size(), 2u);
    for (const auto& track : asset->audioTracks()) {
        EXPECT_EQ(track.sampleRate, 48000);
        EXPECT_EQ(track.channelCount, 2);
    }
    EXPECT_GT(test::soundPeak(path, 0), 0.2); // the tone, in the system sound
    EXPECT_GT(test::soundPeak(path, 1), 0.2); // and through the microphone
}

// Our own sounds play into the output the system sound is taken from: while the recorder keeps the
// system sound quiet, a tone is silence in the system track and still reaches the microphone; the
// system sound comes back once the quiet time is over.
TEST(NemborRecorderAudioTest, QuietSystemSoundKeepsASoundOutOfTheSystemTrackOnly) {
    PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    auto content = readScreenContent(true);
    ASSERT_TRUE(content && !content->displays.empty());
    QTemporaryDir folder;
    for (const bool quietDuringTone : {true, false}) {
        SCOPED_TRACE(quietDuringTone ? "quiet during the tone" : "quiet over before the tone");
        const QString path =
            folder.filePath(quietDuringTone ? QStringLiteral("quiet.mov") : QStringLiteral("loud.mov"));
        auto recorder = NemborRecorder::make(content->displays.front(), true, true, 10, path, false);
        ASSERT_TRUE(recorder) << recorder.error().message.toStdString();
        const double now = monotonicSeconds();
        (*recorder)->quietSystemSound(quietDuringTone ? now + 30 : now + 0.1);
        runFor(0.3);
        pulse.playTone(1.0);
        runFor(1.5);
        pulse.waitForTone();
        ASSERT_TRUE((*recorder)->stop());
        if (quietDuringTone)
            EXPECT_LT(test::soundPeak(path, 0), 1e-6);
        else
            EXPECT_GT(test::soundPeak(path, 0), 0.2);
        EXPECT_GT(test::soundPeak(path, 1), 0.2);
    }
}

TEST(NemborRecorderAudioTest, WithoutASoundServerSoundIsRefusedWithASentence) {
    qputenv("PULSE_SERVER", "unix:/nonexistent/nembor-test");
    auto content = readScreenContent(true);
    ASSERT_TRUE(content && !content->displays.empty());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    auto recorder = NemborRecorder::make(content->displays.front(), false, true, 10, path, false);
    qunsetenv("PULSE_SERVER");
    ASSERT_FALSE(recorder);
    EXPECT_TRUE(recorder.error().message.contains(QStringLiteral("sound server")));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
} // namespace nembor
