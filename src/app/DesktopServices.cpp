#include "app/DesktopServices.h"

#include "composition/SoundLibrary.h"
#include "editor-ui/EditorSession.h"
#include "editor/EditorModel.h"
#include "guide-editor/GuideEditorModel.h"
#include "recording/RecordingController.h"
#include "recording-ui/SessionWindows.h"
#include "services/Updates.h"
#include "settings/NemborSettingsSync.h"
#include "model/Preferences.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/gui/ClipboardPicture.h"
#include "platform/gui/DesktopAppearance.h"
#include "platform/widgets/FilePanel.h"
#include "platform/widgets/FolderPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace nembor {

namespace {

void applyThroughDesktop(Preferences::Appearance appearance) {
    switch (appearance) {
    case Preferences::Appearance::system:
        DesktopAppearance::apply(DesktopAppearance::Mode::followDesktop);
        break;
    case Preferences::Appearance::light:
        DesktopAppearance::apply(DesktopAppearance::Mode::light);
        break;
    case Preferences::Appearance::dark:
        DesktopAppearance::apply(DesktopAppearance::Mode::dark);
        break;
    }
}

// The desktop's save panel for one file of one type; an existing file is confirmed by the panel.
void chooseSaveFile(const QString& suggestedName, const QString& startFolder, const QString& message,
                    const QString& mimeType, QWidget* window,
                    std::function<void(std::optional<QString>)> completion) {
    QFileDialog dialog(window, message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setMimeTypeFilters({mimeType});
    if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        completion(std::nullopt);
        return;
    }
    completion(QDir::cleanPath(dialog.selectedFiles().constFirst()));
}

// The desktop's open panel for one or several existing files of the given types.
void chooseFiles(const QString& message, const QString& prompt, const QStringList& mimeTypes, bool multiple,
                 QWidget* window, std::function<void(QStringList)> completion) {
    QFileDialog dialog(window, message);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!mimeTypes.isEmpty()) dialog.setMimeTypeFilters(mimeTypes);
    if (!prompt.isEmpty()) dialog.setLabelText(QFileDialog::Accept, prompt);
    if (dialog.exec() != QDialog::Accepted) {
        completion({});
        return;
    }
    QStringList files;
    for (const QString& file : dialog.selectedFiles())
        files << QDir::cleanPath(file);
    completion(files);
}

// The save panel of a guide export: one type, or any name when none is given (a Markdown folder).
void chooseGuideDestination(const QString& suggestedName, const QString& startFolder, const QString& message,
                            const QString& mimeType, QWidget* window,
                            std::function<void(std::optional<QString>)> completion) {
    if (!mimeType.isEmpty()) {
        chooseSaveFile(suggestedName, startFolder, message, mimeType, window, std::move(completion));
        return;
    }
    QFileDialog dialog(window, message);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!startFolder.isEmpty()) dialog.setDirectory(startFolder);
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        completion(std::nullopt);
        return;
    }
    completion(QDir::cleanPath(dialog.selectedFiles().constFirst()));
}

void warnAboutTrash(const QString& message) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    //: Title of the alert when a project could not be moved to the Trash
    QMessageBox alert(QMessageBox::Warning,
                      QCoreApplication::translate("ProjectLibrary", "Could Not Move to Trash"), message,
                      QMessageBox::Ok, QApplication::activeWindow());
    alert.setTextFormat(Qt::PlainText); // the message quotes the package's name
    alert.exec();
}

} // namespace

void installDesktopServices() {
    StorageLocations::setSharedFolderPanel(chooseFolder);
    EditorModel::setSharedSaveChooser(chooseSaveFile);
    EditorModel::setSharedFileChooser([](const QString& message, const QString& prompt,
                                         const QStringList& types, QWidget* window,
                                         std::function<void(std::optional<QString>)> completion) {
        chooseFile(FilePanelRequest{message, prompt, types}, window, std::move(completion));
    });
    EditorModel::setSharedClipboardWriter(
        [](const QString& text) { QGuiApplication::clipboard()->setText(text); });
    EditorModel::setSharedBeep([] { QApplication::beep(); });
    EditorSession::setSharedPreviewCopies(PreviewCopyStore());
    GuideEditorModel::Desktop guideDesktop;
    guideDesktop.chooseFiles = chooseFiles;
    guideDesktop.chooseSaveFile = chooseGuideDestination;
    guideDesktop.clipboardImage = clipboardPicture;
    guideDesktop.clipboardHasImage = clipboardHoldsPicture;
    guideDesktop.beep = [] { QApplication::beep(); };
    GuideEditorModel::setSharedDesktop(std::move(guideDesktop));
    Preferences::setSharedAppearanceApplier(applyThroughDesktop);
    ProjectLibrary::shared().setAlert(warnAboutTrash);
    // A capture session's countdown, control bar and tray item.
    RecordingController::shared().setViews(sessionWindows(SettingsStore::shared()));
    // After settings synchronisation applied a file, the models above the settings library re-read
    // what it wrote.
    NemborSettingsSync::setReloaders({
        [] { RecordingController::shared().reloadFromDefaults(); },
        [] { SoundLibrary::shared().reloadFromDefaults(); },
        [] { Q_EMIT Updates::shared().checkForUpdatesChanged(); },
    });
}

} // namespace nembor
