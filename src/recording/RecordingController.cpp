#include "recording/RecordingController.h"

#include "guides/GuidePackage.h"
#include "guides/GuideRecorder.h"
#include "model/Guide.h"
#include "model/PointerLog.h"
#include "model/Preferences.h"
#include "model/StorageLocations.h"
#include "platform/core/Files.h"
#include "platform/image/ImageFiles.h"
#include "platform/core/MonotonicClock.h"
#include "platform/input/AlertSound.h"
#include "platform/input/WindowList.h"
#include "platform/audio/NamedSound.h"
#include "platform/media/LiveMovieWriter.h"
#include "platform/media/MovieAsset.h"
#include "platform/session/SessionEvents.h"
#include "platform/widgets/CameraPreviewPanel.h"
#include "recording/AddStepHotKey.h"
#include "recording/CameraRecorder.h"
#include "recording/CaptureSources.h"
#include "recording/CursorShapeRecorder.h"
#include "recording/GuideStepCapture.h"
#include "recording/KeyTimingMonitor.h"
#include "recording/PointerLogger.h"
#include "recording/SessionJournal.h"
#include "recording/SessionMarker.h"
#include "recording/SessionRecovery.h"
#include "recording/StepFlight.h"
#include "recording/WindowLogger.h"
#include "platform/core/SettingsKeys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cstring>

Q_LOGGING_CATEGORY(controllerLog, "nembor.recording.controller")

namespace nembor {

namespace {

// How long the computer's sound stays silent in the recording once one of our sounds starts: the
// sound's own length and the time the sound server may take to start playing it.
double ownSoundHold(const QString& name) {
    constexpr double serverDelay = 0.5;
    if (const auto file = namedSoundFile(name))
        if (const auto asset = MovieAsset::open(*file)) return asset->duration() + serverDelay;
    return 1.0 + serverDelay;
}

struct Switch {
    const char* key;
    bool fallback;
    bool RecordingController::*field;
};

const QString recordingFileName = QStringLiteral("recording.mov");
const QString cameraFileName = QStringLiteral("camera.mov");
const QString pointerFileName = QStringLiteral("pointer.json");
const QString projectFileName = QStringLiteral("project.json");
const QString guideFolderName = QStringLiteral("Guide");
const QString projectExtension = QStringLiteral("kavrelnembor");

bool isWindow(const RecordingSource& source) {
    return std::holds_alternative<ScreenWindow>(source);
}

QRectF sourceFrame(const RecordingSource& source) {
    return std::visit([](const auto& s) { return QRectF(s.frame); }, source);
}

std::uint32_t sourceId(const RecordingSource& source) {
    return std::visit([](const auto& s) { return s.id; }, source);
}

void removeFolder(const QString& path) {
    if (!QDir(path).removeRecursively()) qCWarning(controllerLog) << "could not remove" << path;
}

QString folderGoneMessage(const QString& package) {
    return QCoreApplication::translate(
               "nembor::RecordingController",
               "The recording’s folder “%1” was removed while recording, so nothing of it could be kept.")
        .arg(package);
}

bool displayIsOnline(std::uint32_t display) {
    auto content = readScreenContent(true);
    // A server that cannot be read right now says nothing about the display.
    if (!content) return true;
    return std::any_of(content->displays.begin(), content->displays.end(),
                       [&](const ScreenDisplay& d) { return d.id == display; });
}

// Whether a failure's sentence gives the system's own words for a disk without room left (full,
// or the person's quota used up): the writers quote the reason as Qt or the C library words it.
bool saysNoRoom(const QString& sentence) {
    for (const int code : {ENOSPC, EDQUOT})
        if (sentence.contains(qt_error_string(code)) ||
            sentence.contains(QString::fromLocal8Bit(std::strerror(code))))
            return true;
    return false;
}

// Whether the application runs a widget application (the camera preview needs one).
bool hasWidgets() {
    return QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication");
}

} // namespace

QString StopCause::message() const {
    switch (kind) {
    case Kind::windowClosed:
        return QCoreApplication::translate(
            "nembor::RecordingController",
            "Capturing stopped because the window was closed. What was captured until then is saved.");
    case Kind::displayDisconnected:
        return QCoreApplication::translate(
            "nembor::RecordingController",
            "Capturing stopped because the display was disconnected. What was captured until then is saved.");
    case Kind::writeFailed:
        return error + QStringLiteral(" ") +
               QCoreApplication::translate("nembor::RecordingController",
                                           "Recording stopped there; what was recorded until then is saved.");
    case Kind::failed:
        break;
    }
    return QCoreApplication::translate(
               "nembor::RecordingController",
               "Capturing stopped because the window or display is no longer available, "
               "or the screen can no longer be captured. What was captured until then is saved.") +
           QStringLiteral(" (") + error + QStringLiteral(")");
}

RecordingController::RecordingController(SettingsStore& defaults, QObject* parent)
    : RecordingController(defaults, Services{}, parent) {}

RecordingController::RecordingController(SettingsStore& defaults, Services services, QObject* parent)
    : SessionControls(parent), defaults_(defaults), services_(std::move(services)) {
    if (!services_.beep) services_.beep = [] { playAlertSound(); };
    if (!services_.playSound) services_.playSound = [](const QString& name) { playNamedSound(name); };
    if (!services_.clock) services_.clock = [] { return monotonicSeconds(); };
    if (!services_.windowBounds)
        services_.windowBounds = [](std::uint32_t window) { return PointerLogger::windowBounds(window); };
    if (!services_.displayOnline) services_.displayOnline = displayIsOnline;
    if (!services_.activateWindow)
        services_.activateWindow = [](std::uint32_t window) {
            if (WindowList* windows = WindowList::shared()) windows->activate(window);
        };
    if (!services_.ownWindowsLeftOut) services_.ownWindowsLeftOut = displayCaptureLeavesOutOwnWindows;
    if (!services_.screenCaptureAccess)
        services_.screenCaptureAccess = []() -> std::expected<void, QString> {
            auto probe = probeScreenCapture();
            if (!probe) return std::unexpected(probe.error().message);
            return {};
        };
    mode_ = captureModeFromRawValue(
                defaults_.textValue(QString::fromLatin1(SettingsKey::captureMode)).value_or(QString()))
                .value_or(CaptureMode::video);
    cameraDeviceID_ = defaults_.textValue(QString::fromLatin1(SettingsKey::cameraDeviceID));
    reloadFromDefaults();
}

// A session still running keeps its marker: it is offered at the next launch. Nothing writes into
// its package any more, so it is no longer held.
RecordingController::~RecordingController() {
    if (!heldPackage_.isEmpty()) ProjectLibrary::releasePackage(heldPackage_);
}

RecordingController& RecordingController::shared() {
    static RecordingController* controller = new RecordingController(SettingsStore::shared());
    return *controller;
}

// ---- switches ----

void RecordingController::store(bool& field, const char* key, bool value) {
    defaults_.setBool(QString::fromLatin1(key), value);
    if (field == value) return;
    field = value;
    Q_EMIT switchesChanged();
}

void RecordingController::setMode(CaptureMode mode) {
    defaults_.setText(QString::fromLatin1(SettingsKey::captureMode), rawValue(mode));
    if (mode_ == mode) return;
    mode_ = mode;
    Q_EMIT switchesChanged();
    Q_EMIT stateChanged();
}

void RecordingController::setCamera(bool on) {
    store(camera_, SettingsKey::recordCamera, on);
}
void RecordingController::setSystemAudio(bool on) {
    store(systemAudio_, SettingsKey::recordSystemAudio, on);
}
void RecordingController::setMicrophone(bool on) {
    store(microphone_, SettingsKey::recordMicrophone, on);
}
void RecordingController::setGuideCamera(bool on) {
    store(guideCamera_, SettingsKey::guideRecordCamera, on);
}
void RecordingController::setGuideSystemAudio(bool on) {
    store(guideSystemAudio_, SettingsKey::guideRecordSystemAudio, on);
}
void RecordingController::setGuideMicrophone(bool on) {
    store(guideMicrophone_, SettingsKey::guideRecordMicrophone, on);
}
void RecordingController::setGuideStepsOnClick(bool on) {
    store(guideStepsOnClick_, SettingsKey::guideStepsOnClick, on);
}

void RecordingController::setCameraDeviceID(const std::optional<QString>& id) {
    const QString key = QString::fromLatin1(SettingsKey::cameraDeviceID);
    if (id)
        defaults_.setText(key, *id);
    else
        defaults_.remove(key);
    if (cameraDeviceID_ == id) return;
    cameraDeviceID_ = id;
    Q_EMIT cameraDeviceIDChanged();
}

void RecordingController::reloadFromDefaults() {
    static const Switch switches[] = {
        {SettingsKey::recordMicrophone, false, &RecordingController::microphone_},
        {SettingsKey::recordSystemAudio, false, &RecordingController::systemAudio_},
        {SettingsKey::recordCamera, false, &RecordingController::camera_},
        {SettingsKey::guideRecordMicrophone, false, &RecordingController::guideMicrophone_},
        {SettingsKey::guideRecordSystemAudio, false, &RecordingController::guideSystemAudio_},
        {SettingsKey::guideRecordCamera, false, &RecordingController::guideCamera_},
        {SettingsKey::guideStepsOnClick, true, &RecordingController::guideStepsOnClick_},
    };
    bool changed = false;
    for (const auto& s : switches) {
        const bool value = defaults_.boolValue(QString::fromLatin1(s.key)).value_or(s.fallback);
        if (this->*s.field != value) {
            this->*s.field = value;
            changed = true;
        }
    }
    if (changed) Q_EMIT switchesChanged();
}

// ---- state ----

void RecordingController::setPhase(Phase phase) {
    if (phase_ == phase) return;
    phase_ = phase;
    Q_EMIT stateChanged();
}

void RecordingController::setStepCount(int count) {
    if (stepCount_ == count) return;
    stepCount_ = count;
    Q_EMIT stateChanged();
}

void RecordingController::setHotKeyAvailable(bool available) {
    if (hotKeyAvailable_ == available) return;
    hotKeyAvailable_ = available;
    Q_EMIT stateChanged();
}

void RecordingController::setErrorMessage(std::optional<QString> message) {
    errorMessage_ = std::move(message);
    Q_EMIT errorMessageChanged();
}

double RecordingController::now() const {
    return services_.clock();
}

Preferences& RecordingController::preferences() const {
    return services_.preferences ? *services_.preferences : Preferences::shared();
}

StorageLocations& RecordingController::storage() const {
    return services_.storage ? *services_.storage : StorageLocations::shared();
}

GuideRecorder* RecordingController::guideRecorder() const {
    if (guideCapture_) return &guideCapture_->recorder();
    return videoGuideRecorder_.get();
}

double RecordingController::elapsed() const {
    if (!startTime_) return 0;
    const double t = now();
    const double value = (t - *startTime_) - (pauses_.pausedTime(t) - pauses_.pausedTime(*startTime_));
    return std::max(0.0, value);
}

void RecordingController::play(const QString& sound) {
    if (preferences().playSounds()) services_.playSound(sound);
}

// ---- start ----

void RecordingController::requestScreenAccess() {
    const QString key = QString::fromLatin1(SettingsKey::screenRecordingRequested);
    // There is no permission prompt of the system here: what keeps the screen from being
    // captured (no X11 session, a missing extension) is said at once, the first time as well.
    defaults_.setBool(key, true);
    if (const auto access = services_.screenCaptureAccess(); !access) setErrorMessage(access.error());
}

void RecordingController::start(const RecordingSource& source, const QString& name) {
    if (phase_.kind != Phase::Kind::idle) return;
    if (!services_.screenCaptureAccess()) {
        requestScreenAccess();
        return;
    }
    setPhase(Phase::of(Phase::Kind::countdown));
    sessionMode_ = mode_;
    Q_EMIT stateChanged();
    stopReason_.reset();
    hideWindows();

    QScreen* screen = screenFor(sourceFrame(source));
    if (isWindow(source)) {
        tracked_ = std::make_shared<TrackedFrame>();
        tracked_->window = sourceId(source);
        tracked_->frame = sourceFrame(source);
        windowTimer_ = std::make_unique<QTimer>();
        windowTimer_->setInterval(followMilliseconds);
        QObject::connect(windowTimer_.get(), &QTimer::timeout, this, [this] { followWindowTick(); });
        windowTimer_->start();
        if (const auto& window = std::get<ScreenWindow>(source); window.hasOwner())
            services_.activateWindow(window.id);
    } else {
        watchedDisplay_ = sourceId(source);
        windowTimer_ = std::make_unique<QTimer>();
        windowTimer_->setInterval(displayWatchMilliseconds);
        QObject::connect(windowTimer_.get(), &QTimer::timeout, this, [this] { watchDisplayTick(); });
        windowTimer_->start();
    }

    const CaptureMode mode = *sessionMode_;
    std::expected<QString, QString> package;
    if (mode == CaptureMode::guide) {
        auto made = makeGuidePackage(storage().stagingFolder());
        package = made ? std::expected<QString, QString>(*made) : std::unexpected(made.error().message);
    } else {
        auto made = ProjectLibrary::newStagingPackage(storage().stagingFolder());
        package = made ? std::expected<QString, QString>(*made) : std::unexpected(made.error().message);
    }
    if (!package) {
        finish(package.error());
        return;
    }
    // Held before it is marked: recovery and the clearing of the staging folder, in this process
    // or another, leave a package alone while its capture runs.
    if (!ProjectLibrary::holdPackage(*package))
        qCWarning(controllerLog) << "the package cannot be marked as in use:" << *package;
    heldPackage_ = *package;
    const QDateTime created = QDateTime::currentDateTimeUtc();
    SessionRecovery::writeMarker(mode, created, *package);
    pending_ =
        Pending{*package, isWindow(source) ? Project::SourceKind::window : Project::SourceKind::display, name,
                created};
    const bool cameraWanted =
        mode == CaptureMode::video ? camera_ : mode == CaptureMode::videoAndGuide && guideCamera_;
    // The rest runs from the event loop, as the start's own task.
    QTimer::singleShot(0, this,
                       [this, source, path = *package, screen = QPointer<QScreen>(screen), cameraWanted] {
                           beginCapture(source, path, screen, cameraWanted);
                       });
}

void RecordingController::hideWindows() {
    hiddenWindows_.clear();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible()) continue;
        const Qt::WindowType type = window->type();
        // Panels (countdown, control bar, camera preview, overlays) stay.
        if (type != Qt::Window && type != Qt::Dialog) continue;
        hiddenWindows_.emplace_back(window);
    }
    for (auto& window : hiddenWindows_)
        window->hide();
}

void RecordingController::showHiddenWindows() {
    for (auto& window : hiddenWindows_) {
        if (!window) continue;
        window->show();
        window->raise();
        window->requestActivate();
    }
    hiddenWindows_.clear();
}

std::size_t RecordingController::controlsScreen(const std::vector<QRect>& screens, std::size_t recorded,
                                                bool ownWindowsLeftOut) {
    if (ownWindowsLeftOut || recorded >= screens.size()) return recorded;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (i != recorded && !screens[i].intersects(screens[recorded])) return i;
    return recorded;
}

QScreen* RecordingController::barScreen(const RecordingSource& source, QScreen* recorded) const {
    if (isWindow(source) || !recorded) return recorded;
    const QList<QScreen*> screens = QGuiApplication::screens();
    const auto at = std::ranges::find(screens, recorded);
    if (at == screens.end()) return recorded;
    std::vector<QRect> frames;
    for (QScreen* screen : screens)
        frames.push_back(screen->geometry());
    const bool leftOut = services_.ownWindowsLeftOut();
    const std::size_t chosen = controlsScreen(frames, std::size_t(at - screens.begin()), leftOut);
    if (!leftOut)
        qCWarning(controllerLog) << "this application's windows cannot be left out of the recording here;"
                                 << (chosen == std::size_t(at - screens.begin())
                                         ? "no other screen holds the control bar"
                                         : "the control bar goes to another screen");
    return screens[qsizetype(chosen)];
}

QScreen* RecordingController::screenFor(const QRectF& rect) const {
    QScreen* best = nullptr;
    double bestArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRectF shared = QRectF(screen->geometry()).intersected(rect);
        const double area = shared.width() * shared.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

void RecordingController::beginCapture(RecordingSource source, QString package, QPointer<QScreen> screen,
                                       bool cameraWanted) {
    if (!pending_ || pending_->package != package) return;
    if (cameraWanted && CameraRecorder::requestAccess()) {
        if (auto camera = CameraRecorder::make(cameraDeviceID_, QDir(package).filePath(cameraFileName))) {
            camera->start();
            if (hasWidgets() && screen) camera->showPreview(screen);
            cameraRecorder_ = std::move(camera);
        }
    }
    if (cameraWanted && !cameraRecorder_) {
        // The session goes on without the camera, and says so while it records.
        qCWarning(controllerLog) << "the camera asked for could not be found";
        sessionNotice_ = tr("No camera was found, so the camera is not recorded.");
        Q_EMIT stateChanged();
    }
    const int seconds = int(std::clamp<std::int64_t>(preferences().countdown(), -1, 3600));
    auto afterCountdown = [this, guard = QPointer<RecordingController>(this), source, package, screen] {
        if (!guard || !pending_ || pending_->package != package) return;
        if (sessionMode_ == CaptureMode::guide)
            startGuideOnly(source, package);
        else
            startVideo(source, package);
        if (phase_.kind == Phase::Kind::countdown && pending_) enterRecording(barScreen(source, screen));
    };
    if (views_.showCountdown) {
        views_.showCountdown(screen, seconds, afterCountdown);
    } else {
        const int ms = seconds <= 0 ? 300 : seconds * 1000 + 100;
        QTimer::singleShot(ms, this, afterCountdown);
    }
}

void RecordingController::startVideo(const RecordingSource& source, const QString& package) {
    const CaptureMode mode = *sessionMode_;
    const auto tracked = tracked_;
    const QRectF displayBounds = sourceFrame(source);
    area_ = [tracked, displayBounds]() -> std::optional<QRectF> {
        if (tracked) return tracked->frame;
        return displayBounds;
    };
    const PointerLogger::Area area = area_;

    logger_ = std::make_unique<PointerLogger>(area);
    logger_->start();
    cursorShapes_ = std::make_unique<CursorShapeRecorder>();
    cursorShapes_->start();
    if (!isWindow(source)) {
        windowLogger_ = std::make_unique<WindowLogger>(area);
        windowLogger_->start();
    }
    if (mode == CaptureMode::video && (preferences().recordTyping() || preferences().recordShortcuts()))
        keyMonitor_ = KeyTimingMonitor::create(preferences().recordTyping(), preferences().recordShortcuts());

    const bool microphone = mode == CaptureMode::video ? microphone_ : guideMicrophone_;
    const bool systemAudio = mode == CaptureMode::video ? systemAudio_ : guideSystemAudio_;
    auto made =
        NemborRecorder::make(source, microphone, systemAudio, recordingFrameRate(source),
                             QDir(package).filePath(recordingFileName), mode == CaptureMode::videoAndGuide);
    if (!made) {
        abandonStart(made.error().message);
        return;
    }
    recorder_ = std::move(*made);
    recorder_->clock = services_.clock;
    recorder_->onFailure = [guard = QPointer<RecordingController>(this)](const QString& message) {
        if (guard) guard->captureFailed(message);
    };
    recorder_->onWriteFailure = [guard = QPointer<RecordingController>(this)](const QString& message) {
        if (guard) guard->writeFailed(message);
    };

    if (mode != CaptureMode::videoAndGuide) return;
    Guide guide;
    guide.version = 1;
    guide.id = QUuid::createUuid();
    guide.title = Project::defaultName(pending_->created);
    guide.created = pending_->created;
    guide.sourceName = pending_->name;
    const QString folder = QDir(package).filePath(guideFolderName);
    auto recorder = std::make_unique<GuideRecorder>(folder, std::move(guide), recorder_->frames(), area);
    if (auto saved = saveGuide(recorder->guide(), folder); !saved) {
        abandonStart(saved.error().message);
        return;
    }
    videoGuideRecorder_ = std::move(recorder);
    if (guideStepsOnClick_)
        logger_->onPress = [guard = QPointer<RecordingController>(this)](const Click& click) {
            if (!guard || guard->phase_.kind != Phase::Kind::recording || !guard->videoGuideRecorder_) return;
            guard->videoGuideRecorder_->handleClick(click.x, click.y, click.time);
        };
    wireGuide(*videoGuideRecorder_);
}

void RecordingController::startGuideOnly(const RecordingSource& source, const QString& package) {
    Guide guide;
    guide.version = 1;
    guide.id = QUuid::createUuid();
    guide.title = Guide::defaultTitle(pending_->created);
    guide.created = pending_->created;
    guide.sourceName = pending_->name;
    GuideStepCapture::Options options;
    options.stepOnClick = guideStepsOnClick_;
    options.animation = preferences().guideCaptureAnimation();
    options.controlBar = [guard = QPointer<RecordingController>(this)]() -> std::optional<QRectF> {
        if (!guard || !guard->controlPanel_) return std::nullopt;
        return guard->controlPanel_->visibleFrame();
    };
    auto made = GuideStepCapture::make(source, package, std::move(guide), std::move(options));
    if (!made) {
        abandonStart(made.error().message);
        return;
    }
    guideCapture_ = std::move(*made);
    guideCapture_->onFailure = [guard = QPointer<RecordingController>(this)](const QString& message) {
        if (guard) guard->captureFailed(message);
    };
    if (auto started = guideCapture_->start(); !started) {
        abandonStart(started.error().message);
        return;
    }
    wireGuide(guideCapture_->recorder());
}

void RecordingController::wireGuide(GuideRecorder& recorder) {
    recorder.alert = services_.beep;
    // The guide-only capture draws its own flights; the video capture's recorder needs one.
    if (&recorder == videoGuideRecorder_.get() &&
        preferences().guideCaptureAnimation() != CaptureAnimationStyle::standard)
        recorder.onPicture = [guard = QPointer<RecordingController>(this)](const QImage& picture) {
            if (!guard || !guard->area_) return;
            const std::optional<QRectF> area = guard->area_();
            if (!area) return;
            const auto bar = guard->controlPanel_ ? guard->controlPanel_->visibleFrame() : std::nullopt;
            StepFlight::start(guard->preferences().guideCaptureAnimation(), picture, bar, *area);
        };
    // (The recorder holds this callback, so the recorder it names is there whenever it runs.)
    recorder.onChange = [guard = QPointer<RecordingController>(this), &recorder] {
        if (!guard) return;
        guard->updateStepCount();
        guard->writeGuideSteps(recorder);
    };
    // A step whose picture could not be saved is told at once, on the control bar: which step and
    // why. The step itself keeps the reason for the guide window.
    recorder.onPictureFailure = [guard = QPointer<RecordingController>(this)](const QString& sentence) {
        if (!guard) return;
        qCWarning(controllerLog) << sentence;
        guard->sessionNotice_ = sentence;
        Q_EMIT guard->stateChanged();
    };
    // Once a later picture is saved, the note counts the steps without one instead.
    recorder.onPictureSavedAfterFailure = [guard =
                                               QPointer<RecordingController>(this)](const QString& count) {
        if (!guard || guard->sessionNotice_ == count) return;
        guard->sessionNotice_ = count;
        Q_EMIT guard->stateChanged();
    };
    registerHotKey();
}

void RecordingController::enterRecording(QScreen* screen) {
    play(QStringLiteral("Tink"));
    // The start sound plays through the output whose sound is recorded, after the stream has
    // started: it is kept out of the recording as silence for as long as it plays.
    if (recorder_ && preferences().playSounds())
        recorder_->quietSystemSound(now() + ownSoundHold(QStringLiteral("Tink")));
    pending_->created = QDateTime::currentDateTimeUtc();
    startTime_ = now();
    pauses_ = PauseTimeline{};
    setStepCount(0);
    setPhase(Phase::of(Phase::Kind::recording));
    if (views_.makeStatusItem) statusItem_ = views_.makeStatusItem(*this);
    if (views_.makeControlBar) {
        controlPanel_ = views_.makeControlBar(*this, screen);
        if (controlPanel_) controlPanel_->show();
    }
    observeSleep();
    openJournal();
}

Project RecordingController::sessionProject() const {
    Project project;
    project.id = QUuid::createUuid();
    project.name = Project::defaultName(pending_->created);
    project.created = pending_->created;
    project.sourceKind = pending_->kind;
    project.sourceName = pending_->name;
    project.pixelWidth = std::int64_t(recorder_->pixelSize().width());
    project.pixelHeight = std::int64_t(recorder_->pixelSize().height());
    project.scale = recorder_->scale();
    project.audioSources = recorder_->writer().audioSources();
    project.framesPerSecond = recorder_->writer().framesPerSecond();
    return project;
}

void RecordingController::openJournal() {
    if (!pending_) return;
    if (guideCapture_) {
        // Each step goes in as it is added: where "guide.json" can no longer be written, the
        // journal's kept room still takes it.
        auto journal = SessionJournal::create(pending_->package, SessionJournal::guideKeptRoom);
        if (!journal) {
            qCWarning(controllerLog) << "no guide journal:" << journal.error();
            return;
        }
        journal_ = std::move(*journal);
        journalMarks_ = {};
        writeGuideSteps(guideCapture_->recorder());
        return;
    }
    if (!recorder_) return;
    // A video with guide journals its steps too, with the guide capture's room for them.
    auto journal = SessionJournal::create(
        pending_->package, videoGuideRecorder_ ? SessionJournal::guideKeptRoom : SessionJournal::keptRoom);
    if (!journal) {
        qCWarning(controllerLog) << "no session journal:" << journal.error();
        return;
    }
    journal_ = std::move(*journal);
    journalMarks_ = {};
    journal_->writeProject(sessionProject());
    if (videoGuideRecorder_) writeGuideSteps(*videoGuideRecorder_);
    journalTimer_ = std::make_unique<QTimer>();
    journalTimer_->setInterval(1000);
    QObject::connect(journalTimer_.get(), &QTimer::timeout, this, [this] {
        // The movie being written stays open: a package removed meanwhile is noticed here.
        if (pending_ && !QFileInfo(pending_->package).isDir()) {
            journalTimer_->stop();
            writeFailed(folderGoneMessage(pending_->package));
            return;
        }
        writeJournal();
    });
    journalTimer_->start();
}

void RecordingController::writeJournal() {
    if (!journal_ || !pending_) return;
    JournalMarks& marks = journalMarks_;
    if (!marks.screenStart && recorder_) {
        if (const auto start = recorder_->writer().sessionStart()) {
            journal_->writeScreenStart(*start);
            marks.screenStart = true;
        }
    }
    if (!marks.cameraStart && cameraRecorder_) {
        if (const auto start = cameraRecorder_->firstFrameTime()) {
            journal_->writeCameraStart(*start);
            marks.cameraStart = true;
        }
    }
    if (pauses_.pauses != marks.pauses) {
        journal_->writePauses(pauses_.pauses);
        marks.pauses = pauses_.pauses;
    }
    auto since = [](const auto& list, std::size_t& mark) {
        std::remove_cvref_t<decltype(list)> fresh(list.begin() + std::ptrdiff_t(std::min(mark, list.size())),
                                                  list.end());
        mark = list.size();
        return fresh;
    };
    PointerLog records;
    if (logger_) {
        records.samples = since(logger_->samples(), marks.samples);
        records.clicks = since(logger_->clicks(), marks.clicks);
        records.scrolls = since(logger_->scrolls(), marks.scrolls);
    }
    if (cursorShapes_) {
        // A new shape's picture goes into the package with its first record.
        const auto& shapes = cursorShapes_->shapes();
        for (std::size_t i = marks.shapes; i < shapes.size(); ++i) {
            records.shapes.push_back(shapes[i].shape);
            if (auto written = writeImageFile(shapes[i].image,
                                              QDir(pending_->package).filePath(shapes[i].shape.file), "png");
                !written)
                qCWarning(controllerLog) << "cursor picture not kept:" << written.error().message;
        }
        marks.shapes = shapes.size();
        records.shapeChanges = since(cursorShapes_->changes(), marks.changes);
    }
    if (keyMonitor_) {
        records.keys = since(keyMonitor_->keys(), marks.keys);
        records.shortcuts = since(keyMonitor_->shortcuts(), marks.shortcuts);
    }
    if (records == PointerLog{}) return;
    journal_->writeRecords(records);
}

void RecordingController::writeGuideSteps(const GuideRecorder& recorder) {
    if (!journal_) return;
    const std::vector<GuideStep>& steps = recorder.guide().steps;
    const std::map<QUuid, double>& times = recorder.hostTimes();
    // Each with the time it was asked for, which places a step beside a video in the movie.
    for (std::size_t i = journalMarks_.steps; i < steps.size(); ++i) {
        const auto time = times.find(steps[i].id);
        journal_->writeStep(steps[i], time != times.end() ? std::optional(time->second) : std::nullopt);
    }
    journalMarks_.steps = steps.size();
}

void RecordingController::abandonStart(const QString& error) {
    const QString package = pending_ ? pending_->package : QString();
    discardCapture();
    if (!package.isEmpty()) removeFolder(package);
    finish(error);
}

void RecordingController::discardCapture() {
    if (recorder_) recorder_->cancel();
    dropCapture();
}

void RecordingController::dropCapture() {
    area_ = {};
    if (logger_) logger_->stop();
    logger_.reset();
    windowLogger_.reset();
    cursorShapes_.reset();
    if (keyMonitor_) keyMonitor_->stop();
    keyMonitor_.reset();
    if (hotKey_) hotKey_->unregisterHotKey();
    hotKey_.reset();
    guideCapture_.reset();
    recorder_.reset();
    videoGuideRecorder_.reset();
    if (cameraRecorder_) cameraRecorder_->stop();
    cameraRecorder_.reset();
}

void RecordingController::finish(std::optional<QString> error) {
    setPhase(Phase::of(Phase::Kind::idle));
    sessionMode_.reset();
    sessionNotice_.reset();
    pending_.reset();
    startTime_.reset();
    setStepCount(0);
    windowTimer_.reset();
    journalTimer_.reset();
    journal_.reset();
    if (!heldPackage_.isEmpty()) ProjectLibrary::releasePackage(std::exchange(heldPackage_, {}));
    tracked_.reset();
    watchedDisplay_.reset();
    showHiddenWindows();
    Q_EMIT stateChanged();
    if (error) setErrorMessage(*error);
}

int RecordingController::recordingFrameRate(const RecordingSource& source) const {
    std::optional<RecordingDisplay> display;
    if (isWindow(source)) {
        display = recordingDisplayContaining(sourceFrame(source));
    } else {
        for (const RecordingDisplay& d : allRecordingDisplays())
            if (d.id == sourceId(source)) display = d;
    }
    if (!display) return 60;
    return int(preferences().displayFrameRate(display->key, display->choices));
}

void RecordingController::followWindowTick() {
    if (!tracked_) return;
    if (const auto bounds = services_.windowBounds(tracked_->window)) {
        tracked_->frame = *bounds;
        tracked_->missing = 0;
        return;
    }
    ++tracked_->missing;
    // At 10 or more: a window that vanished during the countdown still ends the session once it
    // records, and only one stop is asked for.
    if (tracked_->missing < missingTicksToStop || tracked_->stopAsked || !phase_.isActive()) return;
    tracked_->stopAsked = true;
    QTimer::singleShot(0, this, [this] { stop(StopCause::windowClosed()); });
}

void RecordingController::watchDisplayTick() {
    if (!watchedDisplay_ || !phase_.isActive()) return;
    if (services_.displayOnline(*watchedDisplay_)) return;
    QTimer::singleShot(0, this, [this] { stop(StopCause::displayDisconnected()); });
}

void RecordingController::observeSleep() {
    if (!services_.watchesSession) return;
    sessionEvents_ = std::make_unique<SessionEvents>();
    connect(sessionEvents_.get(), &SessionEvents::willSleep, this, [this] { pause(PauseReason::sleep); });
    connect(sessionEvents_.get(), &SessionEvents::screensDidSleep, this,
            [this] { pause(PauseReason::displaySleep); });
    connect(sessionEvents_.get(), &SessionEvents::sessionDidResignActive, this,
            [this] { pause(PauseReason::userSwitched); });
}

void RecordingController::registerHotKey() {
    hotKey_ = AddStepHotKey::registerHotKey([guard = QPointer<RecordingController>(this)] {
        if (guard) guard->addStep();
    });
    setHotKeyAvailable(hotKey_ != nullptr);
}

void RecordingController::captureFailed(const QString& error) {
    QTimer::singleShot(0, this, [this, error] { stop(StopCause::failed(error)); });
}

void RecordingController::writeFailed(const QString& error) {
    QTimer::singleShot(0, this, [this, error] { stop(StopCause::writeFailed(error)); });
}

void RecordingController::updateStepCount() {
    if (GuideRecorder* recorder = guideRecorder())
        setStepCount(int(recorder->guide().steps.size()) + recorder->pending());
}

// ---- pause, resume, Add Step ----

void RecordingController::pause(PauseReason reason) {
    if (phase_.kind != Phase::Kind::recording) return;
    setPhase(Phase::paused(reason));
    const double t = now();
    pauses_.pause(t);
    if (logger_) logger_->stop();
    if (cursorShapes_) cursorShapes_->stop();
    if (keyMonitor_) keyMonitor_->pause();
    if (hotKey_) hotKey_->unregisterHotKey();
    hotKey_.reset();
    if (cameraRecorder_) {
        if (CameraPreviewPanel* preview = cameraRecorder_->preview()) preview->orderOut();
        cameraRecorder_->pause(t);
    }
    if (recorder_) recorder_->pause(t);
    if (guideCapture_) guideCapture_->pause();
    if (statusItem_) statusItem_->update();
}

void RecordingController::resume() {
    if (!phase_.isPaused()) return;
    const double t = now();
    if (recorder_) {
        recorder_->writer().resume(t);
        if (auto started = recorder_->start(); !started) {
            stop(StopCause::failed(started.error().message));
            return;
        }
    }
    if (guideCapture_) {
        if (auto started = guideCapture_->start(); !started) {
            stop(StopCause::failed(started.error().message));
            return;
        }
    }
    pauses_.resume(t);
    if (cameraRecorder_) {
        cameraRecorder_->resume(t);
        if (CameraPreviewPanel* preview = cameraRecorder_->preview()) preview->orderFront();
    }
    if (logger_) logger_->start();
    if (cursorShapes_) cursorShapes_->start();
    if (keyMonitor_) keyMonitor_->resume();
    if (sessionMode_ == CaptureMode::guide || sessionMode_ == CaptureMode::videoAndGuide) registerHotKey();
    setPhase(Phase::of(Phase::Kind::recording));
    if (statusItem_) statusItem_->update();
}

void RecordingController::addStep() {
    GuideRecorder* recorder = guideRecorder();
    if (phase_.kind == Phase::Kind::recording && recorder) {
        recorder->capture(std::nullopt, GuideStep::Origin::manual, now());
        return;
    }
    services_.beep();
}

// ---- stop and save ----

void RecordingController::stop(std::optional<StopCause> cause, std::function<void()> done) {
    if (!phase_.isActive()) {
        if (done) done();
        return;
    }
    if (cause) stopReason_ = cause->message();
    setPhase(Phase::of(Phase::Kind::saving));
    statusItem_.reset();
    if (controlPanel_) controlPanel_->hide();
    controlPanel_.reset();
    sessionEvents_.reset();
    if (hotKey_) hotKey_->unregisterHotKey();
    hotKey_.reset();
    windowTimer_.reset();
    if (sessionMode_ == CaptureMode::guide)
        saveGuideSession(std::move(done));
    else
        saveVideoSession(sessionMode_.value_or(CaptureMode::video), std::move(done));
}

void RecordingController::saveGuideSession(std::function<void()> done) {
    auto end = [done](auto&&...) {
        if (done) done();
    };
    if (!guideCapture_ || !pending_) {
        guideCapture_.reset();
        finish();
        end();
        return;
    }
    const QString package = pending_->package;
    GuideStepCapture* capture = guideCapture_.get();
    capture->finish([this, guard = QPointer<RecordingController>(this), package, end] {
        if (!guard) return;
        writeGuideSteps(guideCapture_->recorder());
        std::unique_ptr<GuideStepCapture> taken = std::move(guideCapture_);
        const Guide guide = taken->recorder().guide();
        const QString folder = taken->recorder().folder();
        // Destroyed from the event loop: this runs inside one of its own callbacks.
        QTimer::singleShot(0, [owned = std::shared_ptr<GuideStepCapture>(std::move(taken))] {});
        if (guide.steps.empty()) {
            // Nothing to keep, whether or not the disk would take it.
            removeFolder(package);
            const auto reason = stopReason_;
            finish();
            setErrorMessage(reason.value_or(tr("No steps were captured, so no guide was saved.")));
            end();
            return;
        }
        if (auto saved = saveGuide(guide, folder); !saved) {
            keepGuideForNextLaunch(package, guide, saved.error().message);
            end();
            return;
        }
        // Saved: the journal kept for a full disk or a crash is no longer needed.
        journal_.reset();
        QFile::remove(QDir(package).filePath(sessionJournalFileName));
        writeGuideThumbnail(guide, folder);
        moveToProjectsFolder(package, guide.displayTitle(), guidePackageExtension,
                             [this, guard, end](MoveResult moved) {
                                 if (!guard) return;
                                 if (!moved) {
                                     finish(moved.error().message);
                                     end();
                                     return;
                                 }
                                 savedAndMoved(*moved, end);
                             });
    });
}

void RecordingController::savedAndMoved(const QString& moved, std::function<void()> done) {
    // Only now is the session safely saved: its marker goes, and the success sound plays.
    SessionRecovery::removeMarker(moved);
    play(QStringLiteral("Pop"));
    (services_.library ? *services_.library : ProjectLibrary::shared()).reload(storage().projectsFolder());
    const auto reason = stopReason_;
    finish();
    const bool isGuide = QFileInfo(moved).suffix() == guidePackageExtension;
    const auto& open = isGuide ? services_.openGuide : services_.openProject;
    if (open) open(moved);
    if (reason) setErrorMessage(*reason);
    if (done) done();
}

void RecordingController::saveVideoSession(CaptureMode mode, std::function<void()> done) {
    if (!recorder_ || !logger_ || !pending_) {
        discardCapture();
        finish();
        if (done) done();
        return;
    }
    const QString package = pending_->package;
    if (!QFileInfo(package).isDir()) {
        // Removed while it recorded: nothing of it is left to keep.
        discardCapture();
        finish(folderGoneMessage(package));
        if (done) done();
        return;
    }
    logger_->stop();
    if (windowLogger_) windowLogger_->stop();
    if (!cursorShapes_) cursorShapes_ = std::make_unique<CursorShapeRecorder>([] { return std::nullopt; });
    cursorShapes_->stop();
    if (keyMonitor_) keyMonitor_->stop();

    auto screenStart = recorder_->stop();
    // A movie that could not be written on holds, in its fragments, what reached the disk before.
    std::optional<QString> writeFailure;
    if (!screenStart) {
        const QString movie = QDir(package).filePath(recordingFileName);
        const std::optional<double> firstFrame = recorder_->writer().sessionStart();
        if (!firstFrame || !SessionRecovery::holdsPictures(movie)) {
            // No frame was written: nothing worth keeping.
            if (cameraRecorder_) cameraRecorder_->stop();
            dropCapture();
            removeFolder(package);
            finish(screenStart.error().message);
            if (done) done();
            return;
        }
        writeFailure = screenStart.error().message;
        // Made an ordinary movie now when the disk takes it; else the next launch does it.
        if (auto rewritten = rewriteAsOrdinaryMovie(movie, MovieContainer::quickTime); !rewritten) {
            qCWarning(controllerLog) << "the movie stays in fragments:" << rewritten.error().message;
            return keepForNextLaunch(*writeFailure, std::move(done));
        }
        screenStart = *firstFrame;
    }

    std::optional<double> cameraLead;
    if (cameraRecorder_) {
        if (const auto cameraStart = cameraRecorder_->stop())
            cameraLead = *screenStart - *cameraStart;
        else
            QFile::remove(QDir(package).filePath(cameraFileName));
    } else {
        QFile::remove(QDir(package).filePath(cameraFileName));
    }

    // Any failure from here on leaves the package in the staging folder with its marker.
    auto fail = [this, done, writeFailure](const QString& error) {
        keepForNextLaunch(writeFailure.value_or(error), done);
    };
    auto asset = MovieAsset::open(QDir(package).filePath(recordingFileName));
    if (!asset) return fail(asset.error().message);
    const double duration = asset->duration();
    if (auto written = cursorShapes_->writeImages(package); !written) return fail(written.error().message);

    static const std::vector<KeyPress> noKeys;
    static const std::vector<ShortcutPress> noShortcuts;
    const PointerLog log = PointerLog::assemble(
        logger_->samples(), logger_->clicks(), cursorShapes_->shapeRecords(), cursorShapes_->changes(),
        keyMonitor_ ? keyMonitor_->keys() : noKeys, keyMonitor_ ? keyMonitor_->shortcuts() : noShortcuts,
        logger_->scrolls(), pauses_.pauses, *screenStart, duration);

    Project project = sessionProject();
    project.duration = duration;
    project.cameraLead = cameraLead;

    if (auto written =
            writeFileAtomically(QDir(package).filePath(pointerFileName), ProjectLibrary::encode(log));
        !written)
        return fail(written.error().message);
    if (windowLogger_) {
        if (auto windows = windowLogger_->windowLog(pauses_.pauses, *screenStart, duration))
            if (auto written = ProjectLibrary::writeWindowLog(*windows, package); !written)
                qCWarning(controllerLog) << "no window log:" << written.error().message;
    }
    if (auto written =
            writeFileAtomically(QDir(package).filePath(projectFileName), ProjectLibrary::encode(project));
        !written)
        return fail(written.error().message);
    ProjectLibrary::makeThumbnail(package, duration);
    journalTimer_.reset();
    // Saved: the journal kept for a crash is no longer needed, once a guide beside the video has its
    // last steps and their times in "guide.json" (until then it keeps the steps a kill would lose).
    auto dropJournal = [this, package] {
        journal_.reset();
        QFile::remove(QDir(package).filePath(sessionJournalFileName));
    };

    savingGuide_ = std::move(videoGuideRecorder_);
    const PauseTimeline pauses = pauses_;
    const double start = *screenStart;
    // The capture parts are done with; the guide recorder still has pictures to write.
    auto movePackage = [this, guard = QPointer<RecordingController>(this), package, project, done, fail] {
        if (!guard) return;
        moveToProjectsFolder(package, project.name, projectExtension,
                             [this, guard, done, fail](MoveResult moved) {
                                 if (!guard) return;
                                 if (!moved) return fail(moved.error().message);
                                 savedAndMoved(*moved, done);
                             });
    };
    dropCapture();
    if (mode != CaptureMode::videoAndGuide || !savingGuide_) {
        savingGuide_.reset();
        dropJournal();
        return movePackage();
    }

    savingGuide_->flush([this, guard = QPointer<RecordingController>(this), pauses, start, duration, package,
                         movePackage, fail, dropJournal] {
        if (!guard || !savingGuide_) return;
        auto timed = savingGuide_->setVideoTimes([&](double hostTime) -> std::optional<double> {
            return guideStepVideoTime(hostTime, pauses, start, duration);
        });
        // Dropped from the event loop: this runs inside one of the recorder's own callbacks.
        QTimer::singleShot(0, this, [this] { savingGuide_.reset(); });
        if (!timed) return fail(timed.error().message);
        dropJournal();
        if (timed->steps.empty()) removeFolder(QDir(package).filePath(guideFolderName));
        movePackage();
    });
}

void RecordingController::keepForNextLaunch(const QString& error, std::function<void()> done) {
    // Why, first, into the room the journal keeps for it; the offer at the next launch says it.
    if (journal_ && pending_) {
        SessionJournal::Stopped stopped{error, std::nullopt};
        if (saysNoRoom(error)) stopped.noRoomIn = QFileInfo(pending_->package).absolutePath();
        journal_->writeStopped(stopped);
    }
    // The records since the journal's last tick go in too, where the disk takes them.
    writeJournal();
    dropCapture();
    finish(error + QStringLiteral(" ") +
           tr("What was recorded is kept and offered when Kavrel Nembor starts again."));
    if (done) done();
}

void RecordingController::keepGuideForNextLaunch(const QString& package, const Guide& guide,
                                                 const QString& error) {
    // The package keeps its marker, and its journal every step; why goes into the journal's room,
    // for the offer at the next launch.
    if (journal_) {
        SessionJournal::Stopped stopped{error, std::nullopt};
        if (saysNoRoom(error)) stopped.noRoomIn = QFileInfo(package).absolutePath();
        journal_->writeStopped(stopped);
    }
    finish();
    if (services_.openUnsavedGuide) {
        services_.openUnsavedGuide(UnsavedGuide{package, guide, error});
        return;
    }
    setErrorMessage(quotedSentence(error) + QStringLiteral(" ") +
                    tr("The guide’s steps are kept and offered when Kavrel Nembor starts again."));
}

double RecordingController::guideStepVideoTime(double hostTime, const PauseTimeline& pauses,
                                               double screenStart, double duration) {
    return std::min(duration, std::max(0.0, pauses.activeTime(hostTime) - screenStart));
}

void RecordingController::moveToProjectsFolder(const QString& package, const QString& name,
                                               const QString& extension,
                                               std::function<void(MoveResult)> done) {
    const QString chosen = storage().projectsFolder();
    const QString fallback = storage().defaultProjectsFolder();
    const QString shownChosen = storage().displayPath(chosen);
    const bool same =
        QDir::cleanPath(QDir(chosen).absolutePath()) == QDir::cleanPath(QDir(fallback).absolutePath());
    struct Moved {
        MoveResult result;
        bool fellBack = false;
    };
    // The move runs on the pool and touches nothing of the controller; the watcher, a child of
    // the controller, brings the result back to the main thread (and goes with the controller).
    auto* watcher = new QFutureWatcher<Moved>(this);
    QObject::connect(watcher, &QFutureWatcher<Moved>::finished, this, [this, watcher, shownChosen, done] {
        watcher->deleteLater();
        Moved moved = watcher->result();
        if (moved.fellBack)
            setErrorMessage(
                tr("The project could not be saved in %1, so it was kept in Kavrel Nembor on this "
                   "computer. Use Show in File Manager to move it.")
                    .arg(shownChosen));
        done(std::move(moved.result));
    });
    watcher->setFuture(QtConcurrent::run([package, name, extension, chosen, fallback, same] {
        Moved moved{ProjectLibrary::movePackage(package, chosen, name, extension)};
        if (!moved.result && !same) {
            moved.result = ProjectLibrary::movePackage(package, fallback, name, extension);
            moved.fellBack = bool(moved.result);
        }
        return moved;
    }));
}

} // namespace nembor
