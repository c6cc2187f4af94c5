// What the application installs at start for the models: every hook of the editor, guide editor
// and recording models and of the update installer set, a video made from a guide opening its
// project window, and "Suggest a Feature…" opening the ideas page of this installation.

#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/DesktopServices.h"
#include "editor/EditorModel.h"
#include "guide-editor/GuideEditorModel.h"
#include "guides/GuidePackage.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "recording/RecordingController.h"
#include "services/InstallCount.h"
#include "services/SelfUpdate.h"
#include "support/TestPaths.h"
#include "support/WindowTesting.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/WebLinks.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace nembor {
namespace {

LaunchServices quietServices() {
    LaunchServices s;
    s.projectsFolder = [] { return QString(); };
    return s;
}

// A shell plugged in as the application plugs in its own, over defaults in a temporary folder.
// The shared models' hooks that lead into the shell are taken out again at the end.
class AppHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        store = std::make_unique<SettingsStore>(folder.filePath(QStringLiteral("defaults.conf")));
        SettingsStore::setShared(store.get());
        installDesktopServices();
        shell = std::make_unique<AppShell>(quietServices(), registry);
        plugInWindows(*shell);
        plugInUpdates(nullptr);
    }
    void TearDown() override {
        QThreadPool::globalInstance()->waitForDone();
        RecordingController::shared().setOpeners({}, {});
        GuideEditorModel::setSharedDesktop({});
        SelfUpdate::shared().setHost({});
        SelfUpdate::shared().setQuitting({});
        shell.reset();
        SettingsStore::setShared(nullptr);
    }

    QTemporaryDir folder;
    std::unique_ptr<SettingsStore> store;
    ActionRegistry registry;
    std::unique_ptr<AppShell> shell;
};

TEST_F(AppHooksTest, EveryHookOfTheModelsIsSetAtStart) {
    const GuideEditorModel::Desktop& guide = GuideEditorModel::installedDesktop();
    const RecordingController::Services& recording = RecordingController::shared().services();
    const SessionViews& session = RecordingController::shared().views();
    const SelfUpdate::Host& panel = SelfUpdate::shared().host();
    const SelfUpdate::Quitting& quitting = SelfUpdate::shared().quitting();
    const std::pair<const char*, bool> hooks[] = {
        {"editor: save panel", EditorModel::hasSharedSaveChooser()},
        {"editor: open panel", EditorModel::hasSharedFileChooser()},
        {"editor: clipboard", EditorModel::hasSharedClipboardWriter()},
        {"editor: beep", EditorModel::hasSharedBeep()},
        {"guide: open panel", bool(guide.chooseFiles)},
        {"guide: save panel", bool(guide.chooseSaveFile)},
        {"guide: clipboard picture", bool(guide.clipboardImage)},
        {"guide: beep", bool(guide.beep)},
        {"guide: open project", bool(guide.openProject)},
        {"recording: open project", bool(recording.openProject)},
        {"recording: open guide", bool(recording.openGuide)},
        {"recording: countdown", bool(session.showCountdown)},
        {"recording: control bar", bool(session.makeControlBar)},
        {"recording: tray item", bool(session.makeStatusItem)},
        {"update: show panel", bool(panel.showPanel)},
        {"update: raise panel", bool(panel.raisePanel)},
        {"update: close panel", bool(panel.closePanel)},
        {"update: manual download alert", bool(panel.fallbackAlert)},
        {"update: browser", bool(panel.openUrl)},
        {"update: prepare to quit", bool(quitting.prepareToQuit)},
        {"update: relaunch", bool(quitting.relaunch)},
    };
    QStringList missing;
    for (const auto& [name, set] : hooks)
        if (!set) missing << QString::fromUtf8(name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral(", ")).toStdString();
}

TEST_F(AppHooksTest, AVideoMadeFromAGuideOpensInAProjectWindow) {
    QStringList made;
    shell->documents().setMaker(DocumentKind::project, [&made](const QString& package) -> QWidget* {
        made << package;
        auto* window = new QMainWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        return window;
    });
    StorageLocations::Environment environment;
    environment.projectsOverride = folder.filePath(QStringLiteral("Projects"));
    environment.documentsFolder = folder.filePath(QStringLiteral("Documents"));
    environment.applicationSupportFolder = folder.filePath(QStringLiteral("Support"));
    environment.cachesFolder = folder.filePath(QStringLiteral("Caches"));
    environment.moviesFolder = folder.filePath(QStringLiteral("Movies"));
    environment.realHomeFolder = folder.path();
    StorageLocations storage(*store, environment);
    ProjectLibrary library;
    const QString package = makeGuidePackage(folder.filePath(QStringLiteral("Guides"))).value();
    GuideStep step;
    step.id = QUuid::createUuid();
    step.image = storeStepPicture(test::solidPicture(320, 200, QColor(200, 80, 40)), package).value();
    step.pixelWidth = 320;
    step.pixelHeight = 200;
    step.title = QStringLiteral("Open the menu");
    Guide guide;
    guide.id = QUuid::createUuid();
    guide.title = QStringLiteral("Sharing a file");
    guide.steps = {step};
    GuideEditorModel::Services services;
    services.defaults = store.get();
    services.storage = &storage;
    services.library = &library;
    GuideEditorModel model(package, guide, true, services);

    QString project;
    QObject::connect(&model, &GuideEditorModel::videoMade, [&project](const QString& p) { project = p; });
    model.makeVideo();
    ASSERT_TRUE(test::waitUntil([&] { return !project.isEmpty(); }, 60000)) << "no video made";
    EXPECT_FALSE(model.exportError());
    EXPECT_EQ(QFileInfo(project).fileName(), QStringLiteral("Sharing a file.kavrelnembor"));
    EXPECT_EQ(made, QStringList{project});
    QWidget* window = shell->documents().window(project);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close();
}

// Records the web addresses the desktop was asked to open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

TEST_F(AppHooksTest, SuggestAFeatureOpensTheIdeasPageOfThisInstallation) {
    LinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    EXPECT_TRUE(registry.trigger(AppAction::suggestFeature));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(catcher.opened,
              QList<QUrl>{ideasPageURL(InstallCount::shared().installationID(), interfaceLanguage())});
}

} // namespace
} // namespace nembor

#include "AppHooksTest.moc"
