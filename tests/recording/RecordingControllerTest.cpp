#include "recording/RecordingController.h"

#include <QCoreApplication>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(RecordingController, ReloadTakesWhatAnotherWriterStored) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"settings.conf"_qs));
    RecordingController controller(store);
    EXPECT_FALSE(controller.camera());
    EXPECT_TRUE(controller.guideStepsOnClick());

    int changes = 0;
    QObject::connect(&controller, &RecordingController::switchesChanged, [&] { ++changes; });
    for (const char* key : {"recordCamera", "recordSystemAudio", "recordMicrophone", "guideRecordCamera",
                            "guideRecordSystemAudio", "guideRecordMicrophone"})
        store.setBool(QString::fromLatin1(key), true);
    store.setBool(u"guideStepsOnClick"_qs, false);
    controller.reloadFromDefaults();
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(controller.camera() && controller.systemAudio() && controller.microphone());
    EXPECT_TRUE(controller.guideCamera() && controller.guideSystemAudio() && controller.guideMicrophone());
    EXPECT_FALSE(controller.guideStepsOnClick());
    controller.reloadFromDefaults();
    EXPECT_EQ(changes, 1);

    controller.setCamera(false);
    EXPECT_EQ(store.boolValue(u"recordCamera"_qs), false);
    controller.setCameraDeviceID(u"video0"_qs);
    EXPECT_EQ(store.textValue(u"cameraDeviceID"_qs), u"video0"_qs);
    controller.setCameraDeviceID(std::nullopt);
    EXPECT_FALSE(store.contains(u"cameraDeviceID"_qs));
}

TEST(RecordingController, CaptureModeSwitchIsStoredAndReadBack) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"settings.conf"_qs));
    for (const char* stored : {"guide", "videoAndGuide", "Guide", "anything"}) {
        store.setText(u"captureMode"_qs, QString::fromLatin1(stored));
        const CaptureMode expected = QByteArray(stored) == "guide"           ? CaptureMode::guide
                                     : QByteArray(stored) == "videoAndGuide" ? CaptureMode::videoAndGuide
                                                                             : CaptureMode::video;
        EXPECT_EQ(RecordingController(store).mode(), expected) << stored;
    }
    RecordingController controller(store);
    int changes = 0;
    QObject::connect(&controller, &SessionControls::stateChanged, [&] { ++changes; });
    controller.setMode(CaptureMode::videoAndGuide);
    EXPECT_EQ(store.textValue(u"captureMode"_qs), u"videoAndGuide"_qs);
    controller.setMode(CaptureMode::videoAndGuide);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(controller.elapsed(), 0);
}

TEST(RecordingController, StartWithoutScreenAccessSaysWhyAndStaysIdle) {
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(u"settings.conf"_qs));
    RecordingController::Services services;
    services.screenCaptureAccess = []() -> std::expected<void, QString> {
        return std::unexpected(u"Screen recording needs an X11 session."_qs);
    };
    RecordingController controller(store, services);
    controller.start(ScreenDisplay{}, u"Display"_qs);
    EXPECT_EQ(controller.phase().kind, RecordingPhase::Kind::idle);
    EXPECT_EQ(controller.errorMessage(), u"Screen recording needs an X11 session."_qs);
    EXPECT_FALSE(controller.pending());
    EXPECT_EQ(store.boolValue(u"screenRecordingRequested"_qs), true);
}

TEST(RecordingController, GuideStepsTakeTheirMomentInTheSavedVideo) {
    // The movie starts at host time 100 and lasts 10 s; a pause from 101 to 102.
    PauseTimeline pauses;
    pauses.pause(101);
    pauses.resume(102);
    struct Case {
        double hostTime;
        double videoTime;
    };
    for (const Case c : {Case{103, 2}, Case{100.5, 0.5}, Case{101.5, 1}, Case{99, 0}, Case{130, 10}})
        EXPECT_DOUBLE_EQ(RecordingController::guideStepVideoTime(c.hostTime, pauses, 100, 10), c.videoTime)
            << c.hostTime;
}

TEST(RecordingController, ControlBarLeavesTheRecordedScreenOnlyWhenOurWindowsWouldShow) {
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024), mirror(0, 0, 1920, 1080);
    struct Case {
        std::vector<QRect> screens;
        std::size_t recorded;
        bool leftOut;
        std::size_t expected;
    };
    const Case cases[] = {
        {{left, right}, 0, true, 0},          // our windows are left out: the bar stays on the recording
        {{left, right}, 0, false, 1},         // else it goes to the other screen
        {{left, right}, 1, false, 0},         //
        {{left}, 0, false, 0},                // no other screen
        {{left, mirror}, 0, false, 0},        // a mirror shows the recorded area too
        {{left, mirror, right}, 0, false, 2}, //
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordingController::controlsScreen(c.screens, c.recorded, c.leftOut), c.expected)
            << c.screens.size() << " screens, recorded " << c.recorded << ", left out " << c.leftOut;
}

} // namespace
} // namespace nembor
