#pragma once

// A real small project package made by the test (a 10 s recording with sound, a pointer log with
// two click groups), a clock the test moves by hand and a player that does what it is told and
// remembers it.

#include "editor/EditorClock.h"
#include "editor/EditorModel.h"
#include "editor/PreviewPlayer.h"
#include "editor/StatusNote.h"
#include "model/PackageLayout.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/UndoManager.h"
#include "platform/media/MovieWriter.h"
#include "support/ManualClock.h"
#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace nembor::test {

class RecordingPlayer final : public PreviewPlayer {
public:
    bool hasItem() const override { return item != nullptr; }
    bool replaceItem(std::shared_ptr<const Composition> composition,
                     std::shared_ptr<const RenderPlan>) override {
        item = std::move(composition);
        time = 0;
        ++replaced;
        return true;
    }
    bool refreshItem(std::shared_ptr<const Composition> composition,
                     std::shared_ptr<const RenderPlan>) override {
        item = std::move(composition);
        ++refreshed;
        return true;
    }
    double rate() const override { return playRate; }
    TimeControlStatus timeControlStatus() const override {
        return playRate != 0 ? TimeControlStatus::playing : TimeControlStatus::paused;
    }
    void play() override {
        if (playRate != 0) return;
        playRate = 1;
        Q_EMIT timeControlStatusChanged(TimeControlStatus::playing);
    }
    void pause() override {
        ++pauses;
        if (playRate == 0) return;
        playRate = 0;
        Q_EMIT timeControlStatusChanged(TimeControlStatus::paused);
    }
    double currentTime() const override { return time; }
    void seek(MediaTime at, std::function<void(bool)> done) override {
        ++seeks;
        if (!item) {
            if (done) done(false);
            return;
        }
        time = at.seconds();
        if (done) done(true);
    }
    // The player moving on by itself while it plays.
    void tick(double at) {
        time = at;
        Q_EMIT periodicTime(at);
    }

    std::shared_ptr<const Composition> item;
    double playRate = 0;
    double time = 0;
    int replaced = 0;
    int refreshed = 0;
    int seeks = 0;
    int pauses = 0;
};

inline QString sharedRecording() {
    static QTemporaryDir folder;
    static QString path;
    if (!path.isEmpty()) return path;
    path = folder.filePath(QStringLiteral("recording.mov"));
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.width = 160;
    settings.video.height = 96;
    settings.video.frameRate = 10;
    settings.audio = AudioEncoding{};
    auto writer = MovieWriter::create(path, settings);
    EXPECT_TRUE(writer);
    if (!writer) return path;
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE((*writer)->appendPicture(solidPicture(160, 96, QColor(2 * i, 90, 200)),
                                             MediaTime::ofFrame(i, 10)));
    EXPECT_TRUE((*writer)->appendSound(std::vector<float>(10 * 48000 * 2, 0.1f)));
    EXPECT_TRUE((*writer)->finish());
    return path;
}

class EditorTest : public ::testing::Test {
protected:
    static constexpr double recordingLength = 10;

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        defaults = std::make_unique<SettingsStore>(folder.filePath(QStringLiteral("settings.ini")));
        SettingsStore::setShared(defaults.get());
        package = folder.filePath(QStringLiteral("Demo.kavrelnembor"));
        ASSERT_TRUE(QDir().mkpath(package));
        ASSERT_TRUE(QFile::copy(sharedRecording(), file(PackageLayout::recordingFile)));
        PointerLog log;
        for (double t = 0; t <= recordingLength; t += 0.5)
            log.samples.push_back({t, 0.3 + t / 40, 0.4});
        log.clicks = {{2.0, 0.3, 0.4}, {2.4, 0.32, 0.4}, {7.0, 0.7, 0.6}};
        writeFile(PackageLayout::pointerFile, log.encoded());
    }

    void TearDown() override {
        statusNote.reset();
        model.reset();
        SettingsStore::setShared(nullptr);
    }

    QString file(const char* name) const { return QDir(package).filePath(QString::fromLatin1(name)); }
    void writeFile(const char* name, const QByteArray& bytes) const {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const char* name) const {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ProjectFile projectFile() const {
        ProjectFile f;
        f.url = package;
        f.project.id = QUuid::createUuid();
        f.project.name = QStringLiteral("Demo");
        f.project.duration = recordingLength;
        f.project.pixelWidth = 160;
        f.project.pixelHeight = 96;
        return f;
    }

    // Opens the package; waits for the first composition when asked to.
    EditorModel& open(bool waitForPlayer = true) {
        EditorModel::Services services;
        services.clock = clock;
        services.player = otherPlayer ? otherPlayer : std::shared_ptr<PreviewPlayer>(player);
        services.defaults = defaults.get();
        services.makeComposition = maker;
        services.storage = storage;
        model = std::make_unique<EditorModel>(projectFile(), services);
        model->setUndoManager(&undo);
        statusNote = std::make_unique<StatusNote>(*model);
        if (waitForPlayer) waitForComposition();
        return *model;
    }

    // Runs the event loop until the composition asked for last is in the player.
    void waitForComposition() {
        int applied = 0;
        auto connection = QObject::connect(model.get(), &EditorModel::compositionApplied, [&] { ++applied; });
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && (applied == 0 || model->isBuildingComposition()))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QObject::disconnect(connection);
        EXPECT_GT(applied, 0) << "no composition reached the player";
    }

    // Runs the event loop until no composition is being built or waits to be.
    void waitForCompositionWork() {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && model->isBuildingComposition())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(model->isBuildingComposition());
    }

    QTemporaryDir folder;
    std::unique_ptr<SettingsStore> defaults;
    QString package;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingPlayer> player = std::make_shared<RecordingPlayer>();
    std::shared_ptr<PreviewPlayer> otherPlayer; // used instead of `player` when set
    EditorModel::CompositionMaker maker;        // the builder's own when empty
    StorageLocations* storage = nullptr;        // the application's shared locations when none
    UndoManager undo;
    std::unique_ptr<EditorModel> model;
    // The window's status line over the model.
    std::unique_ptr<StatusNote> statusNote;
};

} // namespace nembor::test
