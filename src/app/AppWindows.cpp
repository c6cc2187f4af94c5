#include "app/AppWindows.h"

#include "app/AboutView.h"
#include "app/AppQuitting.h"
#include "app/AppShell.h"
#include "app/SelfUpdateView.h"
#include "editor-ui/BlurEditor.h"
#include "editor-ui/EditorView.h"
#include "editor-ui/EditorWindowController.h"
#include "guide-editor/GuideEditorModel.h"
#include "guide-editor-ui/GuideEditorView.h"
#include "guide-editor-ui/GuideWindowController.h"
#include "home/HelpWindow.h"
#include "home/HomeWindow.h"
#include "home/WelcomeWindow.h"
#include "inspector/InspectorView.h"
#include "model/PackageWindows.h"
#include "platform/core/SettingsStore.h"
#include "recording/CaptureSources.h"
#include "recording/RecordingController.h"
#include "services/Reviews.h"
#include "services/SelfUpdate.h"
#include "services/ServiceContext.h"
#include "services/Updates.h"
#include "settings-ui/ReviewView.h"
#include "settings-ui/SettingsWindowController.h"
#include "settings-ui/UpdateAlerts.h"
#include "window-kit/WebLinks.h"
#include "window-kit/WindowGeometry.h"

namespace nembor {

namespace {

// The capture switches the settings window's Recording page shows, from the recording controller.
RecordingSwitches recordingSwitches() {
    RecordingController& c = RecordingController::shared();
    RecordingSwitches switches;
    switches.camera = {[&c] { return c.camera(); }, [&c](bool on) { c.setCamera(on); }};
    switches.cameraDeviceID = {[&c] { return c.cameraDeviceID(); },
                               [&c](std::optional<QString> id) { c.setCameraDeviceID(id); }};
    switches.systemAudio = {[&c] { return c.systemAudio(); }, [&c](bool on) { c.setSystemAudio(on); }};
    switches.microphone = {[&c] { return c.microphone(); }, [&c](bool on) { c.setMicrophone(on); }};
    switches.observe = [&c](QObject* context, std::function<void()> changed) {
        QObject::connect(&c, &RecordingController::switchesChanged, context, changed);
        QObject::connect(&c, &RecordingController::cameraDeviceIDChanged, context, changed);
    };
    switches.displays = [] { return allRecordingDisplays(); };
    return switches;
}

void plugInSettings(AppShell& shell) {
    AppShell* app = &shell;
    SettingsHooks hooks = defaultSettingsHooks();
    hooks.showWelcomeWindow = [app] { app->auxiliaryWindows().show(AuxiliaryWindows::welcome); };
    hooks.showHelpWindow = [app] { app->auxiliaryWindows().show(AuxiliaryWindows::help); };
    hooks.showReviewWindow = [app] { app->auxiliaryWindows().show(AuxiliaryWindows::review); };
    hooks.relaunchApp = [] { relaunchApp(); };
    hooks.recording = recordingSwitches();
    hooks.copyright = AboutView::copyrightText();
    SettingsWindowController::setHooks(std::move(hooks));
    shell.setSettingsCommand([] { SettingsWindowController::show(std::nullopt); });

    shell.auxiliaryWindows().setMaker(AuxiliaryWindows::review, []() -> QWidget* {
        return makeReviewWindow(Reviews::shared(), ServiceContext::standard().siteName,
                                [](const QUrl& url) { openWebLink(url); });
    });
    Updates::shared().setPrompts(updateAlertPrompts(ServiceContext::standard().siteName));
}

} // namespace

void plugInWindows(AppShell& shell) {
    AppShell* app = &shell;
    plugInSettings(shell);
    EditorView::setInspectorFactory([](EditorModel& model, QWidget* parent) -> QWidget* {
        return new InspectorView(model, InspectorPageStore::shared(), parent);
    });
    InspectorView::setBlurSheetFactory([](EditorModel& model, const BlurRegion& region, bool isNew,
                                          std::function<void()> close, QWidget* parent) -> QWidget* {
        return new BlurEditor(model, region, isNew, std::move(close), parent);
    });
    shell.documents().setMaker(DocumentKind::project, [](const QString& package) -> QWidget* {
        return EditorWindowController::open(package);
    });
    EditorView::setGuideViewFactory([](GuideEditorModel& guide, QWidget* parent) -> QWidget* {
        return new GuideEditorView(guide, parent);
    });
    shell.documents().setMaker(DocumentKind::guide, [](const QString& package) -> QWidget* {
        return GuideWindowController::open(package);
    });
    // A package going to the Trash closes its guide window first (the project windows install
    // their own closer).
    PackageWindows::setGuideWindowCloser([](const QString& package) {
        GuideWindow* window = GuideWindowController::windowFor(package);
        return !window || window->close();
    });
    // Every package a window opens goes on the desktop's list of recent documents.
    shell.noteOpenedDocuments();
    RecordingController::shared().setOpeners(
        [app](const QString& package) { app->documents().open(DocumentKind::project, package); },
        [app](const QString& package) { app->documents().open(DocumentKind::guide, package); });
    // A guide capture whose guide could not be saved stays open from memory.
    RecordingController::shared().setUnsavedGuideOpener([](const RecordingController::UnsavedGuide& unsaved) {
        GuideWindowController::openUnsaved(unsaved.package, unsaved.guide, unsaved.reason);
    });
    GuideEditorModel::Desktop guideDesktop = GuideEditorModel::installedDesktop();
    guideDesktop.openProject = [app](const QString& package) {
        app->documents().open(DocumentKind::project, package);
    };
    GuideEditorModel::setSharedDesktop(std::move(guideDesktop));
    shell.setHomeWindowMaker([app]() -> QWidget* {
        HomeWindow::Services services;
        services.openPackage = [app](const QString& package) { app->documents().route(package); };
        services.showStorageSettings = [] { SettingsWindowController::show(SettingsSection::storage); };
        services.relaunch = [] { return relaunchApp(); };
        return new HomeWindow(std::move(services));
    });
    shell.auxiliaryWindows().setMaker(AuxiliaryWindows::help, []() -> QWidget* {
        return new HelpWindow(
            SettingsStore::shared().intValue(QStringLiteral("NSTableViewDefaultSizeMode"), 2));
    });
    shell.auxiliaryWindows().setMaker(AuxiliaryWindows::welcome, [app]() -> QWidget* {
        WelcomeWindow::Services services;
        services.onDone = [app] { app->auxiliaryWindows().close(AuxiliaryWindows::welcome); };
        services.openSampleProject = [app] { app->delegate().openSampleProject(); };
        services.relaunch = [] { return relaunchApp(); };
        return new WelcomeWindow(std::move(services));
    });
}

void plugInUpdates(SingleInstance* instance) {
    SelfUpdate& installer = SelfUpdate::shared();
    installer.setHost(selfUpdateHost(installer, ServiceContext::standard().siteName));
    appRelauncher().instance = instance;
    installer.setQuitting(updateQuitting({}, appRelauncher()));
}

} // namespace nembor
