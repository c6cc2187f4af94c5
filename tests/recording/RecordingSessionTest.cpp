// Whole capture sessions through the recording controller on the real X display (Xvfb under the
// test runner): the saved package, its place in the projects folder, the session marker, and a
// session killed while it records.
#include "recording/RecordingController.h"

#include "composition/CompositionReader.h"
#include "composition/NemborCompositor.h"
#include "editor/EditorFixture.h"
#include "guides/GuidePackage.h"
#include "guides/GuideRecorder.h"
#include "model/Preferences.h"
#include "model/SafeFileName.h"
#include "model/StorageLocations.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/core/MonotonicClock.h"
#include "platform/input/SyntheticDesktop.h"
#include "platform/media/AudioReader.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/VideoFrameReader.h"
#include "support/OwnMounts.h"
#include "support/PulseServer.h"
#include "recording/CameraRecorder.h"
#include "recording/SessionJournal.h"
#include "recording/SessionRecovery.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <iostream>
#include <thread>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace nembor {
namespace {

using test::inOwnMountNamespace;
using test::SmallFileSystem;
using test::UnmountedBelow;

// Handles events as they come, without spinning: a 10 ms ticker wakes the loop to look again.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
    QTimer ticker;
    ticker.start(10);
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void runFor(int milliseconds) {
    waitFor([] { return false; }, milliseconds);
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// What sessions left in the staging folder: its entries but the owner files of the processes that
// held packages there (this one's stays for as long as it runs).
QStringList leftInStaging(const QString& staging) {
    QStringList left = entries(staging);
    left.removeIf([](const QString& name) { return name.startsWith(u".owner-"_qs); });
    return left;
}

ScreenDisplay firstDisplay() {
    auto content = readScreenContent(true);
    EXPECT_TRUE(content && !content->displays.empty());
    return content && !content->displays.empty() ? content->displays.front() : ScreenDisplay{};
}

// A test's own settings, folders and controller, with views that count instead of showing.
struct Session {
    explicit Session(const QString& root, RecordingController::Services services = {})
        : defaults(QDir(root).filePath(u"settings.ini"_qs)), preferences(defaults),
          storage(defaults, environment(root)), library() {
        preferences.setCountdown(0);
        preferences.setPlaySounds(true);
        services.preferences = &preferences;
        services.storage = &storage;
        services.library = &library;
        services.openProject = [this](const QString& path) { opened.push_back(path); };
        services.openGuide = [this](const QString& path) { opened.push_back(path); };
        services.openUnsavedGuide = [this](const RecordingController::UnsavedGuide& guide) {
            unsaved.push_back(guide);
        };
        services.playSound = [this](const QString& name) { sounds.push_back(name); };
        services.beep = [this] { ++beeps; };
        services.watchesSession = false;
        controller = std::make_unique<RecordingController>(defaults, services);
        SessionViews views;
        views.showCountdown = [this](QScreen*, int seconds, std::function<void()> done) {
            countdowns.push_back(seconds);
            if (holdCountdown)
                countdownDone = std::move(done);
            else
                done();
        };
        views.makeStatusItem = [this](SessionControls&) {
            struct Item : SessionStatusItem {
                int* updates;
                void update() override { ++*updates; }
            };
            auto item = std::make_unique<Item>();
            item->updates = &statusUpdates;
            return item;
        };
        controller->setViews(views);
    }

    static StorageLocations::Environment environment(const QString& root) {
        StorageLocations::Environment e;
        e.documentsFolder = QDir(root).filePath(u"Documents"_qs);
        e.applicationSupportFolder = QDir(root).filePath(u"Support"_qs);
        e.cachesFolder = QDir(root).filePath(u"Caches"_qs);
        e.moviesFolder = QDir(root).filePath(u"Movies"_qs);
        e.realHomeFolder = root;
        return e;
    }

    // Starts and waits until the session records.
    bool record(const RecordingSource& source, const QString& name) {
        controller->start(source, name);
        return waitFor([&] { return controller->phase().kind == RecordingPhase::Kind::recording; });
    }
    bool stop() {
        bool done = false;
        controller->stop(std::nullopt, [&] { done = true; });
        return waitFor([&] { return done; });
    }

    QString staging() const { return storage.stagingFolder(); }
    QString projects() const { return storage.projectsFolder(); }

    SettingsStore defaults;
    Preferences preferences;
    StorageLocations storage;
    ProjectLibrary library;
    std::unique_ptr<RecordingController> controller;
    std::vector<QString> opened;
    std::vector<RecordingController::UnsavedGuide> unsaved; // guides handed on from memory
    std::vector<QString> sounds;
    std::vector<int> countdowns;
    int beeps = 0;
    int statusUpdates = 0;
    bool holdCountdown = false;
    std::function<void()> countdownDone;
};

// Renders the output frame at `time` of the package as the editor would show it.
std::optional<QImage> renderedFrame(const QString& package, double time) {
    auto record = ProjectLibrary::libraryItem(package);
    if (!record || !record->file) return std::nullopt;
    auto player = std::make_shared<test::RecordingPlayer>();
    EditorModel::Services services;
    services.clock = std::make_shared<test::ManualClock>();
    services.player = player;
    EditorModel model(*record->file, services);
    if (!waitFor([&] { return player->item != nullptr; })) return std::nullopt;
    auto reader = CompositionReader::open(*player->item);
    if (!reader) return std::nullopt;
    auto request = reader->request(MediaTime::fromSeconds(time));
    if (!request) return std::nullopt;
    NemborCompositor compositor(1);
    auto frame = compositor.render(std::move(*request)).get();
    if (!frame) return std::nullopt;
    return *frame;
}

class RecordingSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(probeScreenCapture());
        display = firstDisplay();
    }
    QTemporaryDir root;
    ScreenDisplay display;
};

TEST_F(RecordingSessionTest, VideoSessionEndsAsAProjectInTheProjectsFolder) {
    Session session(root.path());
    auto window = TestPatternWindow::open(QRect(QPoint(60, 60), QSize(320, 240)), u"Session"_qs);
    ASSERT_TRUE(window);

    session.controller->stop(); // nothing to stop: idle
    session.preferences.setRecordTyping(true);
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    EXPECT_TRUE(session.controller->hasKeyMonitor());
    EXPECT_EQ(session.countdowns, std::vector<int>{0});
    EXPECT_EQ(session.sounds, std::vector<QString>{u"Tink"_qs});
    ASSERT_TRUE(session.controller->pending());
    const QString staged = session.controller->pending()->package;
    EXPECT_TRUE(QFileInfo::exists(QDir(staged).filePath(u"session.json"_qs)));
    EXPECT_TRUE(session.controller->hasWindowLogger());

    for (int step = 1; step <= 10; ++step) {
        (*window)->draw(step);
        runFor(200);
    }
    session.controller->pause(PauseReason::user);
    EXPECT_EQ(session.controller->phase(), RecordingPhase::paused(PauseReason::user));
    session.controller->pause(PauseReason::sleep); // already paused: the reason stays
    EXPECT_EQ(session.controller->phase(), RecordingPhase::paused(PauseReason::user));
    const double frozen = session.controller->elapsed();
    EXPECT_GT(frozen, 1.5);
    runFor(1000);
    EXPECT_DOUBLE_EQ(session.controller->elapsed(), frozen);
    session.controller->addStep(); // a video-only session has no steps
    EXPECT_EQ(session.beeps, 1);
    session.controller->resume();
    EXPECT_EQ(session.controller->phase().kind, RecordingPhase::Kind::recording);
    runFor(500);
    const double recorded = session.controller->elapsed();
    ASSERT_TRUE(session.stop());

    ASSERT_EQ(session.controller->phase().kind, RecordingPhase::Kind::idle);
    EXPECT_FALSE(session.controller->errorMessage()) << session.controller->errorMessage()->toStdString();
    EXPECT_FALSE(QFileInfo::exists(staged));
    const QStringList saved = entries(session.projects());
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(saved[0].startsWith(u"Recording "_qs) && saved[0].endsWith(u".kavrelnembor"_qs))
        << saved[0].toStdString();
    const QString package = QDir(session.projects()).filePath(saved[0]);
    const QStringList files = entries(package);
    for (const char* name :
         {"recording.mov", "pointer.json", "windows.json", "project.json", "thumbnail.jpg"})
        EXPECT_TRUE(files.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(files.contains(u"session.json"_qs));
    EXPECT_FALSE(files.contains(u"camera.mov"_qs));
    EXPECT_EQ(session.opened, std::vector<QString>{package});
    EXPECT_EQ(session.sounds, (std::vector<QString>{u"Tink"_qs, u"Pop"_qs}));

    auto record = ProjectLibrary::libraryItem(package);
    ASSERT_TRUE(record && record->file);
    const Project& project = record->file->project;
    EXPECT_EQ(project.sourceName, u"Test Display"_qs);
    EXPECT_EQ(project.sourceKind, Project::SourceKind::display);
    EXPECT_EQ(project.pixelWidth, display.frame.width());
    // The movie is as long as the time recorded: the pause is left out.
    EXPECT_GT(project.duration, 2.0);
    EXPECT_NEAR(project.duration, recorded, 0.5);
    EXPECT_FALSE(project.cameraLead);

    const auto frame = renderedFrame(package, 1.0);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isNull());

    // A second recording whose name is taken gets the next free one.
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    const QString name = safeFileName(Project::defaultName(session.controller->pending()->created));
    ASSERT_TRUE(QDir(session.projects()).mkdir(name + u".kavrelnembor"_qs));
    runFor(700);
    ASSERT_TRUE(session.stop());
    EXPECT_EQ(entries(session.projects()).size(), 3);
    EXPECT_EQ(QFileInfo(session.opened.back()).fileName(), name + u" 2.kavrelnembor"_qs);
    EXPECT_TRUE(leftInStaging(session.staging()).isEmpty());
}

TEST_F(RecordingSessionTest, GuideSessionWithoutStepsLeavesNothing) {
    // The application's windows leave the screen while it records; its panels stay.
    QWindow home;
    home.resize(200, 100);
    home.show();
    QWindow panel;
    panel.setFlags(Qt::Tool);
    panel.resize(50, 50);
    panel.show();

    Session session(root.path());
    session.controller->setMode(CaptureMode::guide);
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    EXPECT_FALSE(home.isVisible());
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(session.controller->guideRecorder());
    EXPECT_FALSE(session.controller->recorder());
    runFor(500);
    ASSERT_TRUE(session.stop());
    EXPECT_EQ(session.controller->errorMessage(), u"No steps were captured, so no guide was saved."_qs);
    EXPECT_TRUE(home.isVisible());
    EXPECT_TRUE(leftInStaging(session.staging()).isEmpty());
    EXPECT_TRUE(entries(session.projects()).isEmpty());
    EXPECT_TRUE(session.opened.empty());
}

TEST_F(RecordingSessionTest, AWindowGoneSinceTheCountdownStopsTheSessionOnce) {
    bool windowThere = true;
    int lookups = 0;
    RecordingController::Services services;
    services.windowBounds = [&](std::uint32_t) -> std::optional<QRectF> {
        ++lookups;
        if (windowThere) return QRectF(40, 40, 320, 240);
        return std::nullopt;
    };
    Session session(root.path(), services);
    session.holdCountdown = true;
    auto window = TestPatternWindow::open(QRect(QPoint(40, 40), QSize(320, 240)), u"Followed"_qs);
    ASSERT_TRUE(window);
    ScreenWindow source;
    source.id = (*window)->id();
    source.frame = QRect(40, 40, 320, 240);
    source.title = u"Followed"_qs;
    session.controller->start(source, source.title);
    ASSERT_TRUE(waitFor([&] { return bool(session.countdownDone); }));
    EXPECT_FALSE(session.controller->hasWindowLogger());

    // Gone through the whole countdown: the ticks count but cannot stop anything yet.
    windowThere = false;
    for (int i = 0; i < 12; ++i)
        session.controller->followWindowTick();
    EXPECT_EQ(session.controller->phase().kind, RecordingPhase::Kind::countdown);
    session.controller->stop(); // a stop during the countdown is ignored
    EXPECT_EQ(session.controller->phase().kind, RecordingPhase::Kind::countdown);

    std::exchange(session.countdownDone, {})();
    ASSERT_EQ(session.controller->phase().kind, RecordingPhase::Kind::recording);
    runFor(600);
    session.controller->followWindowTick();
    session.controller->followWindowTick();
    ASSERT_TRUE(waitFor([&] { return session.controller->phase().kind == RecordingPhase::Kind::idle; }));
    EXPECT_EQ(session.opened.size(), 1u); // one stop, one save
    EXPECT_EQ(session.controller->errorMessage(),
              u"Capturing stopped because the window was closed. What was captured until then is saved."_qs);

    // Nine misses and a return start the count over.
    windowThere = true;
    session.holdCountdown = false;
    ASSERT_TRUE(session.record(source, source.title));
    windowThere = false;
    for (int i = 0; i < 9; ++i)
        session.controller->followWindowTick();
    windowThere = true;
    session.controller->followWindowTick();
    windowThere = false;
    for (int i = 0; i < 9; ++i)
        session.controller->followWindowTick();
    EXPECT_EQ(session.controller->phase().kind, RecordingPhase::Kind::recording);
    windowThere = true;
    runFor(100);
    EXPECT_EQ(session.controller->phase().kind, RecordingPhase::Kind::recording);
    ASSERT_TRUE(session.stop());
}

TEST_F(RecordingSessionTest, ADisplayGoneWhilePausedStopsTheSessionButNotDuringTheCountdown) {
    bool online = true;
    RecordingController::Services services;
    services.displayOnline = [&](std::uint32_t id) {
        EXPECT_EQ(id, display.id);
        return online;
    };
    Session session(root.path(), services);
    session.holdCountdown = true;
    session.controller->start(display, u"Test Display"_qs);
    ASSERT_TRUE(waitFor([&] { return bool(session.countdownDone); }));
    online = false;
    session.controller->watchDisplayTick();
    runFor(100);
    EXPECT_EQ(session.controller->phase().kind, RecordingPhase::Kind::countdown);
    online = true;
    std::exchange(session.countdownDone, {})();
    ASSERT_EQ(session.controller->phase().kind, RecordingPhase::Kind::recording);
    QElapsedTimer active;
    active.start();
    runFor(600);
    // A sleep pauses with its reason, and nothing resumes the session by itself.
    session.controller->pause(PauseReason::sleep);
    const double recorded = double(active.elapsed()) / 1000;
    runFor(1000);
    EXPECT_EQ(session.controller->phase(), RecordingPhase::paused(PauseReason::sleep));
    online = false;
    ASSERT_TRUE(waitFor([&] { return session.controller->phase().kind == RecordingPhase::Kind::idle; }));
    EXPECT_EQ(
        session.controller->errorMessage(),
        u"Capturing stopped because the display was disconnected. What was captured until then is saved."_qs);
    ASSERT_EQ(session.opened.size(), 1u);
    auto record = ProjectLibrary::libraryItem(session.opened[0]);
    ASSERT_TRUE(record && record->file);
    // The open pause (a second or more) is left out, however long a loaded machine took to record.
    EXPECT_LT(record->file->project.duration, recorded + 0.5);
}

TEST_F(RecordingSessionTest, AResumeThatCannotRestartTheStreamStopsAndSaves) {
    RecordingController::Services services;
    // Following sees the window throughout, so only the resume can notice that it is gone.
    services.windowBounds = [](std::uint32_t) { return std::optional<QRectF>(QRectF(80, 80, 320, 240)); };
    Session session(root.path(), services);
    auto window = TestPatternWindow::open(QRect(QPoint(80, 80), QSize(320, 240)), u"Closing"_qs);
    ASSERT_TRUE(window);
    ScreenWindow source;
    source.id = (*window)->id();
    source.frame = QRect(80, 80, 320, 240);
    ASSERT_TRUE(session.record(source, u"Closing"_qs));
    runFor(600);
    session.controller->pause(PauseReason::user);
    window->reset();
    runFor(200);
    session.controller->resume();
    ASSERT_TRUE(waitFor([&] { return session.controller->phase().kind == RecordingPhase::Kind::idle; }));
    ASSERT_TRUE(session.controller->errorMessage());
    EXPECT_TRUE(session.controller->errorMessage()->startsWith(
        u"Capturing stopped because the window or display is no longer available, or the screen can no "
        u"longer be captured. What was captured until then is saved. ("_qs))
        << session.controller->errorMessage()->toStdString();
    EXPECT_EQ(session.opened.size(), 1u);
}

TEST_F(RecordingSessionTest, ProjectsFolderThatRefusesThePackage) {
    // A folder below a plain file can never be made.
    QFile blocker(root.filePath(u"blocker"_qs));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString refusing = root.filePath(u"blocker/Projects"_qs);

    Session session(root.path());
    session.storage.setFolder(refusing, StorageLocations::Kind::projects, false);
    ASSERT_EQ(session.projects(), refusing);
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    runFor(700);
    ASSERT_TRUE(session.stop());
    // Kept in the default folder, with the notice.
    const QString fallback = session.storage.defaultProjectsFolder();
    ASSERT_EQ(entries(fallback).size(), 1);
    ASSERT_TRUE(session.controller->errorMessage());
    EXPECT_EQ(
        *session.controller->errorMessage(),
        u"The project could not be saved in "_qs + session.storage.displayPath(refusing) +
            u", so it was kept in Kavrel Nembor on this computer. Use Show in File Manager to move it."_qs);
    EXPECT_FALSE(QFileInfo::exists(QDir(fallback).filePath(entries(fallback)[0] + u"/session.json"_qs)));
}

TEST_F(RecordingSessionTest, ASaveThatCannotBeMovedKeepsItsMarkerForRecovery) {
    QFile blocker(root.filePath(u"Documents"_qs)); // the default projects folder is a plain file
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Session session(root.path());
    session.controller->setMode(CaptureMode::videoAndGuide);
    session.preferences.setRecordShortcuts(true); // never in a video with guide
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    EXPECT_FALSE(session.controller->hasKeyMonitor());
    runFor(800);
    session.controller->addStep();
    ASSERT_TRUE(waitFor([&] { return session.controller->stepCount() == 1; }));
    ASSERT_TRUE(session.stop());
    ASSERT_TRUE(session.controller->errorMessage());
    EXPECT_TRUE(session.opened.empty());
    EXPECT_EQ(session.sounds, std::vector<QString>{u"Tink"_qs}); // no success sound for a failed save

    // Everything written stays in the staging folder, still marked, so the next launch offers it.
    const auto found = SessionRecovery::scan(session.staging());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].marker.mode, u"videoAndGuide"_qs);
    EXPECT_EQ(found[0].stepCount, 1);
    for (const char* name : {"recording.mov", "pointer.json", "project.json"})
        EXPECT_TRUE(QFileInfo::exists(QDir(found[0].package).filePath(QString::fromLatin1(name)))) << name;
    auto guide = loadGuide(*found[0].guideFolder);
    ASSERT_TRUE(guide && guide->steps.size() == 1);
    EXPECT_TRUE(guide->steps[0].videoTime); // the video times were set before the move
}

TEST_F(RecordingSessionTest, ACameraAskedForThatIsNotThereIsNotedWhileTheSessionRecords) {
    ASSERT_TRUE(CameraRecorder::availableCameras().empty()) << "the test display has no camera";
    Session session(root.path());
    session.controller->setCamera(true);
    ASSERT_TRUE(session.record(display, u"NoCamera"_qs));
    EXPECT_EQ(session.controller->sessionNotice(), u"No camera was found, so the camera is not recorded."_qs);
    runFor(600);
    ASSERT_TRUE(session.stop());
    EXPECT_FALSE(session.controller->sessionNotice());
    ASSERT_EQ(session.opened.size(), 1u);
    EXPECT_FALSE(QDir(session.opened[0]).exists(u"camera.mov"_qs));
}

// The launch of `next` giving `answer` (Open Recording or Save Guide) to what its staging folder
// holds from a session before: the packages it opened, into `opened`.
void answerAtLaunch(Session& next, SessionRecovery::Answer answer, std::vector<QString>& opened) {
    SessionRecovery::LaunchServices services;
    services.stagingFolder = next.staging();
    services.move = [&](const QString& package, const QString& name, const QString& extension, auto done) {
        next.controller->moveToProjectsFolder(package, name, extension, std::move(done));
    };
    services.openProject = [&](const QString& path) { opened.push_back(path); };
    services.openGuide = [&](const QString& path) { opened.push_back(path); };
    services.reloadLibrary = [] {};
    services.showError = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
    services.ask = [answer](const SessionRecovery::Offer&) { return answer; };
    bool done = false;
    SessionRecovery::checkAtLaunch(services, [&] { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }, 60000));
}

// The child half of the next test: records a video with the computer's sound, moving the pointer,
// says "recording" once it records and "ready <seconds recorded>" about six seconds later, and
// waits to be killed.
class KilledRecordingChild : public ::testing::Environment {
public:
    void SetUp() override {
        const QString root = qEnvironmentVariable("NEMBOR_KILLED_RECORDING_ROOT");
        if (root.isEmpty()) return;
        Session session(root);
        session.controller->setMode(CaptureMode::video);
        session.controller->setSystemAudio(true);
        auto desk = SyntheticDesktop::open();
        if (!desk) std::_Exit(4);
        // A screen that changes, as a real one does: pictures keep coming.
        auto window = TestPatternWindow::open(QRect(QPoint(60, 60), QSize(320, 240)), u"Killed"_qs);
        if (!window) std::_Exit(5);
        (*window)->animate(30);
        if (!session.record(firstDisplay(), u"Child"_qs)) std::_Exit(2);
        QElapsedTimer recorded;
        recorded.start();
        std::cout << "recording" << std::endl;
        for (int i = 0; i < 30; ++i) {
            (*desk)->movePointer(QPoint(100 + 20 * i, 100 + 10 * i));
            runFor(200);
        }
        std::cout << "ready " << double(recorded.elapsed()) / 1000 << std::endl;
        for (;;)
            runFor(1000);
    }
};

// Runs this program's recording child with `variables` set, plays a tone while it records, kills it
// with SIGKILL once it says it is ready, and gives the seconds it said it had recorded.
void recordInAChildUntilKilled(const std::vector<std::pair<QString, QString>>& variables, double& recorded) {
    test::PulseServer pulse;
    ASSERT_TRUE(pulse.start());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=RecordingController.*"_qs});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    auto hears = [&](const std::function<bool()>& heard) {
        return waitFor(
            [&] {
                child.waitForReadyRead(10);
                said += child.readAll();
                return heard();
            },
            60000);
    };
    ASSERT_TRUE(hears([&] { return said.contains("recording\n"); }));
    pulse.playTone(2.0); // heard while it records
    ASSERT_TRUE(hears([&] { return said.contains("ready ") && said.endsWith('\n'); }));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    const QByteArray ready = said.mid(said.indexOf("ready ") + 6);
    recorded = ready.left(ready.indexOf('\n')).toDouble();
}

[[maybe_unused]] ::testing::Environment* const killedRecordingChild =
    ::testing::AddGlobalTestEnvironment(new KilledRecordingChild);

TEST_F(RecordingSessionTest, ARecordingKilledWhileRecordingOpensAsAProjectAtTheNextLaunch) {
    double recorded = 0;
    ASSERT_NO_FATAL_FAILURE(
        recordInAChildUntilKilled({{u"NEMBOR_KILLED_RECORDING_ROOT"_qs, root.path()}}, recorded));
    ASSERT_GT(recorded, 5.0);

    // The next launch offers the recording, and opening it makes a project of what was kept.
    Session next(root.path());
    const auto found = SessionRecovery::scan(next.staging());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].recording);
    const SessionRecovery::Offer offer = SessionRecovery::offerFor(found[0]);
    EXPECT_EQ(offer.title, u"A recording was interrupted"_qs);
    EXPECT_EQ(offer.buttons, (std::vector{SessionRecovery::Answer::openRecording,
                                          SessionRecovery::Answer::remove, SessionRecovery::Answer::notNow}));

    std::vector<QString> opened;
    ASSERT_NO_FATAL_FAILURE(answerAtLaunch(next, SessionRecovery::Answer::openRecording, opened));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(entries(next.staging()).isEmpty());
    const QDir package(opened[0]);
    EXPECT_FALSE(package.exists(sessionJournalFileName));
    EXPECT_FALSE(SessionRecovery::readMarker(opened[0]));

    // All but the last two seconds or so are there, pictures and sound.
    auto project = ProjectLibrary::readProject(opened[0]);
    ASSERT_TRUE(project) << project.error().message.toStdString();
    EXPECT_GE(project->duration, recorded - 2.0);
    EXPECT_LE(project->duration, recorded + 1.0);
    const QString movie = package.filePath(u"recording.mov"_qs);
    auto asset = MovieAsset::open(movie);
    ASSERT_TRUE(asset);
    // The movie is held to the project's end, to within its own time scale's step.
    EXPECT_NEAR(asset->duration(), project->duration, 1.0 / 600);
    ASSERT_EQ(asset->audioTracks().size(), 1u);
    EXPECT_GT(test::soundPeak(movie, 0), 0.2);
    auto reader = VideoFrameReader::open(movie);
    ASSERT_TRUE(reader);
    double lastPicture = -1;
    while (auto frame = (*reader)->nextFrame()) {
        if (!*frame) break;
        lastPicture = (*frame)->time;
    }
    EXPECT_GE(lastPicture, recorded - 2.0);
    auto pointer = PointerLog::read(package.filePath(u"pointer.json"_qs), project->duration);
    ASSERT_TRUE(pointer);
    EXPECT_GT(pointer->samples.size(), 10u);
    // The editor opens it and draws a frame near its end.
    auto frame = renderedFrame(opened[0], project->duration - 0.5);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isNull());
}

// Kills this process while the calling thread saves a "guide.json": once that save has written its
// temporary file and asks the system to make it last, before the file takes the place of the old
// one. A seccomp filter on the calling thread (and the threads it starts) has each of its calls
// that open or sync a file wait for a thread of the trap's own, which looks at the call, lets it go
// on or kills the process there. False when no such filter can be set.
bool killAtTheNextGuideSave() {
#ifdef SYS_open
    static constexpr long plainOpen = SYS_open;
#else
    static constexpr long plainOpen = SYS_openat; // no open(2) of its own
#endif
    static std::atomic<int> listener{-1};
    // The watcher starts before the filter is set, so its own calls never wait on it.
    std::thread([] {
        while (listener.load() < 0)
            ::usleep(1000);
        seccomp_notif request{};
        seccomp_notif_resp response{};
        pid_t saving = 0; // the thread whose open made the temporary of "guide.json"
        for (;;) {
            request = {};
            if (::ioctl(listener.load(), SECCOMP_IOCTL_NOTIF_RECV, &request) != 0) {
                if (errno == EINTR) continue;
                std::_Exit(6);
            }
            const int nr = request.data.nr;
            if (nr == SYS_fdatasync && pid_t(request.pid) == saving) ::kill(::getpid(), SIGKILL);
            if (nr == SYS_openat || nr == plainOpen) {
                char path[4096] = {};
                iovec into{path, sizeof path - 1};
                iovec from{reinterpret_cast<void*>(request.data.args[nr == SYS_openat ? 1 : 0]),
                           sizeof path - 1};
                if (::process_vm_readv(pid_t(request.pid), &into, 1, &from, 1, 0) > 0 &&
                    std::strstr(path, "/.guide.json.partial-"))
                    saving = pid_t(request.pid);
            }
            response = {};
            response.id = request.id;
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            (void)::ioctl(listener.load(), SECCOMP_IOCTL_NOTIF_SEND, &response);
        }
    }).detach();
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, plainOpen, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fdatasync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    const long made =
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    if (made < 0) return false;
    listener = int(made);
    return true;
}

// Where the child of the next test clicks, one step each.
const std::vector<GuidePoint> killedStepClicks{{0.25, 0.5}, {0.75, 0.125}, {0.5, 0.875}};

// The child half of the next test: captures a guide, and clicks for steps until it is killed while
// the last step of NEMBOR_KILLED_STEP_AT is being saved; it says "armed" as it asks for that step.
// Otherwise it exits with 2 (no recording), 3 (no guide recorder), 4 (no seccomp filter could be
// set), 5 (a step did not come), 6 (the watcher failed) or 7 (the last step saved whole).
class KilledWhileSavingAStepChild : public ::testing::Environment {
public:
    void SetUp() override {
        const QString root = qEnvironmentVariable("NEMBOR_KILLED_STEP_ROOT");
        if (root.isEmpty()) return;
        const std::size_t steps = std::size_t(qEnvironmentVariableIntValue("NEMBOR_KILLED_STEP_AT"));
        Session session(root);
        session.controller->setMode(CaptureMode::guide);
        session.controller->setGuideStepsOnClick(false); // the clicks below are the only steps
        if (!session.record(firstDisplay(), u"Child"_qs)) std::_Exit(2);
        GuideRecorder* recorder = session.controller->guideRecorder();
        if (!recorder) std::_Exit(3);
        runFor(800); // the first frames
        for (std::size_t i = 0; i < steps; ++i) {
            if (i + 1 == steps) {
                if (!killAtTheNextGuideSave()) std::_Exit(4);
                std::cout << "armed" << std::endl;
            }
            recorder->handleClick(killedStepClicks[i].x, killedStepClicks[i].y, monotonicSeconds());
            if (!waitFor([&] { return recorder->guide().steps.size() == i + 1 && recorder->pending() == 0; }))
                std::_Exit(5);
        }
        std::_Exit(7); // saved the last step whole: the trap did not fire
    }
};

[[maybe_unused]] ::testing::Environment* const killedWhileSavingAStepChild =
    ::testing::AddGlobalTestEnvironment(new KilledWhileSavingAStepChild);

// A guide capture killed while its step is being saved (its picture written, "guide.json" being
// replaced), after one click and after three: the next launch offers the guide with every step, and
// Save Guide gives every step with its picture and leaves the save's temporary file out.
TEST_F(RecordingSessionTest, AGuideCaptureKilledWhileSavingAStepKeepsThatStep) {
    for (const std::size_t steps : {std::size_t(1), std::size_t(3)}) {
        SCOPED_TRACE(steps);
        QTemporaryDir caseRoot;
        ASSERT_TRUE(caseRoot.isValid());
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"NEMBOR_KILLED_STEP_ROOT"_qs, caseRoot.path());
        environment.insert(u"NEMBOR_KILLED_STEP_AT"_qs, QString::number(steps));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=RecordingController.*"_qs});
        ASSERT_TRUE(child.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
        EXPECT_TRUE(child.readAllStandardOutput().contains("armed\n"));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();
        ASSERT_EQ(child.exitCode(), SIGKILL);

        Session next(caseRoot.path());
        const auto found = SessionRecovery::scan(next.staging());
        ASSERT_EQ(found.size(), 1u);
        // Killed in the save: its temporary file is there.
        const QStringList temporaries =
            entries(found[0].package).filter(QRegularExpression(u"^\\.guide\\.json\\.partial-"_qs));
        EXPECT_EQ(temporaries.size(), 1);
        EXPECT_EQ(found[0].stepCount, int(steps));
        const SessionRecovery::Offer offer = SessionRecovery::offerFor(found[0]);
        EXPECT_EQ(offer.title, u"A guide was interrupted"_qs);
        EXPECT_TRUE(offer.message.endsWith(
            u"The steps captured until then (%1) can be saved as a guide."_qs.arg(steps)))
            << offer.message.toStdString();

        std::vector<QString> opened;
        ASSERT_NO_FATAL_FAILURE(answerAtLaunch(next, SessionRecovery::Answer::saveGuide, opened));
        ASSERT_EQ(opened.size(), 1u);
        auto saved = loadGuide(opened[0]);
        ASSERT_TRUE(saved) << saved.error().message.toStdString();
        ASSERT_EQ(saved->steps.size(), steps);
        QStringList expected{u"Images"_qs, u"guide.json"_qs, u"thumbnail.jpg"_qs};
        for (std::size_t i = 0; i < steps; ++i) {
            EXPECT_EQ(saved->steps[i].click, killedStepClicks[i]) << i;
            ASSERT_TRUE(saved->steps[i].image) << i;
            EXPECT_TRUE(guideImagePath(opened[0], *saved->steps[i].image)) << i;
            expected << u"Images/"_qs + *saved->steps[i].image;
        }
        QStringList held;
        QDirIterator walk(opened[0], QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (walk.hasNext())
            held << QDir(opened[0]).relativeFilePath(walk.next());
        held.sort();
        expected.sort();
        EXPECT_EQ(held.join(u", "_qs), expected.join(u", "_qs));
        EXPECT_TRUE(leftInStaging(next.staging()).isEmpty());
    }
}

// The child half of the next test: records a video with guide of a window that keeps changing,
// and after two and a half seconds clicks for NEMBOR_KILLED_VIDEO_GUIDE_STEPS steps, a third of a
// second apart. With NEMBOR_KILLED_VIDEO_GUIDE_AT_SAVE set it is killed while the last step's
// "guide.json" is being saved, and says "armed <seconds recorded>" as it asks for that step;
// otherwise it records two and a half seconds more, says "ready <seconds recorded>" and waits to
// be killed. It exits with 2 (no
// recording), 3 (no guide recorder), 4 (no seccomp filter could be set), 5 (a step did not come),
// 6 (the watcher failed), 7 (the last step saved whole) or 8 (no window).
class KilledVideoWithGuideChild : public ::testing::Environment {
public:
    void SetUp() override {
        const QString root = qEnvironmentVariable("NEMBOR_KILLED_VIDEO_GUIDE_ROOT");
        if (root.isEmpty()) return;
        const std::size_t steps =
            std::size_t(qEnvironmentVariableIntValue("NEMBOR_KILLED_VIDEO_GUIDE_STEPS"));
        const bool atSave = qEnvironmentVariableIsSet("NEMBOR_KILLED_VIDEO_GUIDE_AT_SAVE");
        Session session(root);
        session.controller->setMode(CaptureMode::videoAndGuide);
        session.controller->setGuideStepsOnClick(false); // the clicks below are the only steps
        auto window = TestPatternWindow::open(QRect(QPoint(60, 60), QSize(320, 240)), u"Killed"_qs);
        if (!window) std::_Exit(8);
        (*window)->animate(30);
        if (!session.record(firstDisplay(), u"Child"_qs)) std::_Exit(2);
        QElapsedTimer recorded;
        recorded.start();
        GuideRecorder* recorder = session.controller->guideRecorder();
        if (!recorder) std::_Exit(3);
        runFor(2500);
        for (std::size_t i = 0; i < steps; ++i) {
            if (atSave && i + 1 == steps) {
                std::cout << "armed " << double(recorded.elapsed()) / 1000 << std::endl;
                if (!killAtTheNextGuideSave()) std::_Exit(4);
            }
            recorder->handleClick(killedStepClicks[i].x, killedStepClicks[i].y, monotonicSeconds());
            if (!waitFor([&] { return recorder->guide().steps.size() == i + 1 && recorder->pending() == 0; }))
                std::_Exit(5);
            runFor(333);
        }
        if (atSave) std::_Exit(7);
        runFor(2500);
        std::cout << "ready " << double(recorded.elapsed()) / 1000 << std::endl;
        for (;;)
            runFor(1000);
    }
};

[[maybe_unused]] ::testing::Environment* const killedVideoWithGuideChild =
    ::testing::AddGlobalTestEnvironment(new KilledVideoWithGuideChild);

struct KilledVideoWithGuide {
    const char* name;
    std::size_t steps;
    bool atSave; // killed while the last step's "guide.json" is being saved
};

class KilledVideoWithGuideTest : public RecordingSessionTest,
                                 public ::testing::WithParamInterface<KilledVideoWithGuide> {};

// A video with guide killed with kill -9 while it records, or while a step's "guide.json" is being
// saved: the next launch offers the guide's every step and the video, and Save Guide makes the
// recording a project that holds the movie until shortly before the kill and, in its guide, every
// step with its picture and its moment in the movie. Nothing stays in the staging folder.
TEST_P(KilledVideoWithGuideTest, SaveGuideKeepsTheMovieBesideEveryStep) {
    const KilledVideoWithGuide& c = GetParam();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NEMBOR_KILLED_VIDEO_GUIDE_ROOT"_qs, root.path());
    environment.insert(u"NEMBOR_KILLED_VIDEO_GUIDE_STEPS"_qs, QString::number(c.steps));
    if (c.atSave) environment.insert(u"NEMBOR_KILLED_VIDEO_GUIDE_AT_SAVE"_qs, u"1"_qs);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=RecordingController.*"_qs});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    const QByteArray word = c.atSave ? "armed " : "ready ";
    ASSERT_TRUE(waitFor(
        [&] {
            child.waitForReadyRead(10);
            said += child.readAllStandardOutput();
            return (said.contains(word) && said.endsWith('\n')) || child.state() == QProcess::NotRunning;
        },
        60000));
    if (!c.atSave) ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(waitFor([&] { return child.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << "exit code " << child.exitCode();
    ASSERT_EQ(child.exitCode(), SIGKILL);
    ASSERT_TRUE(said.contains(word)) << said.toStdString();
    const QByteArray seconds = said.mid(said.indexOf(word) + word.size());
    const double recorded = seconds.left(seconds.indexOf('\n')).toDouble();
    ASSERT_GT(recorded, 2.0);

    Session next(root.path());
    const auto found = SessionRecovery::scan(next.staging());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].recording);
    EXPECT_EQ(found[0].stepCount, int(c.steps));
    const SessionRecovery::Offer offer = SessionRecovery::offerFor(found[0]);
    EXPECT_EQ(offer.title, u"A guide was interrupted"_qs);
    EXPECT_TRUE(offer.message.startsWith(u"Kavrel Nembor quit while capturing on "_qs))
        << offer.message.toStdString();
    EXPECT_TRUE(offer.message.endsWith(
        u"The steps captured until then (%1) can be saved as a guide. The video recorded until then is kept "_qs
        u"with the guide and opened as a project."_qs.arg(c.steps)))
        << offer.message.toStdString();
    EXPECT_EQ(offer.buttons, (std::vector{SessionRecovery::Answer::saveGuide, SessionRecovery::Answer::remove,
                                          SessionRecovery::Answer::notNow}));

    std::vector<QString> opened;
    ASSERT_NO_FATAL_FAILURE(answerAtLaunch(next, SessionRecovery::Answer::saveGuide, opened));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(opened[0].endsWith(u".kavrelnembor"_qs)) << opened[0].toStdString();
    EXPECT_TRUE(leftInStaging(next.staging()).isEmpty());
    const QDir package(opened[0]);
    EXPECT_FALSE(package.exists(sessionJournalFileName));
    EXPECT_FALSE(SessionRecovery::readMarker(opened[0]));

    // The movie, until two seconds or less before the kill.
    auto project = ProjectLibrary::readProject(opened[0]);
    ASSERT_TRUE(project) << project.error().message.toStdString();
    EXPECT_GE(project->duration, recorded - 2.0);
    EXPECT_LE(project->duration, recorded + 2.0);
    auto asset = MovieAsset::open(package.filePath(u"recording.mov"_qs));
    ASSERT_TRUE(asset);
    EXPECT_NEAR(asset->duration(), project->duration, 1.0 / 600);

    // Beside it every step, with its click, its picture and its moment in the movie.
    const QString folder = package.filePath(u"Guide"_qs);
    auto guide = loadGuide(folder);
    ASSERT_TRUE(guide) << guide.error().message.toStdString();
    ASSERT_EQ(guide->steps.size(), c.steps);
    // Clicked from 2.5 s on, in order; a step taken in the last second or so before the kill lies
    // beyond what the movie kept, and is placed at its end.
    double previous = std::min(2.0, project->duration);
    for (std::size_t i = 0; i < c.steps; ++i) {
        const GuideStep& step = guide->steps[i];
        EXPECT_EQ(step.click, killedStepClicks[i]) << i;
        ASSERT_TRUE(step.image) << i;
        EXPECT_TRUE(guideImagePath(folder, *step.image)) << i;
        ASSERT_TRUE(step.videoTime) << i;
        if (c.atSave) {
            EXPECT_GE(*step.videoTime, previous) << i;
            EXPECT_LE(*step.videoTime, project->duration) << i;
        } else { // well inside the movie, each at its own moment
            EXPECT_GT(*step.videoTime, previous) << i;
            EXPECT_LT(*step.videoTime, project->duration - 1.0) << i;
        }
        previous = *step.videoTime;
    }
    // The guide folder holds the guide's own files: no temporary of the save the kill cut short.
    QStringList held = entries(folder);
    held.sort();
    EXPECT_EQ(held.join(u", "_qs), u"Images, guide.json"_qs);
    EXPECT_EQ(entries(QDir(folder).filePath(u"Images"_qs)).size(), qsizetype(c.steps));

    // The editor opens it and draws a frame near its end.
    auto frame = renderedFrame(opened[0], project->duration - 0.5);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isNull());
}

INSTANTIATE_TEST_SUITE_P(RecordingSessionTest, KilledVideoWithGuideTest,
                         ::testing::Values(KilledVideoWithGuide{"WhileRecording", 3, false},
                                           KilledVideoWithGuide{"WhileSavingItsFirstStep", 1, true},
                                           KilledVideoWithGuide{"WhileSavingItsThirdStep", 3, true}),
                         [](const ::testing::TestParamInfo<KilledVideoWithGuide>& run) {
                             return std::string(run.param.name);
                         });

// The child half of the next test: records, with the computer's sound, the window of a pattern
// that changes `NEMBOR_KILLED_SCREEN_FPS` times a second (0: never), or the display it is on when
// `NEMBOR_KILLED_SCREEN_SOURCE` is "display"; says "recording" once it records and "ready <seconds
// recorded>" about six and a half seconds later, and waits to be killed.
class KilledScreenChild : public ::testing::Environment {
public:
    void SetUp() override {
        const QString root = qEnvironmentVariable("NEMBOR_KILLED_SCREEN_ROOT");
        if (root.isEmpty()) return;
        const int fps = qEnvironmentVariableIntValue("NEMBOR_KILLED_SCREEN_FPS");
        const bool wholeDisplay = qEnvironmentVariable("NEMBOR_KILLED_SCREEN_SOURCE") == u"display"_qs;
        const QRect frame(QPoint(80, 80), QSize(320, 240));
        RecordingController::Services services;
        services.windowBounds = [frame](std::uint32_t) { return std::optional<QRectF>(QRectF(frame)); };
        Session session(root, services);
        session.controller->setMode(CaptureMode::video);
        session.controller->setSystemAudio(true);
        auto window = TestPatternWindow::open(frame, u"Sparse"_qs);
        if (!window) std::_Exit(5);
        (*window)->draw(0);
        (*window)->animate(fps);
        RecordingSource source = firstDisplay();
        if (!wholeDisplay) {
            ScreenWindow recorded;
            recorded.id = (*window)->id();
            recorded.frame = frame;
            recorded.title = u"Sparse"_qs;
            source = recorded;
        }
        if (!session.record(source, u"Child"_qs)) std::_Exit(2);
        QElapsedTimer recorded;
        recorded.start();
        std::cout << "recording" << std::endl;
        runFor(6500);
        std::cout << "ready " << double(recorded.elapsed()) / 1000 << std::endl;
        for (;;)
            runFor(1000);
    }
};

[[maybe_unused]] ::testing::Environment* const killedScreenChild =
    ::testing::AddGlobalTestEnvironment(new KilledScreenChild);

struct KilledScreen {
    const char* name;
    bool wholeDisplay;
    int framesPerSecond; // of the window's changes; 0: it never changes
};

class KilledScreenTest : public RecordingSessionTest, public ::testing::WithParamInterface<KilledScreen> {};

// Killed with kill -9 whatever the screen does: the recording opened at the next launch holds its
// pictures and its sound until two seconds or less before the kill; a screen that stayed still
// shows its first picture until the sound ends.
TEST_P(KilledScreenTest, TheRecordingKeepsItsPicturesAndSoundUntilShortlyBeforeTheKill) {
    const KilledScreen& c = GetParam();
    double recorded = 0;
    ASSERT_NO_FATAL_FAILURE(recordInAChildUntilKilled(
        {{u"NEMBOR_KILLED_SCREEN_ROOT"_qs, root.path()},
         {u"NEMBOR_KILLED_SCREEN_FPS"_qs, QString::number(c.framesPerSecond)},
         {u"NEMBOR_KILLED_SCREEN_SOURCE"_qs, c.wholeDisplay ? u"display"_qs : u"window"_qs}},
        recorded));
    ASSERT_GT(recorded, 6.0);

    Session next(root.path());
    const auto found = SessionRecovery::scan(next.staging());
    ASSERT_EQ(found.size(), 1u);
    ASSERT_TRUE(found[0].recording);
    std::vector<QString> opened;
    ASSERT_NO_FATAL_FAILURE(answerAtLaunch(next, SessionRecovery::Answer::openRecording, opened));
    ASSERT_EQ(opened.size(), 1u);

    const QString movie = QDir(opened[0]).filePath(u"recording.mov"_qs);
    auto asset = MovieAsset::open(movie);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->videoTracks().size(), 1u);
    ASSERT_EQ(asset->audioTracks().size(), 1u);
    EXPECT_GE(asset->audioTracks()[0].duration, recorded - 2.0);
    EXPECT_GE(asset->videoTracks()[0].duration, recorded - 2.0);
    EXPECT_GT(test::soundPeak(movie, 0), 0.2);
    auto reader = VideoFrameReader::open(movie);
    ASSERT_TRUE(reader);
    std::vector<double> pictures;
    while (auto frame = (*reader)->nextFrame()) {
        if (!*frame) break;
        pictures.push_back((*frame)->time);
    }
    ASSERT_FALSE(pictures.empty());
    EXPECT_NEAR(pictures.front(), 0.0, 1e-6);
    if (c.framesPerSecond == 0) {
        EXPECT_EQ(pictures.size(), 1u);
    } else {
        // One picture a second, each at its own time, up to the one shown two seconds before the kill.
        // The window's timer runs late on a loaded machine, so one change may come a little late and
        // the next a little early; a picture lost or kept twice is a second away from that.
        EXPECT_GE(pictures.back(), recorded - 3.0);
        for (std::size_t i = 1; i < pictures.size(); ++i) {
            const double apart = pictures[i] - pictures[i - 1];
            EXPECT_TRUE(i == 1 ? apart <= 1.5 : apart > 0.5 && apart < 1.5) << i << ": " << apart;
        }
        // Over the whole run they keep the window's pace: the pictures' times are its own.
        ASSERT_GT(pictures.size(), 3u);
        EXPECT_NEAR((pictures.back() - pictures[1]) / double(pictures.size() - 2), 1.0, 0.1);
    }
    auto project = ProjectLibrary::readProject(opened[0]);
    ASSERT_TRUE(project) << project.error().message.toStdString();
    EXPECT_GE(project->duration, recorded - 2.0);
    auto frame = renderedFrame(opened[0], project->duration - 0.5);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isNull());
}

INSTANTIATE_TEST_SUITE_P(RecordingSessionTest, KilledScreenTest,
                         ::testing::Values(KilledScreen{"WindowChangingOnceASecond", false, 1},
                                           KilledScreen{"StillWindow", false, 0},
                                           KilledScreen{"DisplayWithAStillWindow", true, 0}),
                         [](const ::testing::TestParamInfo<KilledScreen>& run) {
                             return std::string(run.param.name);
                         });

// The pictures of a movie that read back.
int readablePictures(const QString& movie) {
    auto reader = VideoFrameReader::open(movie);
    if (!reader) return 0;
    int pictures = 0;
    while (auto frame = (*reader)->nextFrame()) {
        if (!*frame) break;
        ++pictures;
    }
    return pictures;
}

// The folder holding Staging on a 1 MiB file system that fills a few seconds into the recording:
// the recording stops by itself at once with the disk's own reason, keeps what reached the disk
// (its pictures read back) and, as it cannot be finished on the full disk, is offered at the next
// launch, where it opens as a project once there is room.
TEST_F(RecordingSessionTest, AFullDiskStopsTheRecordingAndKeepsWhatReachedTheDisk) {
    SmallFileSystem support(root.filePath(u"Support"_qs), 1 << 20);
    ASSERT_TRUE(support.mounted) << "a tmpfs cannot be mounted here: " << support.error.toStdString();
    QFile filler(QDir(support.path).filePath(u"filler"_qs));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_EQ(filler.write(QByteArray(640 * 1024, 'x')), 640 * 1024);
    filler.close();

    Session session(root.path());
    auto window = TestPatternWindow::open(QRect(QPoint(60, 60), QSize(320, 240)), u"Filling"_qs);
    ASSERT_TRUE(window);
    (*window)->animate(30);
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    const QString staged = session.controller->pending()->package;
    ASSERT_TRUE(
        waitFor([&] { return session.controller->phase().kind == RecordingPhase::Kind::idle; }, 25000))
        << "the recording went on although nothing more could be written";
    EXPECT_EQ(session.controller->errorMessage(),
              u"The movie “recording.mov” could not be written (No space left on device). What was "
              u"recorded is kept and offered when Kavrel Nembor starts again."_qs);
    EXPECT_TRUE(session.opened.empty());
    EXPECT_TRUE(QFileInfo::exists(QDir(staged).filePath(u"session.json"_qs)));
    EXPECT_GT(readablePictures(QDir(staged).filePath(u"recording.mov"_qs)), 10);
    window->reset();

    // The next launch's offer says why the recording stopped and which folder has no room, not
    // that the program quit.
    const auto found = SessionRecovery::scan(session.staging());
    ASSERT_EQ(found.size(), 1u);
    const QString offered = SessionRecovery::offerFor(found[0]).message;
    EXPECT_TRUE(offered.startsWith(u"Kavrel Nembor stopped recording on "_qs)) << offered.toStdString();
    EXPECT_TRUE(offered.endsWith(u". The movie “recording.mov” could not be written (No space left on "_qs
                                 u"device). There is no room left in “"_qs +
                                 session.staging() +
                                 u"”. Make room there, then open what was recorded until then."_qs))
        << offered.toStdString();

    // With room again, the next launch opens what was recorded.
    ASSERT_TRUE(filler.remove());
    Session next(root.path());
    std::vector<QString> opened;
    ASSERT_NO_FATAL_FAILURE(answerAtLaunch(next, SessionRecovery::Answer::openRecording, opened));
    ASSERT_EQ(opened.size(), 1u);
    auto project = ProjectLibrary::readProject(opened[0]);
    ASSERT_TRUE(project) << project.error().message.toStdString();
    EXPECT_GT(project->duration, 0.5);
    EXPECT_GT(readablePictures(QDir(opened[0]).filePath(u"recording.mov"_qs)), 10);
}

// The package removed while it records: the recording stops by itself within a few seconds and
// says that nothing of it could be kept.
TEST_F(RecordingSessionTest, APackageRemovedWhileRecordingStopsTheRecording) {
    Session session(root.path());
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    const QString staged = session.controller->pending()->package;
    runFor(500);
    ASSERT_TRUE(QDir(staged).removeRecursively());
    ASSERT_TRUE(
        waitFor([&] { return session.controller->phase().kind == RecordingPhase::Kind::idle; }, 5000));
    EXPECT_EQ(session.controller->errorMessage(),
              u"The recording’s folder “"_qs + staged +
                  u"” was removed while recording, so nothing of it could be kept."_qs);
    EXPECT_TRUE(session.opened.empty());
}

// A guide captured while the folder of its pictures fills up (a small file system of its own over
// the guide's "Images"), alone and beside a video: every step asked for still counts, the control
// bar says at once which step came without its picture and why (and, once room is made and a
// later step keeps its picture, how many are without one), and the saved guide keeps the reason of
// each such step for its window, the other steps keeping their pictures.
class GuidePicturesOnAFullDisk : public RecordingSessionTest,
                                 public ::testing::WithParamInterface<CaptureMode> {};

TEST_P(GuidePicturesOnAFullDisk, EveryStepCountsAndThoseWithoutAPictureAreToldAndKeepWhy) {
    if (!inOwnMountNamespace()) return;
    const CaptureMode mode = GetParam();
    Session session(root.path());
    session.controller->setMode(mode);
    session.controller->setGuideStepsOnClick(false); // the steps come from Add Step alone
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    GuideRecorder* recorder = session.controller->guideRecorder();
    ASSERT_TRUE(recorder);
    const QString images = QDir(recorder->folder()).filePath(u"Images"_qs);
    // The file system moves with the package into the projects folder: it goes from there.
    const UnmountedBelow unmounted{root.path()};
    SmallFileSystem disk(images, 8 << 20);
    ASSERT_TRUE(disk.mounted) << "a tmpfs cannot be mounted here: " << disk.error.toStdString();
    runFor(800); // the first frames
    const auto addStep = [&](std::size_t steps) {
        session.controller->addStep();
        return waitFor([&] { return recorder->guide().steps.size() == steps && recorder->pending() == 0; });
    };
    ASSERT_TRUE(addStep(1));
    EXPECT_FALSE(session.controller->sessionNotice());

    QFile filler(QDir(images).filePath(u"filler"_qs));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(64 * 1024, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    ASSERT_TRUE(addStep(2));
    ASSERT_TRUE(addStep(3));
    EXPECT_EQ(session.controller->stepCount(), 3);
    const auto notice = session.controller->sessionNotice();
    ASSERT_TRUE(notice) << "the person is not told";
    EXPECT_TRUE(notice->startsWith(u"Step 3 was added without its picture. "_qs + images + u"/"_qs))
        << notice->toStdString();
    EXPECT_TRUE(notice->endsWith(u" could not be written: No space left on device"_qs))
        << notice->toStdString();
    // With room made, the next step keeps its picture and the note counts those without one.
    ASSERT_TRUE(filler.remove());
    ASSERT_TRUE(addStep(4));
    EXPECT_EQ(session.controller->sessionNotice(), u"2 steps were added without their pictures."_qs);
    ASSERT_TRUE(session.stop());
    EXPECT_FALSE(session.controller->sessionNotice());
    EXPECT_FALSE(session.controller->errorMessage()) << session.controller->errorMessage()->toStdString();

    ASSERT_EQ(session.opened.size(), 1u);
    const QString folder =
        mode == CaptureMode::guide ? session.opened[0] : QDir(session.opened[0]).filePath(u"Guide"_qs);
    auto guide = loadGuide(folder);
    ASSERT_TRUE(guide) << guide.error().message.toStdString();
    ASSERT_EQ(guide->steps.size(), 4u);
    for (const std::size_t i : {0u, 3u}) {
        EXPECT_TRUE(guide->steps[i].image) << i;
        EXPECT_FALSE(guide->steps[i].imageFailure) << i;
    }
    for (const std::size_t i : {1u, 2u}) {
        const GuideStep& step = guide->steps[i];
        EXPECT_FALSE(step.image) << i;
        ASSERT_TRUE(step.imageFailure) << i;
        EXPECT_TRUE(step.imageFailure->startsWith(images + u"/"_qs)) << step.imageFailure->toStdString();
        EXPECT_TRUE(step.imageFailure->endsWith(u"No space left on device"_qs))
            << step.imageFailure->toStdString();
        EXPECT_EQ(step.origin, GuideStep::Origin::manual);
        EXPECT_EQ(bool(step.videoTime), mode == CaptureMode::videoAndGuide) << i;
    }
    EXPECT_EQ(*notice, u"Step 3 was added without its picture. "_qs + *guide->steps[2].imageFailure);
}

INSTANTIATE_TEST_SUITE_P(RecordingSessionTest, GuidePicturesOnAFullDisk,
                         ::testing::Values(CaptureMode::guide, CaptureMode::videoAndGuide),
                         [](const ::testing::TestParamInfo<CaptureMode>& run) {
                             return run.param == CaptureMode::guide ? std::string("GuideAlone")
                                                                    : std::string("BesideAVideo");
                         });

// A guide captured on a small file system of its own (the staging folder's) that fills after its
// second step and stays full through Stop: none of the six steps told on the bar is lost. Stop
// cannot write "guide.json", so the guide is handed on from memory with every step, and what
// reached the disk lets the next launch, once there is room, offer the guide as one whose capture
// stopped on a full disk and save it with every step: click points, times and why the pictures
// failed.
TEST_F(RecordingSessionTest, AGuideCaptureOnADiskFullThroughStopKeepsEveryStep) {
    if (!inOwnMountNamespace()) return;
    SmallFileSystem support(root.filePath(u"Support"_qs), 16 << 20);
    ASSERT_TRUE(support.mounted) << "a tmpfs cannot be mounted here: " << support.error.toStdString();

    Session session(root.path());
    session.controller->setMode(CaptureMode::guide);
    session.controller->setGuideStepsOnClick(false); // the test asks for each step itself
    ASSERT_TRUE(session.record(display, u"Test Display"_qs));
    GuideRecorder* recorder = session.controller->guideRecorder();
    ASSERT_TRUE(recorder);
    const QString package = session.controller->pending()->package;
    runFor(800); // the first frames
    std::size_t asked = 0;
    const auto addStep = [&](std::optional<GuidePoint> click) {
        ++asked;
        if (click)
            recorder->handleClick(click->x, click->y, monotonicSeconds());
        else
            session.controller->addStep();
        return waitFor([&] { return recorder->guide().steps.size() == asked && recorder->pending() == 0; });
    };
    ASSERT_TRUE(addStep(std::nullopt));
    ASSERT_TRUE(addStep(GuidePoint{0.25, 0.5}));

    QFile filler(QDir(support.path).filePath(u"filler"_qs));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    ASSERT_TRUE(addStep(GuidePoint{0.75, 0.125}));
    ASSERT_TRUE(addStep(std::nullopt));
    ASSERT_TRUE(addStep(GuidePoint{0.5, 0.875}));
    ASSERT_TRUE(addStep(GuidePoint{0.0625, 0.0625}));
    EXPECT_EQ(session.controller->stepCount(), 6);
    const Guide captured = recorder->guide();
    ASSERT_EQ(captured.steps.size(), 6u);
    for (std::size_t i = 2; i < 6; ++i)
        ASSERT_TRUE(captured.steps[i].imageFailure) << i;

    ASSERT_TRUE(session.stop());
    const QString couldNot =
        QDir(package).filePath(u"guide.json"_qs) + u" could not be written: No space left on device"_qs;
    // Handed on from memory with every step, rather than dropped with an alert alone.
    ASSERT_EQ(session.unsaved.size(), 1u);
    EXPECT_EQ(session.unsaved[0].package, package);
    EXPECT_EQ(session.unsaved[0].guide, captured);
    EXPECT_EQ(session.unsaved[0].reason, couldNot);
    EXPECT_FALSE(session.controller->errorMessage()) << session.controller->errorMessage()->toStdString();
    EXPECT_TRUE(session.opened.empty());
    EXPECT_TRUE(QFileInfo::exists(QDir(package).filePath(u"session.json"_qs)));

    // The next launch, the disk still full: offered as a guide whose capture stopped on a full disk.
    const auto found = SessionRecovery::scan(session.staging());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].stepCount, 6);
    const SessionRecovery::Offer offer = SessionRecovery::offerFor(found[0]);
    EXPECT_EQ(offer.title, u"A guide was interrupted"_qs);
    EXPECT_TRUE(offer.message.startsWith(u"Kavrel Nembor stopped capturing on "_qs))
        << offer.message.toStdString();
    EXPECT_TRUE(offer.message.endsWith(
        u". "_qs + couldNot + u". There is no room left in “"_qs + session.staging() +
        u"”. Make room there, then save the steps captured until then (6) as a guide."_qs))
        << offer.message.toStdString();
    EXPECT_EQ(offer.buttons.front(), SessionRecovery::Answer::saveGuide);

    // With room again, Save Guide keeps every step as it was captured.
    ASSERT_TRUE(filler.remove());
    Session next(root.path());
    std::vector<QString> opened;
    ASSERT_NO_FATAL_FAILURE(answerAtLaunch(next, SessionRecovery::Answer::saveGuide, opened));
    ASSERT_EQ(opened.size(), 1u);
    auto saved = loadGuide(opened[0]);
    ASSERT_TRUE(saved) << saved.error().message.toStdString();
    ASSERT_EQ(saved->steps.size(), 6u);
    EXPECT_EQ(saved->steps, captured.steps);
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_TRUE(guideImagePath(opened[0], *saved->steps[i].image)) << i;
    EXPECT_EQ(saved->steps[1].click, (GuidePoint{0.25, 0.5}));
    EXPECT_EQ(saved->steps[5].click, (GuidePoint{0.0625, 0.0625}));
    EXPECT_TRUE(saved->steps[3].imageFailure->endsWith(u"No space left on device"_qs));
    EXPECT_FALSE(QFileInfo::exists(QDir(opened[0]).filePath(u"session.json"_qs)));
    EXPECT_FALSE(QFileInfo::exists(QDir(opened[0]).filePath(sessionJournalFileName)));
    EXPECT_TRUE(leftInStaging(next.staging()).isEmpty());
}

// A journal on a disk that has just become full, its last line ending exactly where its file
// system's last block for it ends (no slack left to write into): the line saying why the recording
// stopped still reaches it, in the room the journal keeps past its end.
TEST(SessionJournalOnAFullDisk, TheLastLineSaysWhyTheRecordingStopped) {
    if (!inOwnMountNamespace()) return;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    SmallFileSystem disk(root.filePath(u"Staging"_qs), 1 << 20);
    ASSERT_TRUE(disk.mounted) << "a tmpfs cannot be mounted here: " << disk.error.toStdString();
    const QString package = QDir(disk.path).filePath(u"A.kavrelnembor"_qs);
    ASSERT_TRUE(QDir().mkpath(package));
    const QString file = QDir(package).filePath(sessionJournalFileName);
    auto journal = SessionJournal::create(package);
    ASSERT_TRUE(journal);
    Project project;
    project.id = QUuid::createUuid();
    project.created = QDateTime::currentDateTimeUtc();
    (*journal)->writeProject(project);
    // What a line costs besides its reason, then a line that ends the file at a block's end.
    const qint64 before = QFileInfo(file).size();
    (*journal)->writeStopped({u"x"_qs, std::nullopt});
    const qint64 overhead = QFileInfo(file).size() - before - 1;
    constexpr qint64 block = 4096;
    qint64 padding = block - QFileInfo(file).size() % block - overhead;
    if (padding < 1) padding += block;
    (*journal)->writeStopped({QString(padding, u'x'), std::nullopt});
    ASSERT_EQ(QFileInfo(file).size() % block, 0);
    QFile filler(QDir(disk.path).filePath(u"filler"_qs));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray bytes(4096, 'x');
    while (filler.write(bytes) == bytes.size()) {
    }
    filler.close();

    const SessionJournal::Stopped stopped{
        u"The movie “recording.mov” could not be written (No space left on device)."_qs, disk.path};
    (*journal)->writeStopped(stopped);
    EXPECT_EQ(SessionJournal::readStopped(package), stopped);
}

// A guide capture's journal on a disk that becomes full at its capture's start: a hundred steps,
// each without its picture and saying why, and the line of why the guide was not saved, still
// reach it in the room it keeps, well past the slack of the file's last block.
TEST(SessionJournalOnAFullDisk, AGuideCaptureKeepsAHundredSteps) {
    if (!inOwnMountNamespace()) return;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    SmallFileSystem disk(root.filePath(u"Staging"_qs), 1 << 20);
    ASSERT_TRUE(disk.mounted) << "a tmpfs cannot be mounted here: " << disk.error.toStdString();
    const QString package = QDir(disk.path).filePath(u"0C1F5B7E-5D1A-4D7B-9B8E-2A7C3E4F5A6B.kavrelguide"_qs);
    ASSERT_TRUE(QDir().mkpath(package));
    auto journal = SessionJournal::create(package, SessionJournal::guideKeptRoom);
    ASSERT_TRUE(journal);
    QFile filler(QDir(disk.path).filePath(u"filler"_qs));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray bytes(4096, 'x');
    while (filler.write(bytes) == bytes.size()) {
    }
    filler.close();

    std::vector<GuideStep> steps(100);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        GuideStep& step = steps[i];
        step.id = QUuid::createUuid();
        step.pixelWidth = 2560;
        step.pixelHeight = 1440;
        step.click = GuidePoint{0.001 * double(i), 0.5};
        step.annotations.push_back(GuideAnnotation::clickRing(step.click->x, 0.5, 2560, 1440));
        step.origin = GuideStep::Origin::click;
        step.created = QDateTime::fromSecsSinceEpoch(1'800'000'000 + qint64(i), Qt::UTC);
        step.imageFailure =
            QDir(package).filePath(u"Images/%1.png could not be written: No space left on "_qs
                                   u"device"_qs.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        (*journal)->writeStep(step);
    }
    const SessionJournal::Stopped stopped{
        QDir(package).filePath(u"guide.json could not be written: No space left on device"_qs), disk.path};
    (*journal)->writeStopped(stopped);
    EXPECT_EQ(SessionJournal::readSteps(package).steps, steps);
    EXPECT_EQ(SessionJournal::readStopped(package), stopped);
    EXPECT_GT(QFileInfo(QDir(package).filePath(sessionJournalFileName)).size(), 3 * 16 * 1024);
}

// The child half of the next test: records the display in the root it is given, says "recording",
// and once the file "stop" appears in the root stops the session and says "saved" with the number
// of projects it opened, then ends.
class RunningRecordingChild : public ::testing::Environment {
public:
    void SetUp() override {
        const QString root = qEnvironmentVariable("NEMBOR_RUNNING_RECORDING_ROOT");
        if (root.isEmpty()) return;
        Session session(root);
        session.controller->setMode(CaptureMode::video);
        auto window = TestPatternWindow::open(QRect(QPoint(60, 60), QSize(320, 240)), u"Running"_qs);
        if (!window) std::_Exit(5);
        (*window)->animate(30);
        if (!session.record(firstDisplay(), u"First"_qs)) std::_Exit(2);
        std::cout << "recording" << std::endl;
        if (!waitFor([&] { return QFileInfo::exists(QDir(root).filePath(u"stop"_qs)); }, 120000))
            std::_Exit(3);
        if (!session.stop()) std::_Exit(6);
        std::cout << "saved " << session.opened.size() << std::endl;
        std::_Exit(0);
    }
};

[[maybe_unused]] ::testing::Environment* const runningRecordingChild =
    ::testing::AddGlobalTestEnvironment(new RunningRecordingChild);

// A second copy of the application on the same home (its own session bus) launches while the first
// records: it offers nothing of that recording, says that a recording runs elsewhere, and neither
// its recovery nor its clearing of the staging folder touches the package; the first copy's stop
// then saves the whole recording.
TEST_F(RecordingSessionTest, ASecondCopyLeavesTheRecordingOfTheFirstAlone) {
    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"NEMBOR_RUNNING_RECORDING_ROOT"_qs, root.path());
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QCoreApplication::applicationFilePath(), {u"--gtest_filter=RecordingController.*"_qs});
    ASSERT_TRUE(first.waitForStarted());
    struct Ending {
        QProcess& process;
        ~Ending() {
            if (process.state() == QProcess::NotRunning) return;
            process.kill();
            process.waitForFinished();
        }
    } ending{first};
    QByteArray said;
    auto hears = [&](const QByteArray& words) {
        return waitFor(
            [&] {
                first.waitForReadyRead(10);
                said += first.readAll();
                return said.contains(words);
            },
            60000);
    };
    ASSERT_TRUE(hears("recording\n"));
    runFor(1500);

    Session second(root.path());
    const QStringList recording = QDir(second.staging()).entryList({u"*.kavrelnembor"_qs}, QDir::Dirs);
    ASSERT_EQ(recording.size(), 1);
    SessionRecovery::LaunchServices services;
    services.stagingFolder = second.staging();
    std::vector<QString> asked, told;
    services.ask = [&](const SessionRecovery::Offer& offer) {
        asked.push_back(offer.message);
        return SessionRecovery::Answer::openRecording;
    };
    services.showError = [&](const QString& message) { told.push_back(message); };
    services.move = [&](const QString& package, const QString& name, const QString& extension, auto done) {
        second.controller->moveToProjectsFolder(package, name, extension, std::move(done));
    };
    services.openProject = [&](const QString& path) { second.opened.push_back(path); };
    bool launched = false;
    SessionRecovery::checkAtLaunch(services, [&] { launched = true; });
    ASSERT_TRUE(waitFor([&] { return launched; }, 60000));
    EXPECT_TRUE(asked.empty()) << asked.front().toStdString();
    EXPECT_EQ(told, std::vector<QString>{u"A recording is running in another Kavrel Nembor. It is saved "
                                         u"there when it stops, and is not offered here."_qs});
    ProjectLibrary::clearStagingLeftovers(second.staging(), std::chrono::seconds(0));
    EXPECT_EQ(QDir(second.staging()).entryList({u"*.kavrelnembor"_qs}, QDir::Dirs), recording);
    EXPECT_TRUE(second.opened.empty());

    QFile stop(root.filePath(u"stop"_qs));
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    ASSERT_TRUE(hears("saved 1\n")) << said.toStdString();
    ASSERT_TRUE(first.waitForFinished());
    EXPECT_EQ(first.exitCode(), 0);
    const QStringList projects = QDir(second.projects()).entryList({u"*.kavrelnembor"_qs}, QDir::Dirs);
    ASSERT_EQ(projects.size(), 1);
    auto project = ProjectLibrary::readProject(QDir(second.projects()).filePath(projects[0]));
    ASSERT_TRUE(project) << project.error().message.toStdString();
    EXPECT_GT(project->duration, 1.5);
    EXPECT_TRUE(QDir(second.staging()).entryList({u"*.kavrelnembor"_qs}, QDir::Dirs).isEmpty());
}

} // namespace
} // namespace nembor
