#pragma once

// The model of one open guide: the guide itself, what is selected, the canvas tool, the export,
// save and picture state, and the link to the video the guide belongs to. Every change to the
// guide goes through it: each becomes an undo step on the window's undo history (changes less
// than 0.8 s apart merge, and only into the guide's own newest step), renews the thumbnails of
// the steps it touched and saves "guide.json" 0.6 s after the last change. Step pictures are
// written into the guide's "Images" at once; files that no step names are removed only at the
// close, so that undo always finds a step's picture again.
//
// A guide window makes one for a guide package; a project's editor model makes one for the
// "Guide" folder of its package (loadFromProject), sets itself as the video and shares its undo
// history.
//
// Views are stateless: they read the getters and refresh on the change signals, each emitted only
// when its value changed. Panels, the clipboard and the beep come through the desktop functions
// the application installs (setSharedDesktop), so the model runs without any window.
//
// Threads: main thread only. Picture loading, thumbnails, text recognition, exports and video
// making run on worker threads on copies of values; their results come back to the main thread
// and are dropped when the step they were made from has changed meanwhile, or the model is gone.

#include "guide-editor/GuideVideoContext.h"
#include "guides/GuideExportFormat.h"
#include "guides/GuideFailure.h"
#include "model/Guide.h"
#include "model/RGBA.h"
#include "platform/core/ModelClock.h"
#include "platform/core/UndoManager.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <sys/types.h>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QWidget;

namespace nembor {

class ProjectLibrary;
class SettingsStore;
class StorageLocations;

// The desktop pieces a guide model asks for. The application installs Qt's panels, clipboard and
// beep at start-up; an empty function behaves as a cancelled panel, an empty clipboard, silence,
// or no window opening.
struct GuideEditorDesktop {
    // Open panel: message and confirming button (either may be empty), MIME types allowed, whether
    // several files may be chosen; the completion receives the chosen files, none when cancelled.
    using FilesChooser =
        std::function<void(const QString& message, const QString& prompt, const QStringList& mimeTypes,
                           bool multiple, QWidget* window, std::function<void(QStringList)> completion)>;
    // Save panel: suggested name, starting folder (may be empty), message (may be empty) and the
    // one allowed MIME type (empty: any name, no extension added).
    using SaveChooser = std::function<void(const QString& suggestedName, const QString& startFolder,
                                           const QString& message, const QString& mimeType, QWidget* window,
                                           std::function<void(std::optional<QString>)> completion)>;

    FilesChooser chooseFiles;
    SaveChooser chooseSaveFile;
    std::function<std::optional<QImage>()> clipboardImage;
    // Whether the clipboard holds something clipboardImage makes a picture from (without making it).
    std::function<bool()> clipboardHasImage;
    std::function<void()> beep;
    // Opens a project package in its own editor window.
    std::function<void(const QString& package)> openProject;
};

// What a guide model works with; everything left empty takes the application's own.
struct GuideEditorServices {
    std::shared_ptr<ModelClock> clock;
    SettingsStore* defaults = nullptr;
    StorageLocations* storage = nullptr;
    ProjectLibrary* library = nullptr;
};

class GuideEditorModel : public QObject {
    Q_OBJECT
public:
    using Services = GuideEditorServices;
    using Desktop = GuideEditorDesktop;

    // What the inspector and the canvas show: the cover, or one step by id (which may be gone).
    struct Selection {
        enum class Kind { guide, step };
        Kind kind = Kind::guide;
        QUuid id;
        static Selection cover() { return {}; }
        static Selection step(const QUuid& id) { return {Kind::step, id}; }
        bool operator==(const Selection& other) const {
            return kind == other.kind && (kind == Kind::guide || id == other.id);
        }
    };

    // The canvas tools, in the toolbar's order.
    enum class Tool { select, arrow, highlight, redact, crop };
    static QString title(Tool tool);
    static QString help(Tool tool);
    static QString title(GuideAnnotation::Kind kind);

    // Where a step's moment lies in the edited video: kept at an output time, inside the left-out
    // segment that starts at `time` (seconds of the recording), or trimmed away.
    struct VideoMoment {
        enum class Kind { kept, cut, trimmed };
        Kind kind = Kind::kept;
        double time = 0;
        bool operator==(const VideoMoment&) const = default;
    };

    // One click of a recording whose picture is stored in "Images" already.
    struct ClickRecord {
        QString image;
        double pixelWidth = 0;
        double pixelHeight = 0;
        double x = 0; // fractions of the picture from its top-left corner
        double y = 0;
        double videoTime = 0; // seconds of the recording
    };

    static constexpr double undoMergeInterval = 0.8;
    static constexpr double saveDelay = 0.6;
    static constexpr int importedLongestSide = 6144;
    static constexpr int thumbnailLongestSide = 240;
    static constexpr int smallImageLongestSide = 480;
    static constexpr int displayImageLongestSide = 2400;
    static constexpr int displayImageLimit = 13;
    // The accent colour of a guide without one of its own.
    static RGBA defaultAccent() { return RGBA{0.95, 0.52, 0.13, 1}; }

    // package: the guide package, or the project package whose "Guide" folder holds the guide.
    GuideEditorModel(const QString& package, Guide guide, bool isOwnPackage, Services services = {},
                     QObject* parent = nullptr);
    ~GuideEditorModel() override;

    // The model of the guide in a project package's "Guide" folder; a new empty guide titled
    // `title` when there is none yet. A "guide.json" that cannot be read (damaged, or from a newer
    // version) also gives an empty guide, but that model never writes into the folder nor cleans
    // it, and says so in message() and saveError(). `loaded`: the folder's guide already read
    // (on a worker, by loadGuide); none: read now.
    static std::unique_ptr<GuideEditorModel>
    loadFromProject(const QString& package, const QString& title, Services services = {},
                    std::optional<GuideResult<Guide>> loaded = std::nullopt);

    // The panels, clipboard and beep of the application, used by every model made afterwards.
    static void setSharedDesktop(Desktop desktop);
    // What setSharedDesktop installed.
    static const Desktop& installedDesktop();
    void setDesktop(Desktop desktop) { desktop_ = std::move(desktop); }

    // ---- State, selection and undo (GuideEditorModel.cpp) ---------------------------------------
    const Guide& guide() const { return guide_; }
    // Assigns the whole guide through the change handler: a different value becomes an undo
    // step (or merges), renews thumbnails and schedules the save.
    void setGuide(const Guide& guide);
    // Edits the guide in place through the change handler; always announced.
    void changeGuide(const std::function<void(Guide&)>& change);

    const Selection& selection() const { return selection_; }
    void setSelection(const Selection& selection);
    void selectStep(const std::optional<QUuid>& id);
    std::optional<int> selectedStepIndex() const;
    std::optional<GuideStep> selectedStep() const;
    // 1-based position of the step; 1 when no step has the id.
    int stepNumber(const QUuid& id) const;

    Tool tool() const { return tool_; }
    void setTool(Tool tool);
    const std::optional<QUuid>& selectedAnnotationID() const { return selectedAnnotationID_; }
    void setSelectedAnnotationID(std::optional<QUuid> id);

    const std::optional<QString>& saveError() const { return saveError_; }
    const std::optional<QString>& message() const { return message_; }
    void setMessage(std::optional<QString> text);
    // Why the stored guide could not be read; the model then never writes nor cleans its folder.
    const std::optional<QString>& loadFailure() const { return loadFailure_; }

    void setVideo(GuideVideoContext* video);
    GuideVideoContext* video() const;
    void setUndoManager(UndoManager* manager);
    UndoManager* undoManager() const { return undoManager_.data(); }
    double lastUndoMark() const { return lastUndoMark_; }
    // The next change becomes an undo step of its own.
    void startOwnUndoStep() { lastUndoMark_ = ModelClock::distantPast; }
    void registerUndo(const Guide& previous);

    // The package where it is now: it follows a rename or move inside its parent folder.
    QString packageURL() const;
    // The folder holding "guide.json", "Images" and "Assets".
    QString guideFolderURL() const;
    bool isOwnPackage() const { return isOwnPackage_; }

    // Edits one step (merging: may join the last undo step); an unknown id changes nothing.
    void updateStep(const QUuid& id, bool merging, const std::function<void(GuideStep&)>& change);
    // Replaces the list of steps as one undo step.
    void updateSteps(const std::function<std::vector<GuideStep>(const std::vector<GuideStep>&)>& change);

    // ---- Step operations (GuideEditorModelSteps.cpp) --------------------------------------------
    // Stores the picture in "Images" and inserts a new step after the selected one (at the end
    // with the cover selected), as its own undo step, and selects it. A write failure comes back
    // as its sentence and changes nothing.
    std::expected<QUuid, QString> addStep(const QImage& picture, GuideStep::Origin origin,
                                          std::optional<double> videoTime);
    // Asks for pictures in the open panel and imports them.
    void importPictures(QWidget* window = nullptr);
    // Imports picture files one after the other off the main thread (each read at most 6144
    // pixels on its longer side), one undo step each; the names of unreadable files end in one
    // message. `done` runs on the main thread after the last one.
    void importFiles(const QStringList& files, std::function<void()> done = {});
    // A picture from the clipboard as a new step at its own size; a beep when there is none.
    void pastePicture();
    // Whether the clipboard holds a picture pastePicture() can take.
    bool canPastePicture() const;
    void replacePicture(const QUuid& stepID, QWidget* window = nullptr);
    // Replaces the step's picture with the file's (marks, crop and click dropped).
    void replacePictureWith(const QUuid& stepID, const QString& file);
    void duplicateStep(const QUuid& stepID);
    void deleteStep(const QUuid& stepID);
    void moveSteps(const std::set<int>& positions, int destination);
    void moveStep(const QUuid& stepID, int offset);
    void setTitle(const QUuid& stepID, bool merging, const QString& text);
    void setText(const QUuid& stepID, bool merging, const QString& text);
    // New steps for clicks whose pictures are stored, placed by their video times: one undo step.
    void addStepsFromClicks(const std::vector<ClickRecord>& clicks);

    // ---- Marks and crop (GuideEditorModelSteps.cpp) ---------------------------------------------
    void addAnnotation(const GuideAnnotation& annotation, const QUuid& stepID);
    void updateAnnotation(const GuideAnnotation& annotation, const QUuid& stepID);
    void removeAnnotation(const QUuid& annotationID, const QUuid& stepID);
    void deleteSelectedAnnotation();
    void setCrop(std::optional<GuideRect> crop, const QUuid& stepID);

    // ---- The video (GuideEditorModelVideo.cpp) --------------------------------------------------
    std::optional<VideoMoment> videoMoment(const GuideStep& step) const;
    void showInVideo(const GuideStep& step);
    // Reads the recording's exact frame at a time and adds it as a step linked to that moment.
    // `done` runs on the main thread once the step is added or the message is set.
    void addStepFromVideoFrame(GuideVideoContext& video, double sourceTime, std::function<void()> done = {});

    // ---- Text suggestions (GuideEditorModelVideo.cpp) -------------------------------------------
    const std::map<QUuid, QString>& suggestions() const { return suggestions_; }
    bool isSuggesting(const QUuid& stepID) const { return suggesting_.contains(stepID); }
    void suggestText(const GuideStep& step);
    void applySuggestion(const QUuid& stepID);

    // ---- Logo and export (GuideEditorModelExport.cpp) -------------------------------------------
    void chooseLogo(QWidget* window = nullptr);
    // Copies the picture file into "Assets" and makes it the logo, as its own undo step.
    void useLogoFile(const QString& file);
    std::optional<QImage> logoImage() const;
    GuideExportFormat exportFormat() const { return exportFormat_; }
    void setExportFormat(GuideExportFormat format);
    const std::optional<GuideExportFormat>& exporting() const { return exporting_; }
    const std::optional<QString>& exportedURL() const { return exportedURL_; }
    const std::optional<QString>& exportError() const { return exportError_; }
    void setExportError(std::optional<QString> text);
    // The name the save panel suggests for the format.
    QString suggestedExportName(GuideExportFormat format) const;
    // Saves, asks where to export and exports there; nothing while an export runs.
    void exportGuide(GuideExportFormat format, QWidget* window = nullptr);
    // Exports to a chosen destination in the background; nothing while an export runs.
    void exportTo(GuideExportFormat format, const QString& destination);

    // ---- Saving, closing (GuideEditorModel.cpp) -------------------------------------------------
    void scheduleSave();
    // Writes "guide.json" now; false when it could not (saveError() says why).
    bool save();
    void writePackageThumbnail();
    // Saves the guide as a new guide package where the person chooses (the save panel), with the
    // pictures and the logo it names; `saved` gets the new package's path. A failure is told
    // through message().
    void saveElsewhere(QWidget* window, std::function<void(const QString& package)> saved);
    // Cancels the pending save, saves now and, when that worked, removes the picture files that
    // no step and the logo no longer name. Once only.
    void close();
    bool isClosed() const { return closed_; }

    // ---- Step pictures (GuideEditorModelPictures.cpp) -------------------------------------------
    const std::map<QUuid, QImage>& thumbnails() const { return thumbnails_; }
    const std::map<QString, QImage>& displayImages() const { return displayImages_; }
    void refreshThumbnails();
    // The step's large picture when loaded; otherwise starts loading it and gives none.
    std::optional<QImage> displayImage(const GuideStep& step);
    // True when the step's picture file is gone, or could not be read when loaded for display
    // (damaged, or more pixels than a picture may hold).
    bool isPictureMissing(const GuideStep& step) const;
    // True when the step's picture could not be shown because its file holds more pixels than a
    // picture may (it also counts as missing above, for everything that needs the picture).
    bool isPictureTooLarge(const GuideStep& step) const;
    // Picture files read so far for thumbnails (the small copies then serve every redraw).
    int thumbnailFileReads() const { return thumbnailFileReads_; }

    // ---- Making a video (GuideEditorModelExport.cpp) --------------------------------------------
    bool makingVideo() const { return makingVideo_; }
    void makeVideo();

Q_SIGNALS:
    void guideChanged();
    void selectionChanged();
    void toolChanged();
    void selectedAnnotationIDChanged();
    void saveErrorChanged();
    void messageChanged();
    void exportFormatChanged();
    void exportingChanged();
    void exportedURLChanged();
    void exportErrorChanged();
    void suggestionsChanged();
    void thumbnailsChanged();
    void displayImagesChanged();
    void makingVideoChanged();
    // After every write of "guide.json" that succeeded.
    void guideSaved();
    // After an export run ended, well or not.
    void exportFinished();
    // After a video making ended: the opened project's package, or empty when it failed.
    void videoMade(const QString& package);

private:
    struct PackageReference {
        dev_t device = 0;
        ino_t inode = 0;
    };
    // What a thumbnail was made from: the step and the accent colour.
    struct ThumbnailKey {
        GuideStep step;
        RGBA accent;
        bool operator==(const ThumbnailKey&) const = default;
    };

    void storeGuide(Guide next, bool alwaysAnnounce);
    void dropChangedSuggestions(const Guide& previous);
    // Whether the selected step holds the mark `annotationID`.
    bool selectedStepHasMark(const QUuid& annotationID) const;
    void insertStep(GuideStep step);
    GuideStep newStep(const QString& image, int width, int height, GuideStep::Origin origin,
                      std::optional<double> videoTime) const;
    void importNext(std::shared_ptr<QStringList> files, std::shared_ptr<QStringList> failures, QString folder,
                    std::function<void()> done);
    void setSaveError(std::optional<QString> text);
    void setExporting(std::optional<GuideExportFormat> format);
    void setExportedURL(std::optional<QString> url);
    void setMakingVideo(bool value);
    void beep() const;
    // True, with the reason in message(), when the guide could not be read: nothing is then
    // written into its folder.
    bool refusesFiles();
    RGBA accent() const;
    void startThumbnail(const GuideStep& step, const RGBA& accent, const QString& folder);

    std::shared_ptr<ModelClock> clock_;
    SettingsStore* defaults_ = nullptr;
    StorageLocations* storage_ = nullptr;
    ProjectLibrary* library_ = nullptr;
    Desktop desktop_;

    Guide guide_;
    Selection selection_;
    Tool tool_ = Tool::select;
    std::optional<QUuid> selectedAnnotationID_;
    std::optional<QString> saveError_;
    GuideExportFormat exportFormat_ = GuideExportFormat::pdf;
    std::optional<GuideExportFormat> exporting_;
    std::optional<QString> exportedURL_;
    std::optional<QString> exportError_;
    std::optional<QString> message_;
    std::map<QUuid, QString> suggestions_;
    std::set<QUuid> suggesting_;
    std::map<QUuid, QImage> thumbnails_;
    std::map<QString, QImage> displayImages_;
    QPointer<QObject> videoObject_;
    GuideVideoContext* video_ = nullptr;
    QPointer<UndoManager> undoManager_;
    std::optional<PackageReference> packageReference_;
    QString originalPackage_;
    bool isOwnPackage_ = false;
    double lastUndoMark_ = ModelClock::distantPast;
    std::optional<ModelClock::TimerID> saveTimer_;
    std::map<QUuid, ThumbnailKey> thumbnailKeys_;
    std::map<QString, QImage> smallImages_;
    std::set<QString> loadingImages_;
    std::set<QString> unreadableImages_; // pictures whose display copy could not be read
    std::set<QString> oversizedImages_;  // those of them over the pixel cap
    bool makingVideo_ = false;
    std::optional<QString> loadFailure_;
    bool closed_ = false;
    int thumbnailFileReads_ = 0;
};

} // namespace nembor
