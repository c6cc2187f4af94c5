#include "recording/RecordingController.h"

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

} // namespace
} // namespace nembor
