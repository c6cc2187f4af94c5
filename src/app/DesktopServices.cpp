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
#include "platform/core/SettingsStore.h"
#include "platform/gui/ClipboardPicture.h"
#include "platform/gui/DesktopAppearance.h"
#include "platform/gui/FileManager.h"
#include "platform/widgets/FilePanel.h"
#include "platform/widgets/FolderPanel.h"
#include "settings-kit/PlainText.h"
#include "window-kit/AppValues.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QMimeDatabase>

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

// The open panel for one or several existing files of the given types.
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

// The extension of the files of a type that a save panel writes.
QString extensionOf(const QString& mimeType) {
    if (mimeType.isEmpty()) return {};
    static const QHash<QString, QString> known{{QStringLiteral("application/pdf"), QStringLiteral("pdf")},
                                               {QStringLiteral("text/html"), QStringLiteral("html")},
                                               {QStringLiteral("video/mp4"), QStringLiteral("mp4")},
                                               {QStringLiteral("image/gif"), QStringLiteral("gif")}};
    if (const auto found = known.constFind(mimeType); found != known.constEnd()) return *found;
    return QMimeDatabase().mimeTypeForName(mimeType).preferredSuffix();
}

QString lastFolderKey(const QString& kind) {
    return QStringLiteral("lastFolder") + kind;
}

// The save panel of the widget toolkit: the typed name gets its extension before the panel looks
// for an existing file of that name, so that replacing one is confirmed.
class SavePanel : public QFileDialog {
public:
    SavePanel(QWidget* window, const QString& message, QString extension)
        : QFileDialog(window, message), extension_(std::move(extension)) {}

    void accept() override {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !QFileInfo(chosen.constFirst()).isDir()) {
            const QString completed = completedFileName(chosen.constFirst(), extension_);
            if (completed != chosen.constFirst()) selectFile(completed);
        }
        QFileDialog::accept();
    }

private:
    QString extension_;
};

// Whether an existing file at the completed name may be replaced (the desktop's own panel
// confirmed only the name as typed).
bool replaceConfirmed(const QString& file, QWidget* window) {
    //: Asked when the name chosen in a save panel, with its extension added, names an existing file
    const QString question =
        QCoreApplication::translate("DesktopServices", "“%1” already exists. Do you want to replace it?")
            .arg(QFileInfo(file).fileName());
    QMessageBox alert(QMessageBox::Warning, alertTitle(), question, QMessageBox::Yes | QMessageBox::No,
                      window);
    alert.setDefaultButton(QMessageBox::No);
    showAsPlainText(&alert); // the question quotes the typed name
    return alert.exec() == QMessageBox::Yes;
}

// The save panel of a guide export: one type, or any name when none is given (a Markdown folder).
void chooseGuideDestination(const QString& suggestedName, const QString& startFolder, const QString& message,
                            const QString& mimeType, QWidget* window,
                            std::function<void(std::optional<QString>)> completion) {
    chooseSaveFile(suggestedName, startFolder, message, mimeType, window, std::move(completion));
}

void warnAboutTrash(const QString& message) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    //: Title of the alert when a project could not be moved to the Trash
    showPlainAlert(QApplication::activeWindow(),
                   QCoreApplication::translate("ProjectLibrary", "Could Not Move to Trash"), message);
}

} // namespace

QString completedFileName(const QString& path, const QString& extension) {
    if (extension.isEmpty() || path.isEmpty()) return path;
    const QString ending = QLatin1Char('.') + extension;
    if (path.endsWith(ending, Qt::CaseInsensitive)) return path;
    if (path.endsWith(QLatin1Char('.'))) return path + extension;
    return path + ending;
}

QString startingFolder(const SettingsStore& defaults, const QString& kind, const QString& fallback) {
    for (const QString& folder : {defaults.textValue(lastFolderKey(kind)).value_or(QString()), fallback})
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) return QDir::cleanPath(folder);
    return QDir::homePath();
}

void rememberFolder(SettingsStore& defaults, const QString& kind, const QString& folder) {
    defaults.setText(lastFolderKey(kind), QDir::cleanPath(folder));
}

QString saveKind(const QString& mimeType) {
    static const QHash<QString, QString> kinds{{QStringLiteral("application/pdf"), QStringLiteral("PDF")},
                                               {QStringLiteral("text/html"), QStringLiteral("HTML")},
                                               {QStringLiteral("video/mp4"), QStringLiteral("Movie")},
                                               {QStringLiteral("image/gif"), QStringLiteral("GIF")}};
    if (mimeType.isEmpty()) return QStringLiteral("Markdown");
    return kinds.value(mimeType, QString(mimeType).replace(QLatin1Char('/'), QLatin1Char('-')));
}

void chooseSaveFile(const QString& suggestedName, const QString& startFolder, const QString& message,
                    const QString& mimeType, QWidget* window,
                    std::function<void(std::optional<QString>)> completion) {
    const QString kind = saveKind(mimeType);
    const QString extension = extensionOf(mimeType);
    QString folder = startingFolder(SettingsStore::shared(), kind, startFolder);
    QString name = suggestedName;
    for (;;) {
        SavePanel dialog(window, message, extension);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        if (!mimeType.isEmpty()) dialog.setMimeTypeFilters({mimeType});
        dialog.setDirectory(folder);
        dialog.selectFile(name);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            completion(std::nullopt);
            return;
        }
        const QString typed = QDir::cleanPath(dialog.selectedFiles().constFirst());
        const QString chosen = completedFileName(typed, extension);
        if (chosen != typed && QFileInfo::exists(chosen) && !replaceConfirmed(chosen, window)) {
            folder = QFileInfo(chosen).absolutePath();
            name = QFileInfo(chosen).fileName();
            continue;
        }
        rememberFolder(SettingsStore::shared(), kind, QFileInfo(chosen).absolutePath());
        completion(chosen);
        return;
    }
}

void chooseRememberedFolder(const FolderPanelRequest& request, const QString& exportFolder, QWidget* window,
                            FolderPanelCompletion completion) {
    const QString kind = QStringLiteral("Folder");
    FolderPanelRequest started = request;
    if (started.startFolder.isEmpty() || !QFileInfo(started.startFolder).isDir())
        started.startFolder = startingFolder(SettingsStore::shared(), kind, exportFolder);
    chooseFolder(started, window, [kind, completion = std::move(completion)](std::optional<QString> folder) {
        if (folder) rememberFolder(SettingsStore::shared(), kind, *folder);
        if (completion) completion(folder);
    });
}

void alertFolderNotShown(const QString& folder) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QString shown = QDir::cleanPath(folder);
    const QString home = QDir::homePath();
    if (shown == home || shown.startsWith(home + QLatin1Char('/')))
        shown = QLatin1Char('~') + shown.mid(home.size());
    auto* alert = new QMessageBox(
        QMessageBox::Warning, alertTitle(),
        //: Alert when Show in Folder found no file manager; %1 is the folder
        QCoreApplication::translate("DesktopServices", "The folder “%1” could not be shown.").arg(shown),
        QMessageBox::Ok, QApplication::activeWindow());
    alert->setObjectName(QStringLiteral("folderNotShown"));
    alert->setInformativeText(QCoreApplication::translate(
        "DesktopServices", "No file manager opened it. Open the folder with a file manager of your choice."));
    showAsPlainText(alert); // the folder's name is the person's own
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void installDesktopServices() {
    StorageLocations::setSharedFolderPanel(
        [](const FolderPanelRequest& request, QWidget* window, FolderPanelCompletion completion) {
            chooseRememberedFolder(request, StorageLocations::shared().exportFolder().value_or(QString()),
                                   window, std::move(completion));
        });
    setFolderNotShownNotice(alertFolderNotShown);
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
