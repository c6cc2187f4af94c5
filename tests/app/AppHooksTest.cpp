// What the application installs at start for the models: every hook of the editor, guide editor
// and recording models and of the update installer set, a video made from a guide opening its
// project window, every Restart button relaunching through the one relaunch that hands the
// single-instance name over, and "Suggest a Feature…" opening the ideas page of this installation.

#include "app/AppMenus.h"
#include "app/AppQuitting.h"
#include "app/AuxiliaryWindows.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/DesktopServices.h"
#include "editor/EditorModel.h"
#include "guide-editor/GuideEditorModel.h"
#include "guides/GuidePackage.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "platform/instance/SingleInstance.h"
#include "recording/RecordingController.h"
#include "services/InstallCount.h"
#include "services/SelfUpdate.h"
#include "settings-ui/SettingsWindowController.h"
#include "support/PrivateBus.h"
#include "support/TestPaths.h"
#include "support/WindowTesting.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/WebLinks.h"

#include <QDesktopServices>
#include <QMainWindow>
#include <QPushButton>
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
        appRelauncher() = {};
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
        {"guide: clipboard holds a picture", bool(guide.clipboardHasImage)},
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

TEST_F(AppHooksTest, EveryRestartButtonRelaunchesThroughTheOneRelaunch) {
    test::PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    SingleInstance running(SingleInstance::defaultServiceName(), bus.address());
    ASSERT_TRUE(running.becomePrimary());
    plugInUpdates(&running);
    QStringList started;
    bool nameFree = false;
    bool starts = false;
    int quits = 0;
    appRelauncher().start = [&](const QString& program) {
        SingleInstance next(SingleInstance::defaultServiceName(), bus.address());
        nameFree = next.becomePrimary() && next.isPrimary();
        started << program;
        return starts;
    };
    appRelauncher().quit = [&] { ++quits; };

    shell->auxiliaryWindows().show(AuxiliaryWindows::welcome);
    QWidget* welcome = shell->auxiliaryWindows().window(AuxiliaryWindows::welcome);
    ASSERT_TRUE(welcome);
    QPushButton* welcomeRestart = nullptr;
    for (QPushButton* button : welcome->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Restart Nembor")) welcomeRestart = button;
    ASSERT_TRUE(welcomeRestart);
    // The Restart buttons of the settings' Permissions and Recording pages run this hook.
    const std::function<void()> settingsRestart = SettingsWindowController::hooks().relaunchApp;
    ASSERT_TRUE(settingsRestart);

    // A run that cannot be started leaves this one running with its name; one that starts ends it.
    for (const bool startsNow : {false, true}) {
        starts = startsNow;
        for (const auto& restart : std::vector<std::function<void()>>{
                 settingsRestart, [welcomeRestart] { welcomeRestart->click(); }}) {
            started.clear();
            nameFree = false;
            if (!running.isPrimary()) {
                ASSERT_TRUE(running.becomePrimary());
            }
            restart();
            EXPECT_EQ(started, QStringList{QCoreApplication::applicationFilePath()});
            EXPECT_TRUE(nameFree) << "the new run could not have become the application";
            EXPECT_EQ(running.isPrimary(), !startsNow);
        }
    }
    EXPECT_EQ(quits, 2);
    welcome->close();

    // Without a start of its own, a program that is not there is not started and nothing ends.
    appRelauncher().start = {};
    if (!running.isPrimary()) {
        ASSERT_TRUE(running.becomePrimary());
    }
    QTemporaryDir dir;
    EXPECT_FALSE(relaunchInto(dir.filePath(QStringLiteral("no-such-program")), appRelauncher()));
    EXPECT_FALSE(relaunchInto(dir.path(), appRelauncher())); // a folder is no program either
    EXPECT_TRUE(running.isPrimary());
    EXPECT_EQ(quits, 2);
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
