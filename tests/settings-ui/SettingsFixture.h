#pragma once

// A Settings window over models of the test's own: a settings store in a temporary folder (also the
// shared one, which the sound library reads), the sync engine of this application over it, the
// online services over a given base address and transport, folders of its own, the capture switches
// as plain values and a fixed reading of this computer's capabilities.

#include "composition/SoundLibrary.h"
#include "model/BrandKit.h"
#include "model/LookLibrary.h"
#include "model/Preferences.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "services/InstallCount.h"
#include "services/Reviews.h"
#include "services/Updates.h"
#include "services/ServiceTestSupport.h"
#include "settings-ui/SettingsWindowController.h"
#include "settings/NemborSettingsSync.h"
#include "settings/SettingsSync.h"
#include "settings/SyncSettingsSwitch.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace nembor::test {

struct SettingsFixture {
    QTemporaryDir dir;
    QTemporaryDir syncFolder;
    bool prepared = prepare();
    SettingsStore store{dir.filePath(QStringLiteral("settings.conf"))};
    bool shared = (SettingsStore::setShared(&store), true);
    SettingsSync engine{store};
    SyncSettingsSwitch syncSwitch{engine};
    Preferences preferences{store};
    std::shared_ptr<HttpTransport> transport;
    TestContext service;
    InstallCount count;
    Reviews reviews;
    Updates updates;
    SoundLibrary sounds;
    StorageLocations storage;
    BrandKit brand;
    LookLibrary looks{store};

    // The capture switches the Recording page shows.
    bool camera = false;
    std::optional<QString> cameraID;
    bool systemAudio = false;
    bool microphone = false;
    CapabilityProbe probe;
    std::vector<QUrl> opened;

    std::unique_ptr<SettingsWindowController> controller;

    explicit SettingsFixture(QUrl base = QUrl(QStringLiteral("https://vendor.test")),
                             std::shared_ptr<HttpTransport> http = std::make_shared<FakeTransport>())
        : transport(http), service(base, http),
          count(
              store, service.context, InstallCount::defaultTransport(http),
              [] { return std::optional<QString>(QStringLiteral("machine")); }, true),
          reviews(store, service.context, Reviews::defaultTransport(http), count,
                  service.context.endpoint(QStringLiteral("/api/v1/reviews"))),
          updates(store, service.context, {}), storage(store, environment(dir.path()), {}),
          brand(store, dir.filePath(QStringLiteral("support"))) {
        NemborSettingsSync::configure(engine, store, [] {});
        engine.setFolderQuestion([](const QString&, bool) { return SettingsSync::FolderChoice::useFolder; });
        // The same suggestion on every machine, whatever its home folder holds.
        syncSwitch.setSyncServices({});
        syncSwitch.setChooser([this](std::optional<QString>, QWidget*, SyncSettingsSwitch::Completion done) {
            done(syncFolder.path());
        });
        probe.camera = CapabilityProbe::Camera::available;
        probe.microphoneSource = probe.xinput2 = probe.speechModel = true;
        SettingsHooks hooks;
        hooks.openWebLink = [this](const QUrl& url) { opened.push_back(url); };
        hooks.copyright = QStringLiteral("© 2026 Tovu");
        hooks.recording.camera = RZBinding<bool>::over(camera);
        hooks.recording.cameraDeviceID = RZBinding<std::optional<QString>>::over(cameraID);
        hooks.recording.systemAudio = RZBinding<bool>::over(systemAudio);
        hooks.recording.microphone = RZBinding<bool>::over(microphone);
        hooks.recording.displays = [] {
            return std::vector<RecordingDisplay>{{1,
                                                  QStringLiteral("display-1"),
                                                  QStringLiteral("Built-in Display"),
                                                  {24, 25, 30, 48, 50, 60}},
                                                 {2, QStringLiteral("display-2"),
                                                  QStringLiteral("Studio Display"),
                                                  RecordingDisplay::frameRateChoices(144, {144, 120, 60})}};
        };
        controller = std::make_unique<SettingsWindowController>(
            SettingsContext{
                {store, preferences, syncSwitch, updates, count, reviews, sounds, storage, brand, looks},
                hooks},
            [this] { return probe; });
    }
    ~SettingsFixture() {
        controller.reset();
        SettingsStore::setShared(nullptr);
    }

    bool prepare() {
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        return true;
    }

    static StorageLocations::Environment environment(const QString& root) {
        StorageLocations::Environment env;
        for (const char* name : {"Documents", "support", "caches", "Videos", "home"})
            QDir(root).mkpath(QString::fromLatin1(name));
        env.documentsFolder = root + QStringLiteral("/Documents");
        env.applicationSupportFolder = root + QStringLiteral("/support");
        env.cachesFolder = root + QStringLiteral("/caches");
        env.moviesFolder = root + QStringLiteral("/Videos");
        env.realHomeFolder = root + QStringLiteral("/home");
        return env;
    }
};

} // namespace nembor::test
