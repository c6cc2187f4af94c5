#include "guide-editor/GuideEditorModel.h"

#include "guide-editor/GuideEditorTasks.h"
#include "guides/GuidePackage.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/core/Logging.h"
#include "platform/core/SettingsStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace nembor {

namespace {

GuideEditorDesktop& sharedDesktop() {
    static GuideEditorDesktop desktop;
    return desktop;
}

const QString exportFormatKey = QStringLiteral("guideExportFormat");
const QString projectGuideFolder = QStringLiteral("Guide");

} // namespace

void GuideEditorModel::setSharedDesktop(Desktop desktop) {
    sharedDesktop() = std::move(desktop);
}

const GuideEditorDesktop& GuideEditorModel::installedDesktop() {
    return sharedDesktop();
}

QString GuideEditorModel::title(Tool tool) {
    switch (tool) {
    case Tool::select:
        //: Guide editor tool: select and move what is drawn
        return QCoreApplication::translate("GuideTool", "Select");
    case Tool::arrow:
        //: Guide editor tool
        return QCoreApplication::translate("GuideTool", "Arrow");
    case Tool::highlight: {
        //: Guide editor tool: draws a frame around what matters (not a highlighter pen)
        const QString text = QCoreApplication::translate("GuideTool", "highlight.guide.tool");
        return text == QLatin1String("highlight.guide.tool") ? QStringLiteral("Highlight") : text;
    }
    case Tool::redact:
        //: Guide editor tool: cover private details with a solid box
        return QCoreApplication::translate("GuideTool", "Redact");
    case Tool::crop:
        //: Guide editor tool
        return QCoreApplication::translate("GuideTool", "Crop");
    }
    return {};
}

QString GuideEditorModel::help(Tool tool) {
    switch (tool) {
    case Tool::select:
        return QCoreApplication::translate("GuideTool", "Select, move and resize what is drawn");
    case Tool::arrow:
        return QCoreApplication::translate("GuideTool", "Drag to draw an arrow");
    case Tool::highlight:
        return QCoreApplication::translate("GuideTool", "Drag to frame what matters");
    case Tool::redact:
        return QCoreApplication::translate(
            "GuideTool",
            "Drag over private details to cover them with a solid box. Exports remove what is under it.");
    case Tool::crop:
        return QCoreApplication::translate("GuideTool", "Drag to choose the part of the picture to show");
    }
    return {};
}

QString GuideEditorModel::title(GuideAnnotation::Kind kind) {
    switch (kind) {
    case GuideAnnotation::Kind::arrow:
        //: Something drawn on a guide's picture
        return QCoreApplication::translate("GuideAnnotation", "Arrow");
    case GuideAnnotation::Kind::highlight: {
        //: A frame drawn around something on a guide's picture
        const QString text = QCoreApplication::translate("GuideAnnotation", "highlight.guide.mark");
        return text == QLatin1String("highlight.guide.mark") ? QStringLiteral("Highlight") : text;
    }
    case GuideAnnotation::Kind::redaction:
        //: A solid box covering private details on a guide's picture
        return QCoreApplication::translate("GuideAnnotation", "Redaction");
    case GuideAnnotation::Kind::click:
        //: A ring where the user clicked, on a guide's picture
        return QCoreApplication::translate("GuideAnnotation", "Click");
    }
    return {};
}

// ---- Construction and loading -------------------------------------------------------------------

GuideEditorModel::GuideEditorModel(const QString& package, Guide guide, bool isOwnPackage, Services services,
                                   QObject* parent)
    : QObject(parent), clock_(services.clock ? services.clock : ModelClock::systemClock()),
      defaults_(services.defaults ? services.defaults : &SettingsStore::shared()), storage_(services.storage),
      library_(services.library), desktop_(sharedDesktop()), guide_(std::move(guide)),
      originalPackage_(package), isOwnPackage_(isOwnPackage) {
    const auto stored = defaults_->textValue(exportFormatKey);
    if (stored == QLatin1String("html"))
        exportFormat_ = GuideExportFormat::html;
    else if (stored == QLatin1String("markdown"))
        exportFormat_ = GuideExportFormat::markdown;
    struct stat info {};
    if (::stat(QFile::encodeName(package).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        packageReference_ = PackageReference{info.st_dev, info.st_ino};
    if (!guide_.steps.empty()) setSelection(Selection::step(guide_.steps.front().id));
    refreshThumbnails();
}

GuideEditorModel::~GuideEditorModel() {
    if (saveTimer_) clock_->cancelTimer(*saveTimer_);
    if (undoManager_) undoManager_->removeAllActions(this);
}

std::unique_ptr<GuideEditorModel>
GuideEditorModel::loadFromProject(const QString& package, const QString& title, Services services,
                                  std::optional<GuideResult<Guide>> loaded) {
    const QString folder = QDir(package).filePath(projectGuideFolder);
    std::optional<Guide> guide;
    std::optional<QString> failure;
    // A "Guide" that is a link is not the project's: loading refuses it, so nothing is saved there.
    if (!loaded &&
        (QFileInfo::exists(QDir(folder).filePath(guideDocumentName)) || QFileInfo(folder).isSymLink()))
        loaded = loadGuide(folder);
    if (loaded) {
        if (*loaded)
            guide = std::move(**loaded);
        else
            failure = loaded->error().message;
    }
    if (!guide) {
        guide.emplace();
        guide->version = 1;
        guide->id = QUuid::createUuid();
        guide->title = title;
        guide->created = QDateTime::currentDateTimeUtc();
    }
    auto model = std::make_unique<GuideEditorModel>(package, std::move(*guide), false, std::move(services));
    if (failure) {
        qCWarning(logGuideEditor) << "guide of" << package << "unreadable:" << *failure;
        model->loadFailure_ = failure;
        //: The guide stored in a project could not be opened; %1 says why
        model->setMessage(QCoreApplication::translate(
                              "GuideEditorModel",
                              "The project's guide could not be opened, so it is left as it is on disk and "
                              "changes to this guide are not saved. %1")
                              .arg(*failure));
    }
    return model;
}

// ---- Locations ----------------------------------------------------------------------------------

QString GuideEditorModel::packageURL() const {
    const auto same = [this](const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
               info.st_dev == packageReference_->device && info.st_ino == packageReference_->inode;
    };
    if (!packageReference_ || same(originalPackage_)) return originalPackage_;
    // The package was given another name: look for it beside where it was.
    const QDir parent = QFileInfo(originalPackage_).dir();
    for (const QFileInfo& entry : parent.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        if (!entry.isSymLink() && same(entry.absoluteFilePath())) return entry.absoluteFilePath();
    return originalPackage_;
}

QString GuideEditorModel::guideFolderURL() const {
    const QString package = packageURL();
    return isOwnPackage_ ? package : QDir(package).filePath(projectGuideFolder);
}

// ---- The change handler and undo ----------------------------------------------------------------

void GuideEditorModel::setGuide(const Guide& guide) {
    storeGuide(guide, false);
}

void GuideEditorModel::changeGuide(const std::function<void(Guide&)>& change) {
    Guide next = guide_;
    change(next);
    storeGuide(std::move(next), true);
}

void GuideEditorModel::storeGuide(Guide next, bool alwaysAnnounce) {
    Guide previous = std::exchange(guide_, std::move(next));
    const bool changed = !(previous == guide_);
    // An undo or a replaced guide can take away the selected mark; its selection goes with it.
    if (selectedAnnotationID_ && !selectedStepHasMark(*selectedAnnotationID_))
        setSelectedAnnotationID(std::nullopt);
    if (changed || alwaysAnnounce) Q_EMIT guideChanged();
    if (!changed) return;
    dropChangedSuggestions(previous);
    registerUndo(previous);
    refreshThumbnails();
    scheduleSave();
}

void GuideEditorModel::dropChangedSuggestions(const Guide& previous) {
    if (suggestions_.empty()) return;
    bool dropped = false;
    for (const GuideStep& before : previous.steps) {
        const auto found = suggestions_.find(before.id);
        if (found == suggestions_.end()) continue;
        for (const GuideStep& now : guide_.steps)
            if (now.id == before.id && (now.image != before.image || now.click != before.click)) {
                suggestions_.erase(found);
                dropped = true;
                break;
            }
    }
    if (dropped) Q_EMIT suggestionsChanged();
}

void GuideEditorModel::setUndoManager(UndoManager* manager) {
    if (undoManager_ && undoManager_ != manager) undoManager_->removeAllActions(this);
    undoManager_ = manager;
}

void GuideEditorModel::registerUndo(const Guide& previous) {
    UndoManager* manager = undoManager_.data();
    if (!manager) return;
    auto restore = [this, previous] { setGuide(previous); };
    if (manager->isUndoing() || manager->isRedoing()) {
        manager->registerUndo(this, restore);
        lastUndoMark_ = ModelClock::distantPast;
        return;
    }
    const double now = clock_->now();
    // Merges only into the guide's own newest step: a video edit made since stands between.
    if (now - lastUndoMark_ > undoMergeInterval + 1e-9 || !manager->mayMergeInto(this))
        manager->registerUndo(this, restore);
    lastUndoMark_ = now;
}

void GuideEditorModel::setVideo(GuideVideoContext* video) {
    video_ = video;
    videoObject_ = video ? video->videoObject() : nullptr;
}

GuideVideoContext* GuideEditorModel::video() const {
    return videoObject_ ? video_ : nullptr;
}

void GuideEditorModel::updateStep(const QUuid& id, bool merging,
                                  const std::function<void(GuideStep&)>& change) {
    const auto found = std::find_if(guide_.steps.begin(), guide_.steps.end(),
                                    [&id](const GuideStep& step) { return step.id == id; });
    if (found == guide_.steps.end()) return;
    if (!merging) startOwnUndoStep();
    const auto position = found - guide_.steps.begin();
    changeGuide([&](Guide& guide) { change(guide.steps[std::size_t(position)]); });
}

void GuideEditorModel::updateSteps(
    const std::function<std::vector<GuideStep>(const std::vector<GuideStep>&)>& change) {
    startOwnUndoStep();
    changeGuide([&](Guide& guide) { guide.steps = change(guide.steps); });
}

// ---- Selection and plain fields -----------------------------------------------------------------

void GuideEditorModel::setSelection(const Selection& selection) {
    if (selection_ == selection) return;
    selection_ = selection;
    Q_EMIT selectionChanged();
    setSelectedAnnotationID(std::nullopt);
    if (selection.kind != Selection::Kind::step) return;
    const auto step = selectedStep();
    GuideVideoContext* context = video();
    if (!step || !step->videoTime || !context) return;
    const auto moment = videoMoment(*step);
    if (!moment || moment->kind != VideoMoment::Kind::kept) return;
    context->pausePlayer();
    context->seekToRecordingTime(*step->videoTime);
}

void GuideEditorModel::selectStep(const std::optional<QUuid>& id) {
    setSelection(id ? Selection::step(*id) : Selection::cover());
}

std::optional<int> GuideEditorModel::selectedStepIndex() const {
    if (selection_.kind != Selection::Kind::step) return std::nullopt;
    for (std::size_t i = 0; i < guide_.steps.size(); ++i)
        if (guide_.steps[i].id == selection_.id) return int(i);
    return std::nullopt;
}

std::optional<GuideStep> GuideEditorModel::selectedStep() const {
    const auto index = selectedStepIndex();
    if (!index) return std::nullopt;
    return guide_.steps[std::size_t(*index)];
}

int GuideEditorModel::stepNumber(const QUuid& id) const {
    for (std::size_t i = 0; i < guide_.steps.size(); ++i)
        if (guide_.steps[i].id == id) return int(i) + 1;
    return 1;
}

void GuideEditorModel::setTool(Tool tool) {
    if (tool_ == tool) return;
    tool_ = tool;
    Q_EMIT toolChanged();
}

void GuideEditorModel::setSelectedAnnotationID(std::optional<QUuid> id) {
    if (selectedAnnotationID_ == id) return;
    selectedAnnotationID_ = id;
    Q_EMIT selectedAnnotationIDChanged();
}

void GuideEditorModel::setMessage(std::optional<QString> text) {
    if (message_ == text) return;
    message_ = std::move(text);
    Q_EMIT messageChanged();
}

void GuideEditorModel::setSaveError(std::optional<QString> text) {
    if (saveError_ == text) return;
    saveError_ = std::move(text);
    Q_EMIT saveErrorChanged();
}

bool GuideEditorModel::refusesFiles() {
    if (!loadFailure_) return false;
    //: A picture or logo was not added because the stored guide could not be read; %1 says why
    setMessage(
        QCoreApplication::translate("GuideEditorModel",
                                    "Nothing can be added to this guide, because it could not be opened. %1")
            .arg(*loadFailure_));
    return true;
}

void GuideEditorModel::beep() const {
    if (desktop_.beep) desktop_.beep();
}

// ---- Saving and closing -------------------------------------------------------------------------

void GuideEditorModel::scheduleSave() {
    if (saveTimer_) clock_->cancelTimer(*saveTimer_);
    saveTimer_ = clock_->startTimer(saveDelay, [guard = QPointer<GuideEditorModel>(this)] {
        if (!guard) return;
        guard->saveTimer_.reset();
        guard->save();
    });
}

bool GuideEditorModel::save() {
    const auto failed = [this](const QString& reason) {
        //: Shown when "guide.json" could not be written; %1 is the reason
        setSaveError(
            QCoreApplication::translate("GuideEditorModel", "Changes cannot be saved into the guide: %1")
                .arg(reason));
        return false;
    };
    if (loadFailure_) return failed(*loadFailure_);
    if (auto written = saveGuide(guide_, guideFolderURL()); !written) {
        qCWarning(logGuideEditor) << "guide not saved:" << written.error().message;
        return failed(written.error().message);
    }
    setSaveError(std::nullopt);
    Q_EMIT guideSaved();
    if (isOwnPackage_) {
        // The home window's card shows the title and the number of steps just saved.
        ProjectLibrary& library = library_ ? *library_ : ProjectLibrary::shared();
        library.noteGuideSaved(packageURL(),
                               GuideSummary{guide_.displayTitle(), qint64(guide_.steps.size())});
        writePackageThumbnail();
    }
    return true;
}

void GuideEditorModel::writePackageThumbnail() {
    runInBackground(
        this,
        [guide = guide_, folder = packageURL()] {
            writeGuideThumbnail(guide, folder);
            return true;
        },
        [](bool) {});
}

void GuideEditorModel::saveElsewhere(QWidget* window, std::function<void(const QString&)> saved) {
    if (!desktop_.chooseSaveFile) return;
    const QString startFolder =
        storage_ ? storage_->projectsFolder() : StorageLocations::shared().projectsFolder();
    const QString extension = QLatin1Char('.') + guidePackageExtension;
    desktop_.chooseSaveFile(
        guide_.displayTitle() + extension, startFolder, {}, {}, window,
        [guard = QPointer<GuideEditorModel>(this), extension, saved](std::optional<QString> chosen) {
            if (!guard || !chosen || chosen->isEmpty()) return;
            const QString package = chosen->endsWith(extension) ? *chosen : *chosen + extension;
            if (auto copied = saveGuidePackageCopy(guard->guide_, guard->guideFolderURL(), package);
                !copied) {
                //: The guide could not be saved where the person chose; %1 says why
                guard->setMessage(
                    QCoreApplication::translate("GuideEditorModel", "The guide could not be saved there. %1")
                        .arg(quotedSentence(copied.error().message)));
                return;
            }
            if (saved) saved(package);
        });
}

void GuideEditorModel::close() {
    if (closed_) return;
    closed_ = true;
    if (saveTimer_) {
        clock_->cancelTimer(*saveTimer_);
        saveTimer_.reset();
    }
    // Pictures are removed only when the guide on disk is the one in memory: after a failed save
    // the file still names pictures this guide no longer does.
    if (save()) removeUnusedGuideFiles(guideFolderURL(), guide_);
}

} // namespace nembor
