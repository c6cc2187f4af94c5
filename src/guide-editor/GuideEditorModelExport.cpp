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
        {}, {QStringLiteral("image/*")}, false, window, [guard = QPointer<GuideEditorModel>(this)](QStringList files) {
            if (guard && !files.isEmpty()) guard->useLogoFile(files.front());
        });
}

void GuideEditorModel::useLogoFile(const QString& file) {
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
    const auto path = guideAssetPath(guideFolderURL(), *guide_.branding.logo);
    if (!path) return std::nullopt;
    return loadImageFile(*path, 0);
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
        message = QCoreApplication::translate("GuideEditorModel",
                                              "Markdown is saved as a folder with the text and its pictures.");
        break;
    }
    desktop_.chooseSaveFile(suggestedExportName(format), startFolder, message, type, window,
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
        [guide = guide_, folder = guideFolderURL(), format, destination, staging]() -> std::optional<QString> {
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

void GuideEditorModel::makeVideo() {
    if (makingVideo_ || guide_.steps.empty()) return;
    save();
    setMakingVideo(true);
    GuideVideoMaker::MakeOptions options;
    options.stagingFolder = storage_ ? storage_->stagingFolder() : StorageLocations::shared().stagingFolder();
    options.defaults = defaults_;
    runInBackground(
        this,
        [guide = guide_, folder = guideFolderURL(), options]() -> std::expected<QString, QString> {
            auto made = GuideVideoMaker::make(guide, folder, options);
            if (!made) return std::unexpected(made.error().message);
            return *made;
        },
        [this, guide = guide_](std::expected<QString, QString> made) {
            if (!made) {
                qCWarning(logGuideEditor) << "no video made:" << made.error();
                setExportError(made.error());
                setMakingVideo(false);
                Q_EMIT videoMade(QString());
                return;
            }
            finishVideo(*made, guide);
        });
}

// Moves the new package into the projects folder (the default one when the chosen folder refuses
// it), lists it in the library and opens it.
void GuideEditorModel::finishVideo(const QString& staged, const Guide& guide) {
    StorageLocations& storage = storage_ ? *storage_ : StorageLocations::shared();
    const QString title = guide.displayTitle();
    const QString chosenFolder = storage.projectsFolder();
    auto moved = ProjectLibrary::movePackage(staged, chosenFolder, title, projectExtension);
    if (!moved && QDir::cleanPath(chosenFolder) != QDir::cleanPath(storage.defaultProjectsFolder())) {
        moved = ProjectLibrary::movePackage(staged, storage.defaultProjectsFolder(), title, projectExtension);
        if (moved)
            //: The new video project went to the default folder; %1 is the folder that refused it
            setMessage(QCoreApplication::translate(
                           "GuideEditorModel",
                           "The project could not be saved in %1, so it was kept in Kavrel Nembor on this "
                           "computer. Use Show in File Manager to move it.")
                           .arg(storage.displayPath(chosenFolder)));
    }
    if (!moved) {
        setExportError(moved.error().message);
        setMakingVideo(false);
        Q_EMIT videoMade(QString());
        return;
    }
    (library_ ? *library_ : ProjectLibrary::shared()).reload(storage.projectsFolder());
    if (desktop_.openProject) desktop_.openProject(*moved);
    setMakingVideo(false);
    Q_EMIT videoMade(*moved);
}

} // namespace nembor
