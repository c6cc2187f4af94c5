// The guide's logo, its export as PDF, HTML or Markdown, and making a video project from it.

#include "guide-editor/GuideEditorModel.h"

#include "guide-editor/GuideEditorTasks.h"
#include "guides/GuideExport.h"
#include "guides/GuidePackage.h"
#include "guides/GuideVideoMaker.h"
#include "model/ProjectLibrary.h"
#include "model/SafeFileName.h"
#include "model/StorageLocations.h"
#include "platform/core/Logging.h"
#include "platform/core/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>

namespace nembor {

namespace {

const QString exportFormatKey = QStringLiteral("guideExportFormat");
const QString projectExtension = QStringLiteral("kavrelnembor");

} // namespace

// ---- Logo ---------------------------------------------------------------------------------------

void GuideEditorModel::chooseLogo(QWidget* window) {
    if (!desktop_.chooseFiles) return;
    desktop_.chooseFiles(
        //: Message of the open panel that picks a guide's logo
        QCoreApplication::translate("GuideEditorModel",
                                    "Choose your company logo. It appears at the top of exported guides."),
        {}, {QStringLiteral("image/*")}, false, window,
        [guard = QPointer<GuideEditorModel>(this)](QStringList files) {
            if (guard && !files.isEmpty()) guard->useLogoFile(files.front());
        });
}

void GuideEditorModel::useLogoFile(const QString& file) {
    if (refusesFiles()) return;
    auto stored = storeGuideLogo(file, guideFolderURL());
    if (!stored) {
        setMessage(stored.error().message);
        return;
    }
    startOwnUndoStep();
    changeGuide([&](Guide& guide) { guide.branding.logo = *stored; });
}

std::optional<QImage> GuideEditorModel::logoImage() const {
    if (!guide_.branding.logo) return std::nullopt;
    return loadGuideAsset(guideFolderURL(), *guide_.branding.logo, 0);
}

// ---- Export -------------------------------------------------------------------------------------

void GuideEditorModel::setExportFormat(GuideExportFormat format) {
    defaults_->setText(exportFormatKey, QString::fromLatin1(jsonText(format)));
    if (exportFormat_ == format) return;
    exportFormat_ = format;
    Q_EMIT exportFormatChanged();
}

void GuideEditorModel::setExporting(std::optional<GuideExportFormat> format) {
    if (exporting_ == format) return;
    exporting_ = format;
    Q_EMIT exportingChanged();
}

void GuideEditorModel::setExportedURL(std::optional<QString> url) {
    if (exportedURL_ == url) return;
    exportedURL_ = std::move(url);
    Q_EMIT exportedURLChanged();
}

void GuideEditorModel::setExportError(std::optional<QString> text) {
    if (exportError_ == text) return;
    exportError_ = std::move(text);
    Q_EMIT exportErrorChanged();
}

QString GuideEditorModel::suggestedExportName(GuideExportFormat format) const {
    const QString name = safeFileName(guide_.displayTitle());
    switch (format) {
    case GuideExportFormat::pdf:
        return name + QStringLiteral(".pdf");
    case GuideExportFormat::html:
        return name + QStringLiteral(".html");
    case GuideExportFormat::markdown:
        return name;
    }
    return name;
}

void GuideEditorModel::exportGuide(GuideExportFormat format, QWidget* window) {
    if (exporting_) return;
    save();
    if (!desktop_.chooseSaveFile) return;
    const QString startFolder = storage_ ? storage_->exportFolder().value_or(QString())
                                         : StorageLocations::shared().exportFolder().value_or(QString());
    QString message;
    QString type;
    switch (format) {
    case GuideExportFormat::pdf:
        type = QStringLiteral("application/pdf");
        break;
    case GuideExportFormat::html:
        type = QStringLiteral("text/html");
        break;
    case GuideExportFormat::markdown:
        //: Message of the save panel of a Markdown export of a guide
        message = QCoreApplication::translate(
            "GuideEditorModel", "Markdown is saved as a folder with the text and its pictures.");
        break;
    }
    desktop_.chooseSaveFile(
        suggestedExportName(format), startFolder, message, type, window,
        [guard = QPointer<GuideEditorModel>(this), format](std::optional<QString> chosen) {
            if (guard && chosen && !chosen->isEmpty()) guard->exportTo(format, *chosen);
        });
}

void GuideEditorModel::exportTo(GuideExportFormat format, const QString& destination) {
    if (exporting_) return;
    setExporting(format);
    setExportedURL(std::nullopt);
    const QString staging = storage_ ? storage_->stagingFolder() : StorageLocations::shared().stagingFolder();
    runInBackground(
        this,
        [guide = guide_, folder = guideFolderURL(), format, destination,
         staging]() -> std::optional<QString> {
            auto written = nembor::exportGuide(guide, folder, format, destination, staging);
            if (!written) return written.error().message;
            return std::nullopt;
        },
        [this, destination](std::optional<QString> failure) {
            if (failure)
                setExportError(*failure);
            else
                setExportedURL(destination);
            setExporting(std::nullopt);
            Q_EMIT exportFinished();
        });
}

// ---- Making a video -----------------------------------------------------------------------------

void GuideEditorModel::setMakingVideo(bool value) {
    if (makingVideo_ == value) return;
    makingVideo_ = value;
    Q_EMIT makingVideoChanged();
}

namespace {

// Where a made project ended up, and what the user is told about it.
struct PlacedVideo {
    std::expected<QString, QString> package;
    std::optional<QString> note;
};

// Moves a new package into the projects folder (the default one when the chosen folder refuses
// it), lists it in the library and opens it. Needs no guide model: it runs also when the guide
// was closed while its video was being made.
PlacedVideo placeVideo(const QString& staged, const QString& title, StorageLocations& storage,
                       ProjectLibrary& library, const std::function<void(const QString&)>& openProject) {
    PlacedVideo placed;
    const QString chosenFolder = storage.projectsFolder();
    auto moved = ProjectLibrary::movePackage(staged, chosenFolder, title, projectExtension);
    if (!moved && QDir::cleanPath(chosenFolder) != QDir::cleanPath(storage.defaultProjectsFolder())) {
        moved = ProjectLibrary::movePackage(staged, storage.defaultProjectsFolder(), title, projectExtension);
        if (moved)
            //: The new video project went to the default folder; %1 is the folder that refused it
            placed.note = QCoreApplication::translate(
                              "GuideEditorModel", "The project could not be saved in %1, so it was kept in "
                                                  "Kavrel Nembor on this computer. Use Show in File Manager "
                                                  "to move it.")
                              .arg(storage.displayPath(chosenFolder));
    }
    if (!moved) {
        qCWarning(logGuideEditor) << "made video not moved:" << moved.error().message;
        placed.package = std::unexpected(moved.error().message);
        return placed;
    }
    library.reload(storage.projectsFolder());
    if (openProject) openProject(*moved);
    placed.package = *moved;
    return placed;
}

} // namespace

void GuideEditorModel::makeVideo() {
    if (makingVideo_ || guide_.steps.empty()) return;
    save();
    setMakingVideo(true);
    GuideVideoMaker::MakeOptions options;
    StorageLocations* storage = storage_ ? storage_ : &StorageLocations::shared();
    ProjectLibrary* library = library_ ? library_ : &ProjectLibrary::shared();
    options.stagingFolder = storage->stagingFolder();
    options.defaults = defaults_;
    // The run ends even when the model goes first: the application, not the model, holds it.
    runInBackground(
        QCoreApplication::instance(),
        [guide = guide_, folder = guideFolderURL(), options]() -> std::expected<QString, QString> {
            auto made = GuideVideoMaker::make(guide, folder, options);
            if (!made) return std::unexpected(made.error().message);
            return *made;
        },
        [guard = QPointer<GuideEditorModel>(this), title = guide_.displayTitle(), storage = QPointer(storage),
         library = QPointer(library),
         openProject = desktop_.openProject](std::expected<QString, QString> made) {
            PlacedVideo placed;
            if (!made) {
                qCWarning(logGuideEditor) << "no video made:" << made.error();
                placed.package = std::unexpected(made.error());
            } else if (storage && library) {
                placed = placeVideo(*made, title, *storage, *library, openProject);
            } else {
                //: A video project was made from a guide while the application was closing
                placed.package = std::unexpected(QCoreApplication::translate(
                    "GuideEditorModel", "The new project could not be put in the projects folder."));
            }
            if (!guard) return;
            if (placed.note) guard->setMessage(*placed.note);
            if (!placed.package) guard->setExportError(placed.package.error());
            guard->setMakingVideo(false);
            Q_EMIT guard->videoMade(placed.package.value_or(QString()));
        });
}

} // namespace nembor
