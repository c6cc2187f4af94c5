#pragma once

// The recording state machine: one capture session at a time, from the home window's start
// (countdown, the package in the staging folder with its session marker, the capture parts of the
// session's mode) through pauses, Add Step and stop, to the saved package in the projects folder.
//
// It also keeps the capture switches, each under its own key of the user defaults: the mode
// ("captureMode"), what a video recording captures besides the screen ("recordCamera",
// "cameraDeviceID", "recordSystemAudio", "recordMicrophone") and what a guide recording captures
// ("guideRecordCamera", "guideRecordSystemAudio", "guideRecordMicrophone", "guideStepsOnClick").
// Each setter stores its key at once and announces only a real change. reloadFromDefaults()
// re-reads the switches after settings synchronisation rewrote them.
//
// The session's marker stays in its package until the finished package has reached the projects
// folder, so a session whose save fails half-way is offered again at the next launch. While the
// session runs, its package is held (ProjectLibrary::holdPackage): recovery and the clearing of the
// staging folder, in any process of the application, leave it alone. A movie that cannot be
// written on (the disk full, the package removed) stops the session at once; what reached the disk
// is saved as a project, or kept with its marker for the next launch when it cannot be finished now.
// A guide capture journals each step as it comes, into room kept for it: where "guide.json" cannot
// be written at the stop, the steps stay on disk for the next launch and the guide is handed on
// from memory (openUnsavedGuide), so that no step the person was told of is lost.
//
// Threads: main thread only (which runs a Qt event loop). Package moves run on the global thread
// pool and report back through the event loop; every other call, timer and callback runs on the
// main thread.

#include "model/Guide.h"
#include "model/PauseTimeline.h"
#include "model/Project.h"
#include "model/ProjectLibrary.h"
#include "platform/capture/ScreenContent.h"
#include "platform/core/SettingsStore.h"
#include "model/CaptureMode.h"
#include "recording/PauseReason.h"
#include "recording/NemborRecorder.h"
#include "recording/SessionControls.h"
#include "recording/SessionViews.h"

#include <QDateTime>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScreen;
class QTimer;
class QWindow;

namespace nembor {

class AddStepHotKey;
class CameraRecorder;
class CursorShapeRecorder;
class GuideRecorder;
class GuideStepCapture;
class KeyTimingMonitor;
class PointerLogger;
class Preferences;
class SessionEvents;
class SessionJournal;
class StorageLocations;
class WindowLogger;

// Why a session stopped when the person did not stop it.
struct StopCause {
    enum class Kind { windowClosed, displayDisconnected, failed, writeFailed };
    Kind kind = Kind::failed;
    QString error; // the failure's own sentence (failed and writeFailed only)

    static StopCause windowClosed() { return {Kind::windowClosed, {}}; }
    static StopCause displayDisconnected() { return {Kind::displayDisconnected, {}}; }
    static StopCause failed(QString error) { return {Kind::failed, std::move(error)}; }
    // The recording could not be written on (the disk full, its folder gone).
    static StopCause writeFailed(QString error) { return {Kind::writeFailed, std::move(error)}; }

    // The sentence shown after the save.
    QString message() const;
};

class RecordingController : public SessionControls {
    Q_OBJECT

public:
    using Phase = RecordingPhase;

    // The package being filled by the running session.
    struct Pending {
        QString package;
        Project::SourceKind kind = Project::SourceKind::display;
        QString name;      // the display's name or the window's title
        QDateTime created; // when recording really began
    };

    // A guide capture whose "guide.json" could not be written at its stop (a full disk): its
    // package, left in the staging folder with its marker and its journal of steps for the next
    // launch, the guide as captured, every step with it, and the failure's sentence.
    struct UnsavedGuide {
        QString package;
        Guide guide;
        QString reason;
    };

    // What the controller uses of the rest of the application and of the desktop. Empty entries
    // take the application's own (the shared preferences, storage locations and library, the X
    // server's window list and displays, the desktop's alert).
    struct Services {
        Preferences* preferences = nullptr;
        StorageLocations* storage = nullptr;
        ProjectLibrary* library = nullptr;
        // The project and guide windows (EditorWindowController / GuideWindowController.open).
        std::function<void(const QString& package)> openProject;
        std::function<void(const QString& package)> openGuide;
        // The guide window on a guide that could not be saved, from memory. Without it, the
        // failure is told through errorMessage.
        std::function<void(const UnsavedGuide&)> openUnsavedGuide;
        // Plays a named sound ("Tink", "Pop"); nothing when it cannot be found.
        std::function<void(const QString& name)> playSound;
        std::function<void()> beep;
        // Whether the screen can be captured; the error's sentence when it cannot.
        std::function<std::expected<void, QString>()> screenCaptureAccess;
        // A window's current frame, none when it is gone.
        std::function<std::optional<QRectF>(std::uint32_t window)> windowBounds;
        std::function<bool(std::uint32_t display)> displayOnline;
        // Brings the recorded window's application to the front.
        std::function<void(std::uint32_t window)> activateWindow;
        // Seconds of the capture clock (monotonic; also the uptime of the elapsed time).
        std::function<double()> clock;
        // Whether display recordings leave this application's windows out of the picture.
        std::function<bool()> ownWindowsLeftOut;
        // Whether sleep, display sleep and user switches are watched (logind over D-Bus).
        bool watchesSession = true;
    };

    explicit RecordingController(SettingsStore& defaults, QObject* parent = nullptr);
    RecordingController(SettingsStore& defaults, Services services, QObject* parent = nullptr);
    ~RecordingController() override;
    // The application's controller over the shared user defaults, made on first use.
    static RecordingController& shared();

    // The project and guide windows a saved capture opens in (the application sets them once its
    // windows exist).
    void setOpeners(std::function<void(const QString& package)> openProject,
                    std::function<void(const QString& package)> openGuide) {
        services_.openProject = std::move(openProject);
        services_.openGuide = std::move(openGuide);
    }

    void setUnsavedGuideOpener(std::function<void(const UnsavedGuide&)> open) {
        services_.openUnsavedGuide = std::move(open);
    }

    // The session's windows (countdown, control bar, tray item); installed at start-up.
    void setViews(SessionViews views) { views_ = std::move(views); }
    const SessionViews& views() const { return views_; }
    const Services& services() const { return services_; }

    // SessionControls
    RecordingPhase phase() const override { return phase_; }
    std::optional<CaptureMode> sessionMode() const override { return sessionMode_; }
    CaptureMode mode() const override { return mode_; }
    int stepCount() const override { return stepCount_; }
    bool hotKeyAvailable() const override { return hotKeyAvailable_; }
    double elapsed() const override;
    std::optional<QString> sessionNotice() const override { return sessionNotice_; }
    void addStep() override;
    void pauseByUser() override { pause(PauseReason::user); }
    void resume() override;
    void stopByUser() override { stop(); }

    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    // Clears the failure shown (its alert was dismissed).
    void clearErrorMessage() { setErrorMessage(std::nullopt); }
    const std::optional<QString>& stopReason() const { return stopReason_; }
    const std::optional<Pending>& pending() const { return pending_; }
    const PauseTimeline& pauses() const { return pauses_; }

    // Starts a session of the chosen mode on the display or window; returns at once. Nothing
    // happens unless the phase is idle.
    void start(const RecordingSource& source, const QString& name);
    // Without screen access: the first time only notes the request; later the reason is shown.
    void requestScreenAccess();
    void pause(PauseReason reason);
    // Stops and saves; `done` runs once the controller is idle again (at once when the phase
    // allows no stop).
    void stop(std::optional<StopCause> cause = std::nullopt, std::function<void()> done = {});

    using MoveResult = std::expected<QString, PackageError>;
    // Moves a finished package into the projects folder under a free name made from `name`, or
    // into the default projects folder when the chosen one refuses it (with a notice in
    // errorMessage); `done` gets the new path on the main thread.
    void moveToProjectsFolder(const QString& package, const QString& name, const QString& extension,
                              std::function<void(MoveResult)> done);

    bool camera() const { return camera_; }
    // None: the automatic camera.
    const std::optional<QString>& cameraDeviceID() const { return cameraDeviceID_; }
    bool systemAudio() const { return systemAudio_; }
    bool microphone() const { return microphone_; }
    bool guideCamera() const { return guideCamera_; }
    bool guideSystemAudio() const { return guideSystemAudio_; }
    bool guideMicrophone() const { return guideMicrophone_; }
    bool guideStepsOnClick() const { return guideStepsOnClick_; }

    void setMode(CaptureMode mode);
    void setCamera(bool on);
    void setCameraDeviceID(const std::optional<QString>& id);
    void setSystemAudio(bool on);
    void setMicrophone(bool on);
    void setGuideCamera(bool on);
    void setGuideSystemAudio(bool on);
    void setGuideMicrophone(bool on);
    void setGuideStepsOnClick(bool on);

    // Re-reads the seven capture switches (absent keys take the defaults: off, and steps on click
    // on) and assigns those that differ, without writing them back.
    void reloadFromDefaults();

    // The window following's tick: a window missing on 10 or more ticks in a row ends a
    // recording or paused session once.
    static constexpr int missingTicksToStop = 10;
    static constexpr int followMilliseconds = 50;
    static constexpr int displayWatchMilliseconds = 500;

    // The screen the control bar goes to, of `screens` (global geometries): the recorded one when
    // our windows are left out of the picture, or when it is the only screen; else the first other
    // screen, so that the bar stays out of the recording.
    static std::size_t controlsScreen(const std::vector<QRect>& screens, std::size_t recorded,
                                      bool ownWindowsLeftOut);
    // A guide step's moment in the saved video: its host time with the pauses before it taken out,
    // from the movie's first frame, kept within the movie.
    static double guideStepVideoTime(double hostTime, const PauseTimeline& pauses, double screenStart,
                                     double duration);

    // Test hooks: the parts of the running session.
    NemborRecorder* recorder() const { return recorder_.get(); }
    GuideRecorder* guideRecorder() const;
    bool hasKeyMonitor() const { return keyMonitor_ != nullptr; }
    bool hasWindowLogger() const { return windowLogger_ != nullptr; }
    // One following tick now (the timer's action).
    void followWindowTick();
    void watchDisplayTick();

Q_SIGNALS:
    void switchesChanged();
    void cameraDeviceIDChanged();
    void errorMessageChanged();

private:
    struct TrackedFrame {
        std::uint32_t window = 0;
        QRectF frame;
        int missing = 0;
        bool stopAsked = false;
    };

    void store(bool& field, const char* key, bool value);
    void setPhase(Phase phase);
    void setStepCount(int count);
    void setHotKeyAvailable(bool available);
    void setErrorMessage(std::optional<QString> message);
    double now() const;
    Preferences& preferences() const;
    StorageLocations& storage() const;

    void hideWindows();
    void showHiddenWindows();
    QScreen* screenFor(const QRectF& rect) const;
    QScreen* barScreen(const RecordingSource& source, QScreen* recorded) const;
    void beginCapture(RecordingSource source, QString package, QPointer<QScreen> screen, bool cameraWanted);
    void startVideo(const RecordingSource& source, const QString& package);
    void startGuideOnly(const RecordingSource& source, const QString& package);
    void wireGuide(GuideRecorder& recorder);
    void enterRecording(QScreen* screen);
    void abandonStart(const QString& error);
    // Stops and drops every capture part; discardCapture also deletes the unfinished movie.
    void discardCapture();
    void dropCapture();
    // The video session's journal: opened as it starts recording, written every second.
    void openJournal();
    void writeJournal();
    // The session's guide steps added since the last call, into its journal.
    void writeGuideSteps(const GuideRecorder& recorder);
    Project sessionProject() const;
    void finish(std::optional<QString> error = std::nullopt);
    int recordingFrameRate(const RecordingSource& source) const;
    void observeSleep();
    void registerHotKey();
    void captureFailed(const QString& error);
    void writeFailed(const QString& error);
    // Ends a video session whose movie could not be finished: what was written stays in the
    // staging folder with its marker and journal, offered at the next launch.
    void keepForNextLaunch(const QString& error, std::function<void()> done);
    // Ends a guide capture whose guide could not be saved: its steps stay in the staging folder
    // with the marker and the journal, which says why, and the guide is handed on from memory.
    void keepGuideForNextLaunch(const QString& package, const Guide& guide, const QString& error);
    void updateStepCount();
    void play(const QString& sound);

    void saveGuideSession(std::function<void()> done);
    void saveVideoSession(CaptureMode mode, std::function<void()> done);
    void savedAndMoved(const QString& moved, std::function<void()> done);

    SettingsStore& defaults_;
    Services services_;
    SessionViews views_;

    Phase phase_;
    std::optional<QString> errorMessage_;
    CaptureMode mode_ = CaptureMode::video;
    std::optional<CaptureMode> sessionMode_;
    int stepCount_ = 0;
    bool hotKeyAvailable_ = true;
    PauseTimeline pauses_;
    std::optional<double> startTime_;
    std::optional<QString> stopReason_;
    std::optional<QString> sessionNotice_;
    std::optional<Pending> pending_;
    QString heldPackage_; // the session's package, held (ProjectLibrary::holdPackage) while it runs

    std::unique_ptr<NemborRecorder> recorder_;
    std::unique_ptr<GuideStepCapture> guideCapture_;    // guide only
    std::unique_ptr<GuideRecorder> videoGuideRecorder_; // video with guide
    std::unique_ptr<GuideRecorder> savingGuide_;        // its steps, while the save waits for them
    std::function<std::optional<QRectF>()> area_;       // the captured area, while a video runs
    std::unique_ptr<AddStepHotKey> hotKey_;
    std::unique_ptr<PointerLogger> logger_;
    std::unique_ptr<WindowLogger> windowLogger_;
    std::unique_ptr<CursorShapeRecorder> cursorShapes_;
    std::unique_ptr<KeyTimingMonitor> keyMonitor_;
    std::unique_ptr<CameraRecorder> cameraRecorder_;
    std::unique_ptr<SessionStatusItem> statusItem_;
    std::unique_ptr<SessionPanel> controlPanel_;
    std::unique_ptr<QTimer> windowTimer_;
    std::shared_ptr<TrackedFrame> tracked_;
    std::optional<std::uint32_t> watchedDisplay_;
    std::vector<QPointer<QWindow>> hiddenWindows_;
    std::unique_ptr<SessionEvents> sessionEvents_;
    std::unique_ptr<SessionJournal> journal_;
    std::unique_ptr<QTimer> journalTimer_;
    struct JournalMarks {
        std::size_t samples = 0, clicks = 0, scrolls = 0, shapes = 0, changes = 0, keys = 0, shortcuts = 0,
                    steps = 0;
        bool screenStart = false, cameraStart = false;
        std::vector<PauseTimeline::Pause> pauses;
    } journalMarks_;

    bool camera_ = false;
    std::optional<QString> cameraDeviceID_;
    bool systemAudio_ = false;
    bool microphone_ = false;
    bool guideCamera_ = false;
    bool guideSystemAudio_ = false;
    bool guideMicrophone_ = false;
    bool guideStepsOnClick_ = true;
};

} // namespace nembor
