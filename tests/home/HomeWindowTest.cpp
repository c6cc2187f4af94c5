// The home window driven with real clicks and keys: the capture controls against the recording
// controller, the "Recording" alert, the library's cards and their actions, a real capture of the
// X display started from the window and stopped from the control bar, and the pictures.
#include "home/FolderBar.h"
#include "home/HomeWindow.h"
#include "home/LibraryFixture.h"
#include "home/ProjectGrid.h"
#include "model/Preferences.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/Theme.h"
#include "recording-ui/SessionWindows.h"
#include "recording/RecordingController.h"
#include "support/MarkupNames.h"
#include "support/WindowTesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QKeySequence>
#include <QJsonObject>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// Everything the shared objects of the application would write goes under one temporary folder:
// the projects folder, the settings, the data folder with its Trash.
QString processRoot() {
    static QTemporaryDir root;
    static const bool ready = [] {
        qputenv("KAVREL_NEMBOR_PROJECTS", QDir(root.path()).filePath(u"Projects"_qs).toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(root.path()).filePath(u"config"_qs).toUtf8());
        qputenv("XDG_DATA_HOME", QDir(root.path()).filePath(u"data"_qs).toUtf8());
        qputenv("XDG_CACHE_HOME", QDir(root.path()).filePath(u"cache"_qs).toUtf8());
        return true;
    }();
    (void)ready;
    return root.path();
}
const QString initialRoot = processRoot();

ScreenDisplay display(std::uint32_t id, QRect frame) {
    ScreenDisplay d;
    d.id = id;
    d.frame = frame;
    return d;
}

struct Home {
    explicit Home(bool realCapture = false)
        : defaults(QDir(processRoot()).filePath(u"config/home-%1.ini"_qs.arg(++made))), preferences(defaults),
          storage(defaults) {
        QDir(storage.projectsFolder()).removeRecursively();
        QDir().mkpath(storage.projectsFolder());
        QDir(QDir(processRoot()).filePath(u"data/Trash"_qs)).removeRecursively();
        QFile::remove(QDir(processRoot()).filePath(u"data/Trash"_qs));
        preferences.setCountdown(0);
        preferences.setPlaySounds(false);
        RecordingController::Services controllerServices;
        controllerServices.preferences = &preferences;
        controllerServices.storage = &storage;
        controllerServices.library = &library;
        controllerServices.watchesSession = false;
        controllerServices.beep = [] {};
        if (!realCapture)
            controllerServices.screenCaptureAccess = [this]() -> std::expected<void, QString> {
                if (controllerAccess) return {};
                return std::unexpected(u"The X display cannot be reached."_qs);
            };
        controller = std::make_unique<RecordingController>(defaults, controllerServices);
        if (realCapture) controller->setViews(sessionWindows(defaults));
        library.setAlert([this](const QString& message) { alerts << message; });

        services.recording = controller.get();
        services.library = &library;
        services.storage = &storage;
        services.defaults = &defaults;
        if (!realCapture) {
            services.screenAccess = [this] { return access; };
            services.loadDisplays = [this] { return displays; };
            services.windowSources = WindowPickerSources{
                [] {
                    ScreenWindow w;
                    w.id = 77;
                    w.title = u"Notes"_qs;
                    WindowChoice choice{w, u"Editor"_qs, u"Notes"_qs, {}};
                    return std::expected<std::vector<WindowChoice>, CaptureError>(std::vector{choice});
                },
                [](const WindowChoice&) {
                    return std::expected<QImage, CaptureError>(QImage(64, 40, QImage::Format_RGB32));
                }};
        }
        services.openPackage = [this](const QString& package) { opened << package; };
        services.showInFolder = [this](const QString& package) { revealed << package; };
        services.openFolder = [this](const QString& folder) { folders << folder; };
        services.showStorageSettings = [this] { ++storageSettings; };
        services.relaunch = [this] {
            ++relaunches;
            return true;
        };
    }

    HomeWindow& window() {
        if (!home) home = std::make_unique<HomeWindow>(services);
        return *home;
    }

    bool listed(std::size_t count) {
        library.reload(storage.projectsFolder());
        return test::waitUntil([&] { return !library.loading() && window().grid()->items().size() == count; },
                               10000);
    }

    QString projects() const { return storage.projectsFolder(); }

    static inline int made = 0;
    SettingsStore defaults;
    Preferences preferences;
    StorageLocations storage;
    ProjectLibrary library;
    std::unique_ptr<RecordingController> controller;
    HomeWindow::Services services;
    std::unique_ptr<HomeWindow> home;
    ScreenAccess access{true, false, {}};
    bool controllerAccess = true;
    std::vector<DisplayChoice> displays{{display(1, QRect(0, 0, 1920, 1080)), u"Built-in Display"_qs}};
    QStringList opened, revealed, folders, alerts;
    int storageSettings = 0;
    int relaunches = 0;
};

// A right-click: the press and release, then the context menu event the window system sends.
void rightClick(QListView* view, QPoint at) {
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &menuEvent);
}

QDateTime at(int day) {
    return QDateTime(QDate(2031, 5, day), QTime(10, 0), Qt::UTC);
}

std::vector<QWidget*> visibleCheckBoxes(QWidget* root) {
    std::vector<QWidget*> boxes;
    for (QCheckBox* box : root->findChildren<QCheckBox*>())
        if (box->isVisibleTo(root)) boxes.push_back(box);
    return boxes;
}

QStringList names(const std::vector<QWidget*>& widgets) {
    QStringList list;
    for (QWidget* w : widgets)
        list << test::accessibleName(w);
    return list;
}

TEST(HomeWindowTest, ModePickerAndSwitchesWriteTheControllersFields) {
    Home h;
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    EXPECT_EQ(w.windowTitle(), u"Nembor"_qs);

    test::clickNamed(&w, u"Create Guide"_qs);
    EXPECT_EQ(h.controller->mode(), CaptureMode::guide);
    EXPECT_EQ(names(visibleCheckBoxes(&w)), QStringList{u"Add a step on every click"_qs});
    EXPECT_NE(test::findByName(&w, u"Capture Display"_qs), nullptr);
    EXPECT_NE(test::findByName(&w, u"Capture Window"_qs), nullptr);
    EXPECT_EQ(w.findChild<QLabel*>(u"modeHelp"_qs)->text(), help(CaptureMode::guide, true));
    test::clickNamed(&w, u"Add a step on every click"_qs);
    EXPECT_FALSE(h.controller->guideStepsOnClick());
    EXPECT_EQ(w.findChild<QLabel*>(u"modeHelp"_qs)->text(), help(CaptureMode::guide, false));
    EXPECT_NE(test::findByName(&w, u"Add Step: Ctrl+Alt+Super+S"_qs), nullptr);

    test::clickNamed(&w, u"Video + Guide"_qs);
    EXPECT_EQ(names(visibleCheckBoxes(&w)), (QStringList{u"Camera"_qs, u"Computer audio"_qs, u"Microphone"_qs,
                                                         u"Add a step on every click"_qs}));
    test::clickNamed(&w, u"Camera"_qs);
    test::clickNamed(&w, u"Microphone"_qs);
    EXPECT_TRUE(h.controller->guideCamera());
    EXPECT_TRUE(h.controller->guideMicrophone());
    EXPECT_FALSE(h.controller->camera());
    EXPECT_FALSE(h.controller->microphone());

    test::clickNamed(&w, u"Record Video"_qs);
    EXPECT_EQ(names(visibleCheckBoxes(&w)),
              (QStringList{u"Camera"_qs, u"Computer audio"_qs, u"Microphone"_qs}));
    auto* camera = qobject_cast<QCheckBox*>(test::findByName(&w, u"Camera"_qs));
    EXPECT_FALSE(camera->isChecked());
    // The test display has no camera: the box says so beside it.
    auto* noCamera = w.findChild<QLabel*>(u"noCamera"_qs);
    ASSERT_TRUE(noCamera);
    EXPECT_TRUE(noCamera->isVisibleTo(&w));
    EXPECT_EQ(noCamera->text(), u"No camera found"_qs);
    test::clickNamed(&w, u"Computer audio"_qs);
    EXPECT_TRUE(h.controller->systemAudio());
    EXPECT_FALSE(h.controller->guideSystemAudio());

    // A change made elsewhere (settings synchronisation) shows at once.
    h.controller->setCamera(true);
    EXPECT_TRUE(camera->isChecked());
}

TEST(HomeWindowTest, MissingAccessLeadsToTheRecordingAlert) {
    Home h;
    h.access = {false, false, u"The X display cannot be reached."_qs};
    h.controllerAccess = false;
    h.defaults.setBool(u"screenRecordingRequested"_qs, true);
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    auto* permission = w.findChild<QLabel*>(u"permissionText"_qs);
    EXPECT_TRUE(permission->isVisible());
    EXPECT_EQ(permission->text(), u"Screen recording is off: The X display cannot be reached."_qs);

    test::clickNamed(&w, u"Record Display"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return w.alert() != nullptr; }));
    QMessageBox* alert = w.alert();
    EXPECT_EQ(alert->windowTitle(), u"Recording"_qs);
    EXPECT_EQ(alert->text(), u"The X display cannot be reached."_qs);
    QStringList buttons;
    for (QAbstractButton* button : alert->buttons())
        buttons << button->text();
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{u"OK"_qs, u"Relaunch"_qs}));
    ASSERT_TRUE(test::waitUntil([&] { return alert->isVisible(); }));
    test::clickNamed(alert, u"Relaunch"_qs);
    EXPECT_EQ(h.relaunches, 1);
    EXPECT_TRUE(test::waitUntil([&] { return !h.controller->errorMessage().has_value(); }));
    EXPECT_EQ(w.alert(), nullptr);

    // The window button asks the same way.
    test::clickNamed(&w, u"Record Window"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return w.alert() != nullptr && w.alert()->isVisible(); }));
    EXPECT_EQ(w.windowPickerSheet(), nullptr);
    QTest::keyClick(w.alert(), Qt::Key_Escape);
    EXPECT_TRUE(test::waitUntil([&] { return !h.controller->errorMessage().has_value(); }));
}

TEST(HomeWindowTest, TwoDisplaysMakeAMenuAndTheWindowPickerCanBeCancelled) {
    Home h;
    h.displays = {{display(1, QRect(0, 0, 1920, 1080)), u"Left"_qs},
                  {display(2, QRect(1920, 0, 1280, 800)), u"Right"_qs}};
    h.controllerAccess = false; // a start reaches the controller, which then reports the access
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    ASSERT_TRUE(test::waitUntil([&] { return w.displays().size() == 2; }));
    auto* button = qobject_cast<QPushButton*>(test::findByName(&w, u"Record Display"_qs));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    QStringList items;
    for (QAction* action : button->menu()->actions())
        items << action->text();
    EXPECT_EQ(items, (QStringList{u"Left"_qs, u"Right"_qs}));
    button->menu()->actions().back()->trigger();
    ASSERT_TRUE(test::waitUntil([&] { return w.alert() != nullptr; }));
    QStringList buttons;
    for (QAbstractButton* b : w.alert()->buttons())
        buttons << b->text();
    EXPECT_EQ(buttons, QStringList{u"OK"_qs}); // the window itself has access
    w.alert()->reject();
    ASSERT_TRUE(test::waitUntil([&] { return w.alert() == nullptr; }));

    test::clickNamed(&w, u"Record Window"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return w.windowPickerSheet() && w.windowPickerSheet()->isVisible(); }));
    test::clickNamed(w.windowPickerSheet(), u"Cancel"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return w.windowPickerSheet() == nullptr; }));
    EXPECT_FALSE(h.controller->errorMessage().has_value());
}

TEST(HomeWindowTest, CardsOpenRevealAndTrash) {
    Home h;
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    EXPECT_NE(test::findByName(&w, u"No Projects Yet"_qs), nullptr);

    const QString demo =
        test::writeProjectPackage(h.projects(), u"Demo"_qs, at(3), 124.6, u"Built-in Display"_qs);
    test::writeThumbnail(demo, QColor(40, 90, 160));
    const QString both =
        test::writeProjectPackage(h.projects(), u"Both"_qs, at(2), 30, u"Editor - Notes"_qs, true);
    const QString guide = test::writeGuidePackage(h.projects(), u"Onboarding"_qs, at(1), 3);
    ASSERT_TRUE(h.listed(3));
    EXPECT_EQ(test::findByName(&w, u"No Projects Yet"_qs), nullptr);
    QListView* view = w.grid()->view();
    ASSERT_TRUE(test::waitUntil([&] { return view->indexAt(w.grid()->cardRect(2).center()).row() == 2; }))
        << w.grid()->cardRect(2).x() << "," << w.grid()->cardRect(2).y() << " "
        << w.grid()->cardRect(2).width();
    EXPECT_EQ(view->model()->index(0, 0).data(Qt::AccessibleTextRole).toString(),
              u"Demo, Built-in Display, 2:05"_qs);
    EXPECT_EQ(view->model()->index(1, 0).data(Qt::AccessibleTextRole).toString(),
              u"Both, Video and guide, Editor - Notes, 0:30"_qs);
    EXPECT_EQ(view->model()->index(2, 0).data(Qt::AccessibleTextRole).toString(),
              u"Onboarding, Guide, 3 steps"_qs);
    // The thumbnail is decoded off the main thread and then painted.
    const QString thumbnail = QDir(demo).filePath(u"thumbnail.jpg"_qs);
    EXPECT_TRUE(test::waitUntil([&] {
        const auto image = w.grid()->thumbnails().thumbnail(thumbnail);
        return image && !image->isNull();
    }));

    // One click opens (a double-click opens once), as does Return; a right click does not; the
    // context menu reveals and trashes.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, w.grid()->cardRect(2).center());
    EXPECT_EQ(h.opened, QStringList{guide});
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, w.grid()->cardRect(0).center());
    EXPECT_EQ(h.opened, QStringList{guide});
    h.opened.clear();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, w.grid()->cardRect(0).center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, w.grid()->cardRect(0).center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, w.grid()->cardRect(0).center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, w.grid()->cardRect(0).center());
    EXPECT_EQ(h.opened, QStringList{demo});
    h.opened.clear();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(h.opened, QStringList{both});

    const auto chooseFromMenu = [&](int row, const QString& item) {
        rightClick(view, w.grid()->cardRect(row).center());
        ASSERT_TRUE(test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QAction* action = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == item) action = a;
        ASSERT_NE(action, nullptr) << item.toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    };
    chooseFromMenu(0, u"Show in Folder"_qs);
    EXPECT_EQ(h.revealed, QStringList{demo});

    // A Trash that cannot be made: the alert tells, nothing moves.
    QDir().mkpath(QDir(processRoot()).filePath(u"data"_qs));
    test::writeBytes(QDir(processRoot()).filePath(u"data/Trash"_qs), "not a folder");
    chooseFromMenu(0, u"Move to Trash"_qs);
    ASSERT_EQ(h.alerts.size(), 1);
    EXPECT_EQ(h.alerts.front(), u"\"Demo.kavrelnembor\" could not be moved to the Trash."_qs);
    EXPECT_TRUE(QFileInfo::exists(demo));
    QFile::remove(QDir(processRoot()).filePath(u"data/Trash"_qs));

    chooseFromMenu(0, u"Move to Trash"_qs);
    EXPECT_TRUE(test::waitUntil([&] { return w.grid()->items().size() == 2 && !h.library.loading(); }));
    EXPECT_FALSE(QFileInfo::exists(demo));
    EXPECT_TRUE(QFileInfo::exists(QDir(processRoot()).filePath(u"data/Trash/files/Demo.kavrelnembor"_qs)));
}

TEST(HomeWindowTest, FolderBarFollowsTheStorageLocations) {
    Home h;
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    FolderBar* bar = w.folderBar();
    EXPECT_EQ(bar->state().folderText, u"Projects are kept in Nembor on this computer"_qs);
    EXPECT_NE(test::findByName(bar, u"Projects are kept in Nembor on this computer"_qs), nullptr);
    test::clickNamed(bar, u"Show in Folder"_qs);
    EXPECT_EQ(h.folders, QStringList{h.projects()});
    test::clickNamed(bar, u"Choose Folder…"_qs);
    EXPECT_EQ(h.storageSettings, 1);
}

// A package whose name and a guide whose title look like markup show as typed on their cards' tool
// tips, and a display's name shows its '&' in the menu instead of underlining a letter.
TEST(HomeWindowTest, NamesAndTitlesThatLookLikeMarkupShowAsTyped) {
    Home h;
    h.displays = {{display(1, QRect(0, 0, 1920, 1080)), u"B&O Display"_qs},
                  {display(2, QRect(1920, 0, 1280, 800)), u"Right"_qs}};
    const QString picture = QDir(processRoot()).filePath(u"secret.png"_qs);
    ASSERT_TRUE(test::makeRedPicture(picture));
    test::writeProjectPackage(h.projects(), test::markupName(), at(3), 12, u"Built-in Display"_qs);
    const QString guide = test::writeGuidePackage(h.projects(), u"Hostile"_qs, at(2), 1);
    ASSERT_TRUE(test::writeBytes(
        QDir(guide).filePath(u"guide.json"_qs),
        packageJsonBytes(QJsonObject{{u"title"_qs, test::markupTitle(picture)},
                                     {u"created"_qs, at(2).toString(Qt::ISODate)},
                                     {u"steps"_qs, QJsonArray{QJsonObject{{u"text"_qs, u"step"_qs}}}}})));
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    ASSERT_TRUE(h.listed(2));
    QListView* view = w.grid()->view();
    ASSERT_TRUE(test::waitUntil([&] { return view->indexAt(w.grid()->cardRect(1).center()).row() == 1; }));

    const QString titles[] = {test::markupName(), test::markupTitle(picture)};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(titles[row].toStdString());
        const test::Guessed tip =
            test::asQtGuesses(view->model()->index(row, 0).data(Qt::ToolTipRole).toString());
        EXPECT_EQ(tip.plain.toStdString(), titles[row].toStdString());
        EXPECT_TRUE(tip.asked.empty());
        // The tip the pointer brings up over the card.
        QToolTip::hideText();
        const QPoint at = w.grid()->cardRect(row).center();
        QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &hover);
        QLabel* shown = test::shownToolTip();
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(test::redPixels(shown), 0);
    }
    QToolTip::hideText();

    ASSERT_TRUE(test::waitUntil([&] { return w.displays().size() == 2; }));
    auto* button = qobject_cast<QPushButton*>(test::findByName(&w, u"Record Display"_qs));
    ASSERT_TRUE(button && button->menu());
    QAction* first = button->menu()->actions().front();
    EXPECT_EQ(first->iconText(), u"B&O Display"_qs);
    EXPECT_TRUE(QKeySequence::mnemonic(first->text()).isEmpty());
}

// What a person sees of a widget: the colour of most of its pixels (its background) and the
// contrast of the pixel that stands out most from it (its text's core).
struct Seen {
    QColor background;
    double textContrast = 1;
};

Seen seen(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(most)) most = it.key();
    Seen result{QColor(most)};
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        result.textContrast =
            std::max(result.textContrast, contrastRatio(QColor(it.key()), result.background));
    return result;
}

Seen seen(QWidget* widget) {
    return seen(widget->grab().toImage());
}

TEST(HomeWindowTest, FolderBarLinksReadInEveryAppearanceFromTheWindowsPicture) {
    // The appearance the window is made in (as at a launch), then the switches while it is shown.
    const std::vector<std::vector<bool>> cases = {
        {true}, {false}, {false, true}, {true, false}, {true, false, true}, {false, true, false}};
    for (const std::vector<bool>& appearances : cases) {
        test::setAppearance(appearances.front());
        Home h;
        HomeWindow& w = h.window();
        ASSERT_TRUE(test::showAndWait(&w));
        for (std::size_t i = 1; i < appearances.size(); ++i)
            test::setAppearance(appearances[i]);
        QApplication::processEvents();
        const QImage picture = w.grab().toImage();
        for (const QString& name : {u"Show in Folder"_qs, u"Choose Folder…"_qs}) {
            QWidget* link = test::findByName(&w, name);
            ASSERT_NE(link, nullptr) << name.toStdString();
            const Seen linkSeen = seen(picture.copy(QRect(link->mapTo(&w, QPoint(0, 0)), link->size())));
            EXPECT_GE(linkSeen.textContrast, 4.5)
                << name.toStdString() << " after " << appearances.size() << " appearances, last "
                << (appearances.back() ? "dark" : "light");
        }
    }
    test::setAppearance(false);
}

TEST(HomeWindowTest, TextAndTheChosenSegmentStandOutAfterTheAppearanceChanges) {
    // The window is made in one appearance and shown in the other, as at a launch whose
    // appearance setting is applied after the window exists.
    for (const bool dark : {true, false}) {
        test::setAppearance(!dark);
        Home h;
        HomeWindow& w = h.window();
        ASSERT_TRUE(test::showAndWait(&w));
        test::setAppearance(dark);
        QApplication::processEvents();
        std::vector<std::pair<QString, QWidget*>> texts = {
            {u"mode help"_qs, w.findChild<QLabel*>(u"modeHelp"_qs)},
            {u"Show in Folder"_qs, test::findByName(&w, u"Show in Folder"_qs)},
            {u"Choose Folder…"_qs, test::findByName(&w, u"Choose Folder…"_qs)},
            {u"Camera"_qs, test::findByName(&w, u"Camera"_qs)},
            {u"Record Display"_qs, test::findByName(&w, u"Record Display"_qs)},
        };
        for (const auto& [name, widget] : texts) {
            ASSERT_NE(widget, nullptr) << name.toStdString();
            EXPECT_GE(seen(widget).textContrast, 4.5) << name.toStdString() << (dark ? " dark" : " light");
        }
        auto* chosen = qobject_cast<QAbstractButton*>(test::findByName(&w, u"Record Video"_qs));
        auto* other = test::findByName(&w, u"Create Guide"_qs);
        ASSERT_TRUE(chosen && chosen->isChecked() && other);
        const Seen chosenSeen = seen(chosen);
        EXPECT_GE(contrastRatio(chosenSeen.background, seen(other).background), 2.0) << dark;
        EXPECT_GE(chosenSeen.textContrast, 4.5) << dark;
    }
    test::setAppearance(false);
}

TEST(HomeWindowTest, EveryFocusedControlHasAName) {
    Home h;
    test::writeProjectPackage(h.projects(), u"Demo"_qs, at(3), 12, u"Built-in Display"_qs);
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    ASSERT_TRUE(h.listed(1));
    EXPECT_EQ(test::unnamedInFocusChain(&w), QStringList());
}

// A real capture: three seconds of the X display, started from the window, stopped from the
// control bar; the new project shows as a card, and moving it to the Trash takes it away.
TEST(HomeWindowTest, RecordsTheDisplayAndListsTheNewProject) {
    Home h(true);
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    ASSERT_TRUE(w.permissionGranted());
    ASSERT_TRUE(test::waitUntil([&] { return !w.displays().empty(); }));
    test::clickNamed(&w, u"Record Video"_qs);
    test::clickNamed(&w, u"Record Display"_qs);
    ASSERT_TRUE(
        test::waitUntil([&] { return h.controller->phase().kind == RecordingPhase::Kind::recording; }, 15000))
        << h.controller->errorMessage().value_or(QString()).toStdString();
    // Our own windows step aside while recording; the controls are disabled meanwhile.
    EXPECT_FALSE(w.findChild<QPushButton*>(u"displayButton"_qs)->isEnabled());
    QTest::qWait(3000);
    QWidget* stop = test::findAnywhere(u"Stop"_qs);
    ASSERT_NE(stop, nullptr);
    test::click(stop);
    ASSERT_TRUE(
        test::waitUntil([&] { return h.controller->phase().kind == RecordingPhase::Kind::idle; }, 30000));
    ASSERT_TRUE(test::waitUntil([&] { return w.grid()->items().size() == 1; }, 15000))
        << h.controller->errorMessage().value_or(QString()).toStdString();
    EXPECT_TRUE(w.findChild<QPushButton*>(u"displayButton"_qs)->isEnabled());
    const LibraryItem item = w.grid()->items().front();
    ASSERT_TRUE(item.file.has_value());
    EXPECT_NEAR(item.file->project.duration, 3.0, 1.0);
    EXPECT_EQ(item.file->project.sourceName, w.displays().front().name);

    QListView* view = w.grid()->view();
    rightClick(view, w.grid()->cardRect(0).center());
    ASSERT_TRUE(test::waitUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().back()).center());
    EXPECT_TRUE(test::waitUntil([&] { return w.grid()->items().empty() && !h.library.loading(); }, 10000));
    EXPECT_FALSE(QFileInfo::exists(item.url));
    EXPECT_NE(test::findByName(&w, u"No Projects Yet"_qs), nullptr);
}

TEST(HomeWindowPictures, EmptyLibraryAndError) {
    Home h;
    h.defaults.setBool(u"screenRecordingRequested"_qs, true);
    HomeWindow& w = h.window();
    ASSERT_TRUE(test::showAndWait(&w));
    ASSERT_TRUE(h.listed(0));
    test::expectWindowPictures(&w, u"home-empty"_qs, QSize(960, 640));

    h.access = {false, false, u"The X display cannot be reached."_qs};
    h.controllerAccess = false;
    w.refreshOnActivation();
    test::clickNamed(&w, u"Record Display"_qs);
    ASSERT_TRUE(test::waitUntil([&] { return w.alert() && w.alert()->isVisible(); }));
    test::expectWindowPictures(w.alert(), u"home-error-alert"_qs, w.alert()->size());
}

TEST(HomeWindowPictures, LibraryOfProjectsAndAGuide) {
    Home h;
    const QColor colors[] = {QColor(40, 90, 160), QColor(160, 70, 40), QColor(40, 130, 90),
                             QColor(120, 60, 150)};
    const char* titles[] = {"Quarterly Review", "Setting Up the Printer", "Team Demo", "Release Notes"};
    for (int i = 0; i < 4; ++i) {
        const QString p =
            test::writeProjectPackage(h.projects(), QString::fromUtf8(titles[i]), at(20 - i), 35.0 + 47 * i,
                                      i == 1 ? u"Terminal - build"_qs : u"Built-in Display"_qs, i == 2);
        test::writeThumbnail(p, colors[i]);
    }
    test::writeGuidePackage(h.projects(), u"Onboarding Checklist"_qs, at(10), 3);
    HomeWindow& w = h.window();
    w.resize(960, 640);
    ASSERT_TRUE(test::showAndWait(&w));
    ASSERT_TRUE(h.listed(5));
    ASSERT_TRUE(test::waitUntil([&] {
        for (const LibraryItem& item : w.grid()->items()) {
            const auto image = w.grid()->thumbnails().thumbnail(QDir(item.url).filePath(u"thumbnail.jpg"_qs));
            if (!image) return false;
        }
        return true;
    }));
    test::expectWindowPictures(&w, u"home-library"_qs, QSize(960, 640));
}

} // namespace
} // namespace nembor
