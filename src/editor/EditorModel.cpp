#include "editor/EditorModel.h"

#include "composition/ExportVersions.h"
#include "editor/MediaPreviewPlayer.h"
#include "composition/SoundBank.h"
#include "composition/SoundLibrary.h"
#include "model/BackgroundMusic.h"
#include "model/ExportDestination.h"
#include "model/OutputPreset.h"
#include "model/PackageLayout.h"
#include "model/Preferences.h"
#include "platform/core/Files.h"
#include "platform/core/Logging.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/UndoManager.h"
#include "platform/media/MovieAsset.h"
#include "render/RenderCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLocale>
#include <QtConcurrent/QtConcurrentRun>

#include <sys/stat.h>

#include <mutex>

namespace nembor {

namespace {

QString packageFile(const QString& package, const char* name) {
    return QDir(package).filePath(QString::fromLatin1(name));
}

std::optional<EditorModel::PackageReference> referenceOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return EditorModel::PackageReference{info.st_dev, info.st_ino};
}

bool sameFolder(const QString& path, const EditorModel::PackageReference& reference) {
    const auto found = referenceOf(path);
    return found && found->device == reference.device && found->inode == reference.inode;
}

// The composition builder with the movies' headers read once per recording and camera movie:
// builds run one at a time, so the remembered sources are never read and written at once.
EditorModel::CompositionMaker defaultCompositionMaker() {
    struct Remembered {
        std::mutex lock;
        std::optional<QString> recording;
        std::optional<QString> camera;
        std::optional<CompositionBuilder::Sources> sources;
    };
    auto remembered = std::make_shared<Remembered>();
    return [remembered](const QString& recording, std::shared_ptr<const RenderPlan> plan,
                        QSize size) -> std::expected<Composition, CompositionError> {
        std::optional<CompositionBuilder::Sources> sources;
        {
            std::lock_guard guard(remembered->lock);
            if (remembered->sources && remembered->recording == recording &&
                remembered->camera == plan->cameraVideo)
                sources = remembered->sources;
        }
        if (!sources) {
            auto opened = CompositionBuilder::openSources(recording, *plan);
            if (!opened) return std::unexpected(opened.error());
            sources = *opened;
            std::lock_guard guard(remembered->lock);
            remembered->recording = recording;
            remembered->camera = plan->cameraVideo;
            remembered->sources = sources;
        }
        return CompositionBuilder::build(*sources, std::move(plan), size);
    };
}

QString numberText(double value) {
    return QString::number(value, 'g', 17);
}

// What the player's composition holds besides its timeline and sounds: the music file and the
// cut transitions. Serves only to compare two plans.
QStringList trackKeyOf(const RenderPlan& plan) {
    const QString music = plan.musicURL ? QFileInfo(*plan.musicURL).fileName() : QString();
    QStringList cuts;
    for (const TransitionWindow& window : plan.transitions)
        if (window.kind.kind == TransitionWindow::Kind::Case::cut)
            cuts << numberText(window.start) + QLatin1Char('-') + numberText(window.length);
    return {music, cuts.join(QLatin1Char(','))};
}

} // namespace

RenderPlan::SoundServices EditorModel::soundServices() {
    RenderPlan::SoundServices services;
    services.makeEvents = &SoundBank::makeEvents;
    services.voiceSettings = [](bool enhance, bool reduceNoise,
                                const std::optional<AudioLevels>& microphone) {
        return VoiceSettings(enhance, reduceNoise, microphone);
    };
    services.speechRanges = [](const AudioLevels& levels, double padding, double mergeGap) {
        return levels.speechRanges(padding, mergeGap);
    };
    services.heardRanges = &BackgroundMusic::heardRanges;
    return services;
}

EditorModel::EditorModel(ProjectFile file, Services services, QObject* parent)
    : QObject(parent), file_(std::move(file)),
      clock_(services.clock ? services.clock : EditorClock::systemClock()),
      player_(services.player ? services.player : std::make_shared<MediaPreviewPlayer>()),
      defaults_(services.defaults ? services.defaults : &SettingsStore::shared()),
      sounds_(services.sounds ? *services.sounds : soundServices()),
      makeComposition_(services.makeComposition ? services.makeComposition : defaultCompositionMaker()),
      renderCache_(services.preload && services.preload->cache ? std::move(services.preload->cache)
                                                               : std::make_shared<RenderCache>()),
      transcribe_(std::move(services.transcribe)), speechLanguages_(std::move(services.speechLanguages)),
      storage_(services.storage) {
    cleanupThreshold_ = defaults_->doubleValue(QStringLiteral("cleanupPauseThreshold"), 0.8);
    captionLanguage_ =
        defaults_->textValue(QStringLiteral("captionLanguage")).value_or(QLocale::system().bcp47Name());
    packageReference_ = referenceOf(file_.url);

    ProjectPreload* const preload = services.preload.get();
    if (preload) {
        log_ = std::move(preload->log).value_or(PointerLog{});
        preloadedGuide_ = std::move(preload->guide);
    } else if (auto read = readProjectPointerLog(file_)) {
        log_ = std::move(*read).value_or(PointerLog{});
    } else {
        qCWarning(logEditor) << "pointer log not read:" << read.error();
    }
    style_ = loadStyle(preload);

    plan_ = buildPlan(style_, file_.url);
    outputDuration_ = plan_->edits.duration;

    if (file_.project.audioSources)
        audioSources_ = *file_.project.audioSources;
    else
        startAudioSourceTask();

    connect(player_.get(), &PreviewPlayer::periodicTime, this, &EditorModel::onPeriodicTime);
    connect(player_.get(), &PreviewPlayer::timeControlStatusChanged, this,
            [this](PreviewPlayer::TimeControlStatus status) {
                setIsPlaying(status != PreviewPlayer::TimeControlStatus::paused);
            });
    connect(&SoundLibrary::shared(), &SoundLibrary::soundLibraryDidChange, this, &EditorModel::rebuildPlan);

    rebuildPlan();
    analyzeAudioIfNeeded();
    const EntryKind guide = entryInsideFolder(file_.url, QLatin1String(PackageLayout::guideFolder));
    if (const QStringList linked = ProjectLibrary::linkedEntries(file_.url); !linked.isEmpty()) {
        const QString note =
            QCoreApplication::translate(
                "EditorModel", "Files of this project that are links to files elsewhere were left out: %1.",
                "Shown when a project's files are symbolic links; %1 lists their names")
                .arg(QLocale().createSeparatedList(linked));
        loadNote_ = loadNote_ ? *loadNote_ + QLatin1Char(' ') + note : note;
    }
    if (guide == EntryKind::folder || guide == EntryKind::link) ensureGuideModel();
}

EditorModel::~EditorModel() {
    if (saveTimer_) clock_->cancelTimer(*saveTimer_);
    if (stepWatchTimer_) clock_->cancelTimer(*stepWatchTimer_);
    if (previewTimer_) clock_->cancelTimer(*previewTimer_);
    analysisCancelled_->store(true);
    if (undoManager_) undoManager_->removeAllActions(this);
}

ProjectStyle EditorModel::loadStyle(ProjectPreload* preload) {
    const QString path = packageFile(file_.url, PackageLayout::styleFile);
    const EntryKind stored = entryInsideFolder(file_.url, QLatin1String(PackageLayout::styleFile));
    if (stored == EntryKind::link) {
        // A link holds none of this project's edits: it is not read (the opening note names it),
        // nothing is pruned for it, and the first save replaces it.
        styleWasUnreadable_ = true;
    } else if (stored != EntryKind::missing) {
        if (auto style = preload ? std::move(preload->style) : readProjectStyle(file_.url))
            return std::move(*style);
        // An unreadable style may hold every edit of the project: keep it beside the package's
        // files under a name nothing reads or prunes, and say so, instead of saving over it.
        styleWasUnreadable_ = true;
        QString aside;
        for (int n = 1; n < 1000; ++n) {
            const QString name = QString::fromLatin1(unreadableStyleName) +
                                 (n == 1 ? QString() : QStringLiteral("-%1").arg(n)) +
                                 QStringLiteral(".json");
            const QString candidate = QDir(file_.url).filePath(name);
            if (QFileInfo::exists(candidate)) continue;
            if (QFile::rename(path, candidate)) aside = name;
            break;
        }
        qCWarning(logEditor) << "style unreadable, kept as" << (aside.isEmpty() ? path : aside);
        loadNote_ = aside.isEmpty()
                        ? QCoreApplication::translate("EditorModel",
                                                      "The project's edits could not be read and the project "
                                                      "opened with the default style.",
                                                      "Shown when a project's style file is damaged")
                        : QCoreApplication::translate(
                              "EditorModel",
                              "The project's edits could not be read, so they were kept "
                              "as “%1” and the project opened with the default style.",
                              "Shown when a project's style file is damaged; %1 is a file name")
                              .arg(aside);
    }
    if (const auto data = defaults_->bytesValue(QString::fromLatin1(NewProjectStyle::key)))
        if (auto style = NewProjectStyle::decode(*data)) return std::move(*style);
    return ProjectStyle{};
}

std::shared_ptr<const RenderPlan> EditorModel::buildPlan(const ProjectStyle& style,
                                                         const QString& package) const {
    return std::make_shared<const RenderPlan>(file_.project, log_, style, package,
                                              RenderPlan::Purpose::preview, 60, renderCache_.get(), sounds_);
}

void EditorModel::startAudioSourceTask() {
    auto* watcher = new QFutureWatcher<bool>(this);
    connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (!watcher->result()) return;
        audioSources_ = {AudioSource::microphone};
        Q_EMIT audioSourcesChanged();
    });
    watcher->setFuture(QtConcurrent::run([recording = source()] {
        const auto asset = MovieAsset::open(recording);
        return asset && !asset->audioTracks().empty();
    }));
}

QString EditorModel::source() const {
    return packageFile(file_.url, PackageLayout::recordingFile);
}

QString EditorModel::packageURL() const {
    if (!packageReference_ || sameFolder(file_.url, *packageReference_)) return file_.url;
    // The folder was given another name: look for it beside where it was.
    const QFileInfo original(file_.url);
    const QDir parent = original.dir();
    for (const QFileInfo& entry : parent.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!entry.isSymLink() && sameFolder(entry.absoluteFilePath(), *packageReference_))
            return entry.absoluteFilePath();
    return file_.url;
}

void EditorModel::setTab(Tab tab) {
    if (tab_ == tab) return;
    tab_ = tab;
    Q_EMIT tabChanged();
}

void EditorModel::setCleanupThreshold(double seconds) {
    defaults_->setDouble(QStringLiteral("cleanupPauseThreshold"), seconds);
    if (cleanupThreshold_ == seconds) return;
    cleanupThreshold_ = seconds;
    Q_EMIT cleanupThresholdChanged();
}

void EditorModel::setCaptionLanguage(const QString& language) {
    defaults_->setText(QStringLiteral("captionLanguage"), language);
    if (captionLanguage_ == language) return;
    captionLanguage_ = language;
    Q_EMIT captionLanguageChanged();
}

void EditorModel::close() {
    if (closed_) return;
    closed_ = true;
    if (guideModel_) guideModel_->close();
    cancelCaptions();
    closeCleanup();
    player_->pause();
    disconnect(player_.get(), nullptr, this, nullptr);
    disconnect(&SoundLibrary::shared(), nullptr, this, nullptr);
    saveStyle();
    if (!styleWasUnreadable_) removeUnusedAssets();
}

void EditorModel::removeUnusedAssets() {
    const QDir package(packageURL());
    if (!package.exists()) return;
    const auto entries =
        package.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // A style kept aside as unreadable may name any of the files: while one is there, all stay.
    const QString kept = QString::fromLatin1(unreadableStyleName);
    for (const QFileInfo& entry : entries)
        if (entry.fileName().startsWith(kept) && entry.fileName().endsWith(QLatin1String(".json"))) return;
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        bool keep = true;
        if (name.startsWith(QLatin1String("music-")))
            keep = style_.music && style_.music->file == name;
        else if (name.startsWith(QLatin1String("logo-")))
            keep = style_.logo && style_.logo->file == name;
        else if (name.startsWith(QLatin1String("wallpaper-")))
            keep = style_.wallpaper == name;
        if (keep) continue;
        // Only plain files, or a link itself, never what a link points to or a folder's content.
        if (!entry.isSymLink() && !entry.isFile()) continue;
        if (!QFile::remove(package.filePath(name))) qCWarning(logEditor) << "could not delete" << name;
    }
}

// ---- The edit path ------------------------------------------------------------------------------

void EditorModel::setStyle(const ProjectStyle& style) {
    storeStyle(style, false);
}

void EditorModel::changeStyle(const std::function<void(ProjectStyle&)>& change) {
    ProjectStyle next = style_;
    change(next);
    storeStyle(std::move(next), true);
}

void EditorModel::storeStyle(ProjectStyle next, bool alwaysAnnounce) {
    ProjectStyle old = std::exchange(style_, std::move(next));
    const StyleFields fields = changedStyleFields(old, style_);
    const bool changed = fields != StyleFields();
    if (changed || alwaysAnnounce) Q_EMIT styleChanged();
    if (changed) Q_EMIT styleFieldsChanged(fields);
    if (!changed) return;
    registerUndo(old);
    rebuildPlan();
    scheduleSave();
    analyzeAudioIfNeeded();
}

void EditorModel::assignOwnStep(const ProjectStyle& next) {
    startOwnUndoStep();
    setStyle(next);
}

void EditorModel::setUndoManager(UndoManager* manager) {
    if (undoManager_ && undoManager_ != manager) undoManager_->removeAllActions(this);
    undoManager_ = manager;
    if (guideModel_) guideModel_->setUndoManager(manager);
}

void EditorModel::registerUndo(const ProjectStyle& previous) {
    UndoManager* manager = undoManager_.data();
    if (!manager || suppressesUndo_) return;
    auto restore = [this, previous] { setStyle(previous); };
    if (manager->isUndoing() || manager->isRedoing()) {
        manager->registerUndo(this, restore);
        lastUndoMark_ = EditorClock::distantPast;
        return;
    }
    const double now = clock_->now();
    // A hair of tolerance so that a change exactly at the interval merges despite rounding.
    // A change merges only into the model's own newest step: once the guide's change stands above
    // it, the next video edit opens a step of its own.
    const bool joins = inGesture_ ? gestureHasStep_ : now - lastUndoMark_ <= undoMergeInterval + 1e-9;
    if (!joins || !manager->mayMergeInto(this)) manager->registerUndo(this, restore);
    gestureHasStep_ = inGesture_;
    lastUndoMark_ = now;
}

void EditorModel::beginGestureStep() {
    startOwnUndoStep();
    inGesture_ = true;
    gestureHasStep_ = false;
}

void EditorModel::endGestureStep() {
    inGesture_ = false;
    gestureHasStep_ = false;
}

void EditorModel::setPreviewShape(std::optional<FrameShape> shape) {
    if (previewShape_ == shape) return;
    previewShape_ = shape;
    Q_EMIT previewShapeChanged();
    rebuildPlan();
}

ProjectStyle EditorModel::previewStyle() const {
    if (!previewShape_ || *previewShape_ == destinationShape(style_.destination, style_.output))
        return style_;
    ProjectStyle preview = style_;
    preview.versionOverride = outputPreset(style_.destination, style_.output, *previewShape_);
    return preview;
}

QSize EditorModel::previewRenderSize(const ProjectStyle& style) {
    return fittedSize(outputPresetOf(style), previewLongestSide).toSize();
}

void EditorModel::rebuildPlan() {
    const ProjectStyle preview = previewStyle();
    plan_ = buildPlan(preview, packageURL());
    Q_EMIT planChanged();

    if (!preview.zooms && plan_->camera.segments != segments_) setSelectedZoomID(std::nullopt);
    if (plan_->camera.segments != segments_) {
        segments_ = plan_->camera.segments;
        Q_EMIT segmentsChanged();
    }

    CompositionRequest request;
    request.plan = plan_;
    request.renderSize = previewRenderSize(preview);
    request.trackKey = trackKeyOf(*plan_);
    request.needsNewItem = !appliedEdits_ || *appliedEdits_ != plan_->edits || !appliedSounds_ ||
                           *appliedSounds_ != plan_->sounds || !appliedTracks_ ||
                           *appliedTracks_ != request.trackKey;
    request.playhead = currentTime_;
    startCompositionTask(std::move(request));
}

void EditorModel::scheduleSave() {
    if (saveTimer_) clock_->cancelTimer(*saveTimer_);
    saveTimer_ = clock_->startTimer(saveDelay, [this] {
        saveTimer_.reset();
        saveStyle();
    });
}

void EditorModel::saveStyle() {
    const auto failed = [this](const QString& reason) {
        setSaveError(
            QCoreApplication::translate("EditorModel", "Changes cannot be saved into the project: ",
                                        "Followed by the reason the style file could not be written") +
            reason);
    };
    const auto bytes = encodeStyleJson(style_, JsonForm::package);
    if (!bytes) {
        failed(bytes.error().message());
        return;
    }
    const QString package = packageURL();
    if (!QFileInfo(package).isDir()) {
        failed(QCoreApplication::translate("EditorModel", "The project package is no longer there.",
                                           "Reason a style could not be saved"));
        return;
    }
    if (auto written = writeFileAtomically(packageFile(package, PackageLayout::styleFile), *bytes);
        !written) {
        failed(written.error().message);
        return;
    }
    setSaveError(std::nullopt);
    Q_EMIT styleSaved();
}

void EditorModel::setSaveError(std::optional<QString> value) {
    if (saveError_ == value) return;
    saveError_ = std::move(value);
    Q_EMIT saveErrorChanged();
}

void EditorModel::analyzeAudioIfNeeded() {
    const bool needed = style_.enhanceVoice || style_.reduceNoise || (style_.music && style_.music->ducks);
    if (!needed || audioAnalysis_ || isListening_) return;
    setIsListening(true);
    loadAudioAnalysis([this](const std::optional<AudioAnalysis>&) {
        setIsListening(false);
        rebuildPlan();
    });
}

void EditorModel::setIsListening(bool value) {
    if (isListening_ == value) return;
    isListening_ = value;
    Q_EMIT isListeningChanged();
}

// ---- Selections ---------------------------------------------------------------------------------

void EditorModel::setSelectedSegmentStart(std::optional<double> start) {
    if (start) {
        setSelectedZoomID(std::nullopt);
        setSelectedTextID(std::nullopt);
    }
    if (selectedSegmentStart_ == start) return;
    selectedSegmentStart_ = start;
    Q_EMIT selectedSegmentStartChanged();
}

void EditorModel::setSelectedZoomID(std::optional<QUuid> id) {
    if (id) {
        setSelectedSegmentStart(std::nullopt);
        setSelectedTextID(std::nullopt);
    }
    if (selectedZoomID_ == id) return;
    selectedZoomID_ = id;
    Q_EMIT selectedZoomIDChanged();
}

void EditorModel::setSelectedTextID(std::optional<QUuid> id) {
    if (id) {
        setSelectedSegmentStart(std::nullopt);
        setSelectedZoomID(std::nullopt);
    }
    if (selectedTextID_ == id) return;
    selectedTextID_ = id;
    Q_EMIT selectedTextIDChanged();
}

} // namespace nembor
