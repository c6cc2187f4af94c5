// The camera recorder over FFmpeg's lavfi test source standing in for a camera.
#include "recording/CameraRecorder.h"

#include "platform/core/MonotonicClock.h"
#include "platform/media/MovieAsset.h"
#include "support/MovieProbe.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace nembor {
namespace {

const CameraDevice testCamera{QStringLiteral("lavfi-test"), QStringLiteral("Test pattern"),
                              QStringLiteral("lavfi"), QStringLiteral("testsrc=size=320x240:rate=30")};

void wait(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

TEST(CameraRecorderTest, ChoosesTheStoredCameraElseTheFirst) {
    const CameraDevice other{QStringLiteral("usb-cam"), QStringLiteral("USB"), QStringLiteral("video4linux2"),
                             QStringLiteral("/dev/video2")};
    const std::vector<CameraDevice> cameras{testCamera, other};
    EXPECT_EQ(CameraRecorder::chooseCamera(QStringLiteral("usb-cam"), cameras), other);
    EXPECT_EQ(CameraRecorder::chooseCamera(QStringLiteral("unplugged"), cameras), testCamera);
    EXPECT_EQ(CameraRecorder::chooseCamera(std::nullopt, cameras), testCamera);
    EXPECT_FALSE(CameraRecorder::chooseCamera(QStringLiteral("usb-cam"), {}));
}

TEST(CameraRecorderTest, RecordsWithThePauseCutOutAndGivesTheFirstFrameTime) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("camera.mov"));
    const double before = monotonicSeconds();
    auto recorder = CameraRecorder::make(testCamera, path);
    ASSERT_TRUE(recorder);
    recorder->start();
    wait(1.0);
    const double paused = monotonicSeconds();
    recorder->pause(paused);
    wait(1.0);
    recorder->resume(monotonicSeconds());
    wait(1.2);
    const auto first = recorder->stop();
    ASSERT_TRUE(first);
    // The camera's first picture came after the recorder was made and before the pause.
    EXPECT_GT(*first, before);
    EXPECT_LT(*first, paused);
    recorder->resume(monotonicSeconds()); // after stop: the camera stays off

    auto asset = MovieAsset::open(path);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->videoTracks().size(), 1u);
    EXPECT_EQ(asset->videoTracks()[0].size, QSize(320, 240));
    // About 2.2 s recorded: the second in the pause is not in the movie (3.2 s with it).
    EXPECT_GT(asset->duration(), 1.4);
    EXPECT_LT(asset->duration(), 2.8);
    // A key frame at least once a second (30 frames), so that a seek in the editor decodes at
    // most a second of the camera.
    const std::vector<bool> keys = test::keyFrames(path);
    ASSERT_GT(keys.size(), 31u);
    EXPECT_LT(test::longestRunAfterKeyFrame(keys), 30);
}

TEST(CameraRecorderTest, ACameraThatNeverDeliveredLeavesNoFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("camera.mov"));
    auto recorder = CameraRecorder::make(testCamera, path);
    ASSERT_TRUE(recorder);
    EXPECT_FALSE(recorder->stop()); // never started
    EXPECT_FALSE(QFile::exists(path));

    const CameraDevice missing{QStringLiteral("gone"), QStringLiteral("Gone"), QStringLiteral("video4linux2"),
                               QStringLiteral("/dev/video-missing")};
    EXPECT_FALSE(CameraRecorder::make(missing, path));
}

} // namespace
} // namespace nembor
