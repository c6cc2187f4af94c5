#pragma once

// The document model of one open video project. The editor window's session makes one from a
// package whose project record has been read, hands it the window's undo history and keeps it
// while the window is open. Every view reads its state and changes the project through it: each
// edit becomes a new value of style(), which the one edit path compares with the stored style,
// registers for undo (changes less than 0.8 s apart merge into one step), turns into a new preview
// plan, hands to the player as a new or refreshed composition and writes to "style.json" 0.6 s
// after the last change.
//
// Views are stateless: they read the getters and refresh on the change signals, each of which is
// emitted only when its value changed (planChanged and styleChanged after every rebuild or
// in-place change).
//
// Threads: main thread only. The composition is built on a worker (at most one at a time; a build
// asked for while one runs waits, and only the newest waiting one starts), the recording's audio
// tracks and the audio analysis are read on workers too; their results come back to the main
// thread and are dropped when a newer request replaced them or the model is gone.

#include "composition/Composition.h"
#include "composition/CompositionBuilder.h"
#include "editor/EditorClock.h"
#include "editor/PreviewPlayer.h"
#include "editor/ProjectPreload.h"
#include "editor/StyleChange.h"
#include "guide-editor/GuideEditorModel.h"
#include "guide-editor/GuideVideoContext.h"
#include "hidden-areas/BlurTracking.h"
#include "hidden-areas/BlurTrackingTask.h"
#include "model/AudioAnalysis.h"
#include "model/AudioSource.h"
#include "model/BlurRegion.h"
#include "model/CameraMoment.h"
#include "model/Chapter.h"
#include "model/Look.h"
#include "model/Callout.h"
#include "model/EditMap.h"
#include "model/FrameShape.h"
#include "model/PointerLog.h"
#include "model/ProjectLibrary.h"
#include "model/ProjectStyle.h"
#include "model/ZoomEdit.h"
#include "platform/core/UndoManager.h"
#include "render/RenderPlan.h"
#include "render/ZoomSegment.h"
#include "speech/CleanupItem.h"
#include "speech/Transcriber.h"
#include "speech/TranscriptionJob.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace nembor {
class RenderCache;
class SettingsStore;
class StorageLocations;

// What an editor model works with besides the package. Everything left empty takes the
// application's own: the system clock, the media player, the shared user
// defaults, the audio code's sound operations and the composition builder.
struct EditorModelServices {
    // Builds the composition of a plan; runs on a worker thread.
    using CompositionMaker = std::function<std::expected<Composition, CompositionError>(
        const QString& recording, std::shared_ptr<const RenderPlan> plan, QSize renderSize)>;

    std::shared_ptr<EditorClock> clock;
    std::shared_ptr<PreviewPlayer> player;
    SettingsStore* defaults = nullptr;
    std::optional<RenderPlan::SoundServices> sounds;
    CompositionMaker makeComposition;
    // Speech: the recognition run on a worker (Transcriber::run when empty), the languages
    // offered (Transcriber::languages when empty), and the storage locations of exports.
    TranscriptionJob::Runner transcribe;
    std::function<std::vector<QString>()> speechLanguages;
    StorageLocations* storage = nullptr;
    // What the project window's session read ahead on a worker; without it the model reads the
    // package itself.
    std::shared_ptr<ProjectPreload> preload;
};

class EditorModel : public QObject, public GuideVideoContext {
    Q_OBJECT
public:
    enum class Tab { video, guide };

    using CompositionMaker = EditorModelServices::CompositionMaker;
    using Services = EditorModelServices;

    // Where the package folder lives on its file system, so that a rename is followed.
    struct PackageReference {
        dev_t device = 0;
        ino_t inode = 0;
    };

    // Undo steps closer together than this merge.
    static constexpr double undoMergeInterval = 0.8;
    // The style is written this long after the last change.
    static constexpr double saveDelay = 0.6;
    // The preview never renders more pixels than this on its longest side.
    static constexpr double previewLongestSide = 1600;
    // Where an unreadable "style.json" is kept (then "style-unreadable-2.json", ...).
    static constexpr const char* unreadableStyleName = "style-unreadable";

    // Loads the package: the pointer log, the style, the first plan, the player's observers and
    // the first composition. Usable at once; the audio sources and the first composition follow.
    EditorModel(ProjectFile file, Services services, QObject* parent = nullptr);
    ~EditorModel() override;

    // The audio code's operations for a preview or export plan.
    static RenderPlan::SoundServices soundServices();

    // ---- State and loading ----------------------------------------------------------------------
    const ProjectFile& file() const { return file_; }
    // The clock the model's undo steps, saves and the window's timed notes are measured on.
    const std::shared_ptr<EditorClock>& clock() const { return clock_; }
    const PointerLog& log() const { return log_; }
    PreviewPlayer& player() const { return *player_; }
    QString source() const; // "recording.mov" of the package
    // Where the package folder is now: it follows a rename inside its parent folder.
    QString packageURL() const;
    const std::vector<AudioSource>& audioSources() const { return audioSources_; }
    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    // The shortest pause the cleanup panel proposes, seconds; kept in "cleanupPauseThreshold".
    double cleanupThreshold() const { return cleanupThreshold_; }
    void setCleanupThreshold(double seconds);
    // The language captions are made in, BCP 47; kept in "captionLanguage".
    const QString& captionLanguage() const { return captionLanguage_; }
    void setCaptionLanguage(const QString& language);
    // A sentence for the user about the project as it was opened (an unreadable style kept aside).
    const std::optional<QString>& loadNote() const { return loadNote_; }

    // Closes the guide model, saves the style now, pauses the player, drops the observers and
    // deletes imported music, logo and wallpaper files the style no longer names (not after the
    // style could not be read).
    void close();
    void removeUnusedAssets();

    // ---- Style, undo, plan and saving -----------------------------------------------------------
    const ProjectStyle& style() const { return style_; }
    // Assigns the whole style through the edit path.
    void setStyle(const ProjectStyle& style);
    // Changes the style in place through the edit path; always announced.
    void changeStyle(const std::function<void(ProjectStyle&)>& change);

    void setUndoManager(UndoManager* manager);
    UndoManager* undoManager() const { return undoManager_.data(); }
    double lastUndoMark() const { return lastUndoMark_; }
    void setLastUndoMark(double mark) { lastUndoMark_ = mark; }
    // The next change becomes an undo step of its own.
    void startOwnUndoStep() { lastUndoMark_ = EditorClock::distantPast; }
    bool suppressesUndo() const { return suppressesUndo_; }
    void setSuppressesUndo(bool value) { suppressesUndo_ = value; }
    void registerUndo(const ProjectStyle& previous);
    // A pointer gesture's edits: the first change after beginGestureStep opens an undo step of its
    // own and every later one until endGestureStep joins it, however long the gesture pauses.
    void beginGestureStep();
    void endGestureStep();

    const RenderPlan& plan() const { return *plan_; }
    std::shared_ptr<const RenderPlan> sharedPlan() const { return plan_; }
    const std::vector<ZoomSegment>& segments() const { return segments_; }
    const std::optional<FrameShape>& previewShape() const { return previewShape_; }
    void setPreviewShape(std::optional<FrameShape> shape);
    ProjectStyle previewStyle() const;
    void rebuildPlan();
    // The size the preview renders at for a style.
    static QSize previewRenderSize(const ProjectStyle& style);

    void scheduleSave();
    void saveStyle();
    const std::optional<QString>& saveError() const { return saveError_; }

    void analyzeAudioIfNeeded();
    bool isListening() const { return isListening_; }
    // Outer absent: not loaded yet; inner absent: loaded, none available.
    const std::optional<std::optional<AudioAnalysis>>& audioAnalysis() const { return audioAnalysis_; }

    // ---- Playback and seeking -------------------------------------------------------------------
    double currentTime() const { return currentTime_; }
    double outputTime() const { return outputTime_; }
    double outputDuration() const { return outputDuration_; }
    bool isPlaying() const { return isPlaying_; }
    const std::optional<EditMap>& appliedEdits() const { return appliedEdits_; }
    // A composition is being built or waits to be.
    bool isBuildingComposition() const { return compositionBusy_ || waitingComposition_.has_value(); }
    // appliedEdits when set, else the plan's.
    const EditMap& editsInForce() const;
    void seek(double sourceTime);
    void seekOutput(double outputTime);
    void togglePlayback();
    // An output time to go to once the composition being built is in the player; at once when
    // the player already holds the plan's timeline.
    void seekOutputWhenReady(double outputTime);

    // ---- Selections -----------------------------------------------------------------------------
    const std::optional<double>& selectedSegmentStart() const { return selectedSegmentStart_; }
    void setSelectedSegmentStart(std::optional<double> start);
    const std::optional<QUuid>& selectedZoomID() const { return selectedZoomID_; }
    void setSelectedZoomID(std::optional<QUuid> id);
    const std::optional<QUuid>& selectedTextID() const { return selectedTextID_; }
    void setSelectedTextID(std::optional<QUuid> id);

    // ---- Segments and cuts ----------------------------------------------------------------------
    bool hasCameraVideo() const;
    std::optional<EditList::Segment> selectedSegment() const;
    bool canSplit() const;
    void splitAtPlayhead();
    void toggleSelectedSegmentRemoved();
    void selectSegment(double sourceTime);
    void setTrim(std::optional<double> start, std::optional<double> end);
    void setSelectedSegmentSpeed(double speed);
    void resetSpeeds();

    // ---- Zooms ----------------------------------------------------------------------------------
    // The project's own zooms, or the automatic ones as zoom edits with generated ids.
    std::vector<ZoomEdit> workingZooms() const;
    std::optional<ZoomEdit> selectedZoom() const;
    void editZooms(const std::function<void(std::vector<ZoomEdit>&)>& change);
    void updateZoom(const ZoomEdit& zoom);
    std::vector<ZoomEdit> applyZoomDrag(std::vector<ZoomEdit> zooms, const QUuid& id, double delta) const;
    std::vector<ZoomEdit> applyZoomEdgeDrag(std::vector<ZoomEdit> zooms, const QUuid& id,
                                            ZoomEdits::Edge edge, double time) const;
    void addZoomAtPlayhead();
    void deleteZoom(const QUuid& id);
    void resetZooms();
    std::optional<ZoomSegment> automaticSegment(const ZoomEdit& zoom) const;
    // The part of the recording the zoom shows fully zoomed in: fractions, y from the top.
    std::optional<QRectF> zoomViewport(const ZoomEdit& zoom) const;

    // ---- Texts and cards ------------------------------------------------------------------------
    void addText();
    void selectText(std::optional<QUuid> id);
    void deleteText(const QUuid& id);
    bool playheadIsInCard(bool outro) const;
    void showCard(bool outro);

    // ---- Callouts -------------------------------------------------------------------------------
    // Both pause the player and ask the window for the callout sheet (calloutEditRequested): a new
    // callout of the kind at the playhead, or the stored one with the id.
    void addCallout(Callout::Kind kind);
    void editCallout(const QUuid& id);
    void saveCallout(const Callout& callout);
    void deleteCallout(const QUuid& id);
    std::int64_t nextCalloutNumber() const;
    // A badge text as a decimal integer: an optional sign, then digits only. Values beyond the
    // 64-bit range are held at its ends.
    static std::optional<std::int64_t> parseCalloutNumber(const QString& text);

    // ---- Hidden areas ---------------------------------------------------------------------------
    // The areas live in style().blurs; every change goes through the edit path. Tracking runs on
    // worker threads (BlurTrackingTask); a background re-tracking stores its path only while the
    // area is still exactly what it tracked, and without an undo step of its own.
    using BlurTrackingResult = std::expected<BlurRegion, BlurTracking::TrackingError>;

    // Asks the window for the sheet of the stored area (blurEditRequested): the lane asks, the
    // inspector opens it.
    void requestBlurEdit(const QUuid& id);
    const std::optional<BlurKeyframeSelection>& selectedBlurKeyframe() const { return selectedBlurKeyframe_; }
    void setSelectedBlurKeyframe(std::optional<BlurKeyframeSelection> selection);
    // Where faces are looked for; the on-device detector unless replaced.
    void setFaceFinder(BlurTracking::FaceFinder faces);

    // The recording's picture at a source time (the playhead when none), at most maximumSize
    // pixels on each side, read exactly at that time on a worker; `done` runs on this thread with
    // none when it cannot be made, and not at all once the model is gone.
    void frameImage(std::optional<double> time, int maximumSize,
                    std::function<void(std::optional<QImage>)> done);
    // Stores the area (clamped, at least 0.01 wide and high) in place of the one with its id, or
    // appends it: one undo step.
    void saveBlur(const BlurRegion& area);
    void removeBlur(const QUuid& id);
    // Starts tracking the area's path; the caller owns the task and hears its progress and end.
    // The style is not changed; the sheet saves the result with saveBlur.
    std::unique_ptr<BlurTrackingTask> trackBlur(const BlurRegion& area, bool reportsProgress) const;
    // Tracks the stored area again in the background; a failure becomes the note.
    void retrackBlur(const QUuid& id);
    bool isRetrackingBlur() const { return !retrackings_.empty(); }
    bool hasSelectedBlurKeyframe() const;
    void removeBlurKeyframe(const QUuid& id, double time);
    void beginBlurDrag(const QUuid& id);
    // value: the whole movement so far in seconds for the body, the edge's new time for an edge.
    void dragBlur(const QUuid& id, double value, BlurRegion::Drag::Part part);
    void endBlurDrag(const QUuid& id);
    // Puts the area back as it was when the drag began; the drag is over.
    void cancelBlurDrag(const QUuid& id);

    // How long a note shows unless the caller says otherwise, seconds.
    static constexpr double noteSeconds = 3;
    // A short status line for the window to show (StatusNote): `seconds` long, or until the next
    // note when 0.
    void showNote(const QString& text, double seconds = noteSeconds);

Q_SIGNALS:
    void blurEditRequested(const QUuid& id);
    void selectedBlurKeyframeChanged();
    void noteShown(const QString& text, double seconds);

private:
    std::optional<BlurKeyframeSelection> selectedBlurKeyframe_;
    std::optional<BlurRegion> blurDragStart_;
    BlurTracking::FaceFinder faceFinder_;
    std::vector<BlurTrackingTask*> retrackings_;

public:
    // ---- End of hidden areas --------------------------------------------------------------------
    // ---- Export runs (EditorModelExport.cpp) ----------------------------------------------------
    // One output file of a run: the shape to render and the file name without extension.
    struct ExportVersion {
        FrameShape shape = FrameShape::landscape;
        QString name;
        bool operator==(const ExportVersion&) const = default;
    };
    // Puts a finished staged file in place under a version name; gives where it ended up or a
    // sentence for the user. Runs on the run's worker thread.
    using ExportPlacement =
        std::function<std::expected<QString, QString>(const QString& staged, const QString& name)>;
    struct ExportRun;

    std::vector<int> availablePresets() const;
    int selectedPreset() const;
    std::optional<QString> durationNote() const;
    // Every chosen version into the export folder, which is asked for the first time.
    void exportVideo();
    std::vector<ExportVersion> exportVersionList() const;
    void exportVersions(const QString& folder);
    // One version, in the preview's shape, to a file the user chose; an older file there goes to
    // the trash once the new one is complete.
    void exportVideoTo(const QString& file);
    // Asks where to save one file in the panel the application installed (none: as if the user
    // cancelled): suggested name, starting folder (may be empty), message (may be empty) and the
    // one allowed type.
    using SaveChooser = std::function<void(const QString& suggestedName, const QString& startFolder,
                                           const QString& message, const QString& mimeType, QWidget* window,
                                           std::function<void(std::optional<QString>)> completion)>;
    static void setSharedSaveChooser(SaveChooser chooser);
    // Export As: one file, in the preview's shape, where the user says.
    void exportVideoAs(QWidget* window = nullptr);
    void runExport(std::vector<ExportVersion> versions, ExportPlacement placement);
    void reportExportProgress(int index, int count, double fraction);
    static std::expected<QString, QString> placeInFolder(const QString& staged, const QString& name,
                                                         const QString& folder);
    static std::expected<QString, QString> placeAtURL(const QString& staged, const QString& chosen);
    // Stops a running video export or GIF run: nothing more is written and no message is shown.
    void cancelExport();
    // GIF runs: the name the save panel suggests, its note about a long video, and the run that
    // renders the GIF and puts it at the chosen file (an older file there goes to the trash once
    // the new one is complete).
    QString suggestedGIFName() const;
    std::optional<QString> gifPanelMessage() const;
    void exportGIF(const QString& destination);
    void chooseGIFFile(QWidget* window = nullptr);
    void reportGIFProgress(double fraction);
    const std::optional<double>& exportProgress() const { return exportProgress_; }
    int exportVersionCount() const { return exportVersionCount_; }
    const std::optional<QString>& exportedURL() const { return exportedURL_; }
    const std::optional<QString>& exportNote() const { return exportNote_; }
    const std::optional<QString>& exportError() const { return exportError_; }
    // The alert that told of the failure closed.
    void dismissExportError() { setExportError(std::nullopt); }
    bool isExporting() const { return exportProgress_.has_value(); }
    // The storage locations exports and captions go to: the ones given at start, else the shared.
    StorageLocations& storageLocations() const { return storage(); }
    // Where runs stage their files; the storage locations' staging folder when empty.
    void setExportStagingFolder(const QString& folder) { exportStagingFolder_ = folder; }

    // ---- Music, logo, wallpaper, looks and camera moments (EditorModelImports.cpp) --------------
    // Asks for a file in the panel the application installed; none: as if the user cancelled.
    // message: what the choice is for; prompt: the confirming button (empty: the panel's own).
    using FileChooser =
        std::function<void(const QString& message, const QString& prompt, const QStringList& mimeTypes,
                           QWidget* window, std::function<void(std::optional<QString>)> completion)>;
    static void setSharedFileChooser(FileChooser chooser);
    void chooseMusic(QWidget* window = nullptr);
    // Copies the file into the package as "music-<8 characters>.<extension>" and uses it.
    void importMusic(const QString& chosen);
    void removeMusic();
    void applyLook(const Look& look);
    void chooseLogo(QWidget* window = nullptr);
    void importLogo(const QString& picture);
    void removeLogo();
    void applyBrandColor();
    void applyBrandColor(const std::optional<RGBA>& brandColor);
    void chooseWallpaper(QWidget* window = nullptr);
    void importWallpaper(const QString& picture);
    void removeWallpaper();
    const std::optional<QUuid>& focusedMomentID() const { return focusedMomentID_; }
    void addCameraMoment(CameraMoment::Layout layout);
    void saveCameraMoment(const CameraMoment& moment);
    void removeCameraMoment(const QUuid& id);
    void focusCameraMoment(const QUuid& id);

    // ---- Output shapes and frame keyframes (EditorModelFrames.cpp) ------------------------------
    void editOutputShapes(FrameShape shape, bool included);
    bool hasSeveralShapes() const;
    // Where the automatic frame is centred at a source time: fractions, y from the top.
    FocusPoint cameraFrame(double time) const;
    void addFrameKeyframe(double time);
    void moveFrameKeyframe(const QUuid& id, double time);
    // The frame's size relative to the preview at the playhead; none without a moving frame.
    std::optional<QSizeF> playheadFrame() const;
    void moveFrameAtPlayhead(double x, double y);
    void removeFrameKeyframe(const QUuid& id);
    void clearFrameKeyframes();

Q_SIGNALS:
    void exportProgressChanged();
    void exportVersionCountChanged();
    void exportedURLChanged();
    void exportNoteChanged();
    void exportErrorChanged();
    void focusedMomentIDChanged();

    void styleChanged();
    // After styleChanged, for a style that differs from the one before: the groups that moved.
    void styleFieldsChanged(nembor::StyleFields fields);
    void planChanged();
    void segmentsChanged();
    void previewShapeChanged();
    void saveErrorChanged();
    // After every write of "style.json" that succeeded.
    void styleSaved();
    void currentTimeChanged();
    void outputTimeChanged();
    void outputDurationChanged();
    void isPlayingChanged();
    // A new or refreshed composition is in the player.
    void compositionApplied();
    void selectedSegmentStartChanged();
    void selectedZoomIDChanged();
    void selectedTextIDChanged();
    // The window opens the callout sheet on a copy of `callout`; `isNew` when it is not stored yet.
    void calloutEditRequested(const nembor::Callout& callout, bool isNew);
    void audioSourcesChanged();
    void isListeningChanged();
    void tabChanged();
    void cleanupThresholdChanged();
    void captionLanguageChanged();

private:
    struct CompositionRequest {
        std::shared_ptr<const RenderPlan> plan;
        QSize renderSize;
        bool needsNewItem = true;
        QStringList trackKey;
        double playhead = 0;
        std::uint64_t run = 0;
    };
    void storeStyle(ProjectStyle next, bool alwaysAnnounce);
    ProjectStyle loadStyle(ProjectPreload* preload);
    std::shared_ptr<const RenderPlan> buildPlan(const ProjectStyle& style, const QString& package) const;
    void startAudioSourceTask();
    void startCompositionTask(CompositionRequest request);
    void launchComposition();
    void applyComposition(const CompositionRequest& request, std::shared_ptr<const Composition> composition);
    void onPeriodicTime(double seconds);
    void setCurrentTime(double value);
    void setOutputTime(double value);
    void setOutputDuration(double value);
    void setIsPlaying(bool value);
    void setIsListening(bool value);
    void setSaveError(std::optional<QString> value);
    void assignOwnStep(const ProjectStyle& next);
    double duration() const { return file_.project.duration; }

    ProjectFile file_;
    std::optional<PackageReference> packageReference_;
    PointerLog log_;
    std::shared_ptr<EditorClock> clock_;
    std::shared_ptr<PreviewPlayer> player_;
    SettingsStore* defaults_ = nullptr;
    RenderPlan::SoundServices sounds_;
    CompositionMaker makeComposition_;
    std::shared_ptr<RenderCache> renderCache_;
    // The project's guide read ahead, until ensureGuideModel takes it.
    std::optional<GuideResult<Guide>> preloadedGuide_;

    ProjectStyle style_;
    std::shared_ptr<const RenderPlan> plan_;
    std::vector<ZoomSegment> segments_;
    std::optional<FrameShape> previewShape_;
    QPointer<UndoManager> undoManager_;
    double lastUndoMark_ = EditorClock::distantPast;
    bool suppressesUndo_ = false;
    bool inGesture_ = false;
    bool gestureHasStep_ = false;
    std::optional<EditorClock::TimerID> saveTimer_;
    std::optional<QString> saveError_;
    std::optional<QString> loadNote_;
    bool styleWasUnreadable_ = false;
    bool closed_ = false;

    std::vector<AudioSource> audioSources_;
    bool isListening_ = false;
    std::optional<std::optional<AudioAnalysis>> audioAnalysis_;
    Tab tab_ = Tab::video;
    double cleanupThreshold_ = 0.8;
    QString captionLanguage_;

    double currentTime_ = 0;
    double outputTime_ = 0;
    double outputDuration_ = 0;
    bool isPlaying_ = false;
    std::optional<EditMap> appliedEdits_;
    std::optional<std::vector<SoundEvent>> appliedSounds_;
    std::optional<QStringList> appliedTracks_;
    std::optional<double> pendingOutputSeek_;
    std::uint64_t compositionRun_ = 0;
    bool compositionBusy_ = false;
    std::optional<CompositionRequest> waitingComposition_;

    std::optional<double> selectedSegmentStart_;
    std::optional<QUuid> selectedZoomID_;
    std::optional<QUuid> selectedTextID_;

    // ---- Captions, pauses and waits, cleanup ----------------------------------------------------
    // EditorModelCaptions.cpp, EditorModelPauses.cpp, EditorModelCleanup.cpp.
public:
    // Progress of the running caption run; absent when none runs.
    const std::optional<Transcriber::Stage>& captionStage() const { return captionStage_; }
    // Why the last caption run failed or heard nothing.
    const std::optional<QString>& captionError() const { return captionError_; }
    // The languages captions can be made in here (BCP 47), loaded on first need.
    const std::vector<QString>& captionLanguages() const { return captionLanguages_; }
    void loadCaptionLanguages();
    // The offered language that serves captionLanguage(), else captionLanguage() itself.
    QString captionLocale() const;
    void createCaptions();
    void cancelCaptions();
    // A stage of run `run`; counts only while that run is the current one and still going.
    void reportCaptionStage(const Transcriber::Stage& stage, std::uint64_t run);
    std::uint64_t captionRun() const { return captionRun_; }
    void removeCaptionCue(const QUuid& id);
    void updateCaptionCue(const CaptionCue& cue);
    // Writes the captions as SubRip in output time into the export folder under a free name.
    void exportCaptions();

    // The stored levels of the recording, measured and stored in the package when missing; calls
    // `done` on the main thread once with the levels, or nothing when there is no sound or the
    // measurement failed (not tried again).
    void loadAudioAnalysis(std::function<void(const std::optional<AudioAnalysis>&)> done);
    void tightenPauses();
    void cutLongPauses(const std::optional<AudioAnalysis>& analysis);
    void speedUpWaiting();
    void speedUpWaits(const std::optional<AudioAnalysis>& analysis);
    // The speed a wait of `length` seconds plays at.
    static double waitSpeed(double length);

    bool showsCleanup() const { return showsCleanup_; }
    bool cleanupFromCaptions() const { return cleanupFromCaptions_; }
    const std::optional<std::vector<CaptionWord>>& cleanupWords() const { return cleanupWords_; }
    bool isListeningForCleanup() const { return isListeningForCleanup_; }
    const std::optional<QString>& cleanupError() const { return cleanupError_; }
    void openCleanup();
    std::vector<CleanupItem> cleanupItems() const;
    void previewCleanupItem(double start, double end);
    void removeCleanupItems(const std::vector<CleanupItem>& items);
    void closeCleanup();

Q_SIGNALS:
    void captionStageChanged();
    void captionErrorChanged();
    void captionLanguagesChanged();
    void showsCleanupChanged();
    void cleanupFromCaptionsChanged();
    void cleanupWordsChanged();
    void isListeningForCleanupChanged();
    void cleanupErrorChanged();

private:
    void finishCaptions(TranscriptionJob* job, std::uint64_t run);
    void setCaptionStage(std::optional<Transcriber::Stage> value);
    void setCaptionError(std::optional<QString> value);
    void writeCaptionFile(const QString& text, const QString& baseName, const QString& folder);
    StorageLocations& storage() const;
    Transcriber::Request speechRequest() const;
    std::vector<CaptionWord> captionWords() const;
    void finishCleanupListening(TranscriptionJob* job);
    void setShowsCleanup(bool value);
    void setCleanupFromCaptions(bool value);
    void setIsListeningForCleanup(bool value);
    void setCleanupError(std::optional<QString> value);

    TranscriptionJob::Runner transcribe_;
    std::function<std::vector<QString>()> speechLanguages_;
    StorageLocations* storage_ = nullptr;
    std::optional<Transcriber::Stage> captionStage_;
    std::optional<QString> captionError_;
    std::vector<QString> captionLanguages_;
    QPointer<TranscriptionJob> captionTask_;
    std::uint64_t captionRun_ = 0;
    bool loadingAnalysis_ = false;
    std::vector<std::function<void(const std::optional<AudioAnalysis>&)>> analysisWaiters_;
    std::shared_ptr<std::atomic<bool>> analysisCancelled_ = std::make_shared<std::atomic<bool>>(false);
    bool showsCleanup_ = false;
    bool cleanupFromCaptions_ = false;
    std::optional<std::vector<CaptionWord>> cleanupWords_;
    bool isListeningForCleanup_ = false;
    std::optional<QString> cleanupError_;
    QPointer<TranscriptionJob> cleanupTask_;
    std::optional<EditorClock::TimerID> previewTimer_;
    // Export runs.
    void startExportVersion(std::size_t index);
    void finishExportRun();
    void setExportProgress(std::optional<double> value);
    void setExportVersionCount(int value);
    void setExportedURL(std::optional<QString> value);
    void setExportNote(std::optional<QString> value);
    void setExportError(std::optional<QString> value);
    std::optional<double> exportProgress_;
    int exportVersionCount_ = 1;
    std::optional<QString> exportedURL_;
    std::optional<QString> exportNote_;
    std::optional<QString> exportError_;
    QString exportStagingFolder_;
    std::shared_ptr<ExportRun> exportRun_; // the running run; joined when the model goes
    void setFocusedMomentID(std::optional<QUuid> id);
    std::optional<QUuid> focusedMomentID_;

    // ---- Guide link, chapters and steps from clicks (EditorModelGuide.cpp) ----------------------
public:
    // The guide of the package's "Guide" folder: made on first use, shares this model's undo
    // history, has this model as its video, and is closed by close().
    GuideEditorModel* guideModel() const { return guideModel_.get(); }
    GuideEditorModel& ensureGuideModel();
    // A guide step from the frame at the playhead; the note tells its number once it is there.
    void addStepAtPlayhead();
    // Every recorded click still in the video without a step becomes one, with the picture from
    // just before the click. Ignored while a run is going.
    void makeStepsFromClicks() override;
    bool isMakingStepsFromClicks() const { return makingStepsFromClicks_; }
    // Puts back the left-out segment that starts within 0.03 s of the time, as an undo step.
    void toggleRemovedAt(double sourceTime) override;

    // What the guide model sees of this project as its video.
    QObject* videoObject() override { return this; }
    const EditList& guideEditList() const override { return style_.edits; }
    double guideIntroLength() const override { return plan_->edits.intro; }
    double guidePlayheadTime() const override { return currentTime_; }
    double recordingDuration() const override { return duration(); }
    QSize recordingPixelSize() const override;
    void pausePlayer() override;
    void seekToRecordingTime(double sourceTime) override { seek(sourceTime); }
    bool showsGuideTab() const override { return tab_ == Tab::guide; }
    void showVideoTab() override { setTab(Tab::video); }
    void readRecordingFrame(double sourceTime, int maximumSize,
                            std::function<void(std::optional<QImage>)> done) override;
    bool hasRecordedClicks() const override { return !log_.clicks.empty(); }

    // Chapters: stored at source times in the style, shown on the output timeline.
    std::vector<Chapter> outputChapters() const;
    void addChapter();
    void updateChapter(const QUuid& id, const QString& title);
    void deleteChapter(const QUuid& id);
    // Replaces the chapters with one per guide step that has a video time; beeps when none has.
    void chaptersFromSteps();
    // Replaces the chapters with one per text overlay (its first line); beeps without texts.
    void chaptersFromTexts();
    // Puts the chapter list as text on the clipboard; beeps without chapters.
    void copyChapters();
    // The clipboard and the beep the application installs; without them nothing is copied and
    // nothing sounds.
    static void setSharedClipboardWriter(std::function<void(const QString&)> writer);
    static void setSharedBeep(std::function<void()> beep);
    // Whether the application installed each of the desktop's hooks above.
    static bool hasSharedSaveChooser();
    static bool hasSharedFileChooser();
    static bool hasSharedClipboardWriter();
    static bool hasSharedBeep();

Q_SIGNALS:
    void guideModelChanged();
    void makingStepsFromClicksChanged();

private:
    struct ClickRun;
    void watchForNewStep(std::size_t stepsBefore, int checks);
    void makeNextClickStep(std::shared_ptr<ClickRun> run);
    void setMakingStepsFromClicks(bool value);
    void replaceChapters(std::vector<Chapter> chapters);
    void beep() const;

    bool makingStepsFromClicks_ = false;
    // The check for the step addStepAtPlayhead asked the guide for.
    std::optional<EditorClock::TimerID> stepWatchTimer_;
    // Last, so that it goes before the rest of the model.
    std::unique_ptr<GuideEditorModel> guideModel_;
};

} // namespace nembor
