#include "app/AboutView.h"
#include "app/AppMenus.h"
#include "app/AppShell.h"
#include "editor-ui/EditorWindowController.h"
#include "guide-editor-ui/GuideWindowController.h"
#include "guides/GuidePackage.h"
#include "home/LibraryFixture.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "support/MarkupNames.h"
#include "support/WindowTesting.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QJsonArray>
#include <QJsonObject>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// The name the installed program has, so that its short name is "Nembor".
void useApplicationName() {
    QCoreApplication::setApplicationName(QStringLiteral("kavrel-nembor"));
}

// A shell over launch services that do nothing, its actions in a registry of its own, and the user
// defaults in a temporary file.
class AppShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        useApplicationName();
        store_ = std::make_unique<SettingsStore>(folder_.filePath(QStringLiteral("defaults.conf")));
        SettingsStore::setShared(store_.get());
        shell_ = std::make_unique<AppShell>(quietServices(), registry_);
        shell_->setRecentDocumentsFile(folder_.filePath(QStringLiteral("data/recently-used.xbel")));
        shell_->auxiliaryWindows().setMaker(AuxiliaryWindows::welcome, [this] {
            ++welcomeMade_;
            return named(QStringLiteral("Welcome"));
        });
        shell_->auxiliaryWindows().setMaker(AuxiliaryWindows::help, [this] {
            ++helpMade_;
            return named(QStringLiteral("Help"));
        });
        shell_->documents().setMaker(DocumentKind::project, [this](const QString& package) {
            ++projectsMade_;
            auto* window = new QMainWindow;
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowTitle(package);
            return window;
        });
    }
    void TearDown() override {
        shell_.reset();
        SettingsStore::setShared(nullptr);
    }

    static LaunchServices quietServices() {
        LaunchServices s;
        s.projectsFolder = [] { return QString(); };
        return s;
    }
    static QWidget* named(const QString& title) {
        auto* window = new QWidget;
        window->setWindowTitle(title);
        new QVBoxLayout(window);
        return window;
    }

    QTemporaryDir folder_;
    std::unique_ptr<SettingsStore> store_;
    ActionRegistry registry_;
    std::unique_ptr<AppShell> shell_;
    int welcomeMade_ = 0;
    int helpMade_ = 0;
    int projectsMade_ = 0;
};

QStringList menuTitles(QMenuBar* bar) {
    QStringList titles;
    for (QAction* action : bar->actions())
        titles << action->text();
    return titles;
}

QStringList visibleItems(QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions())
        if (action->isVisible()) items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return items;
}

TEST_F(AppShellTest, TheHomeWindowIsAnEmptyMainWindowWithTheApplicationsMenus) {
    shell_->showHomeWindow();
    auto* home = qobject_cast<QMainWindow*>(shell_->homeWindow());
    ASSERT_TRUE(home);
    ASSERT_TRUE(test::showAndWait(home));
    EXPECT_EQ(home->windowTitle(), QStringLiteral("Nembor"));
    EXPECT_EQ(home->size(), QSize(960, 640));

    QMenuBar* bar = home->menuBar();
    ASSERT_EQ(menuTitles(bar), (QStringList{QStringLiteral("Nembor"), QStringLiteral("&File"),
                                            QStringLiteral("&Edit"), QStringLiteral("&Help")}));
    const QList<QAction*> menus = bar->actions();
    // Without an update checker or a review service their items stay out.
    EXPECT_EQ(visibleItems(menus[0]->menu()),
              (QStringList{QStringLiteral("About Nembor"), QStringLiteral("Check for Updates…"),
                           QStringLiteral("Suggest a Feature…"), QStringLiteral("-"),
                           QStringLiteral("Settings…"), QStringLiteral("-"), QStringLiteral("Quit Nembor")}));
    EXPECT_EQ(visibleItems(menus[1]->menu()),
              (QStringList{u"Open Project…"_qs, u"Open Recent"_qs, u"-"_qs, u"Close Window"_qs}));
    EXPECT_EQ(visibleItems(menus[3]->menu()),
              (QStringList{QStringLiteral("Nembor Help"), QStringLiteral("Welcome Guide"),
                           QStringLiteral("Privacy Policy"), QStringLiteral("-"),
                           QStringLiteral("Suggest a Feature…"), QStringLiteral("Contact Support")}));
    EXPECT_EQ(visibleItems(menus[2]->menu()).last(), QStringLiteral("Remove Pauses and Filler Words…"));

    const auto keys = [&](const QString& id) { return registry_.action(id)->shortcut().toString(); };
    EXPECT_EQ(keys(AppAction::settings), QStringLiteral("Ctrl+,"));
    EXPECT_EQ(keys(AppAction::quit), QStringLiteral("Ctrl+Q"));
    EXPECT_EQ(keys(AppAction::openProject), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(keys(AppAction::closeWindow), QStringLiteral("Ctrl+W"));
    EXPECT_EQ(keys(AppAction::help), QStringLiteral("F1"));

    // F1 in the home window opens the help window, which gets the menu bar too.
    QTest::keyClick(home, Qt::Key_F1);
    QWidget* help = shell_->auxiliaryWindows().window(AuxiliaryWindows::help);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->findChild<QMenuBar*>());

    // So do Ctrl+? as a layout gives it, with or without the Shift that makes the question mark.
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::ControlModifier | Qt::ShiftModifier, Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        help->close();
        ASSERT_TRUE(test::showAndWait(home));
        QTest::keyClick(home, Qt::Key_Question, modifiers);
        EXPECT_TRUE(help->isVisible()) << modifiers;
    }

    // Settings belongs to another window: without it the item does nothing. The cleanup panel needs
    // a project, so the item is disabled where there is none.
    int settings = 0;
    shell_->setSettingsCommand([&] { ++settings; });
    ASSERT_TRUE(test::showAndWait(home));
    QTest::keyClick(home, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settings, 1);
    registry_.refreshEnabled();
    EXPECT_FALSE(registry_.action(AppAction::removePauses)->isEnabled());
    EXPECT_FALSE(registry_.trigger(AppAction::removePauses));
    help->close();
    home->close();
}

TEST_F(AppShellTest, OpenRecentNamesThePackagesAsTheLibraryDoesAndOpensThem) {
    // A guide and the project made from it share their name; the guide was renamed in its window
    // since, and a package that cannot be read stands beside them.
    const QString name = u"Guide 17 Dec 2026, 01.34.15"_qs;
    const QDateTime created(QDate(2026, 12, 17), QTime(1, 34, 15), Qt::UTC);
    const QString project = test::writeProjectPackage(folder_.path(), name, created, 12, u"Display"_qs, true);
    const QString guide = test::writeGuidePackage(folder_.path(), name, created, 0);
    ASSERT_TRUE(test::writeBytes(guide + u"/guide.json"_qs,
                                 packageJsonBytes(QJsonObject{{u"title"_qs, u"Sharing & Setup"_qs},
                                                              {u"created"_qs, created.toString(Qt::ISODate)},
                                                              {u"steps"_qs, QJsonArray()}})));
    const QString unreadable = QDir(folder_.path()).filePath(u"Unreadable.kavrelnembor"_qs);
    ASSERT_TRUE(QDir().mkpath(unreadable));
    for (const QString& package : {project, guide, unreadable}) {
        shell_->noteRecentDocument(package);
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20); // a later note is later to the millisecond
    }

    shell_->showHomeWindow();
    auto* home = qobject_cast<QMainWindow*>(shell_->homeWindow());
    ASSERT_TRUE(test::showAndWait(home));
    QMenu* file = home->menuBar()->actions()[1]->menu();
    QAction* recent = registry_.action(AppAction::openRecent);
    ASSERT_TRUE(file->actions().contains(recent));
    ASSERT_EQ(recent->menu(), shell_->recentMenu());
    // The menu is read again each time it opens, and rebuilt when the reading is done.
    QSignalSpy read(shell_.get(), &AppShell::recentDocumentsRead);
    Q_EMIT shell_->recentMenu()->aboutToShow();
    ASSERT_TRUE(read.wait());
    EXPECT_EQ(visibleItems(shell_->recentMenu()),
              (QStringList{u"Sharing && Setup — Guide"_qs, name, u"-"_qs, u"Clear Menu"_qs}));
    shell_->recentMenu()->actions()[1]->trigger();
    EXPECT_EQ(projectsMade_, 1);
    ASSERT_TRUE(shell_->documents().window(project));

    shell_->recentMenu()->actions().last()->trigger();
    EXPECT_EQ(visibleItems(shell_->recentMenu()), (QStringList{u"-"_qs, u"Clear Menu"_qs}));
    ASSERT_TRUE(read.wait());
    Q_EMIT shell_->recentMenu()->aboutToShow();
    ASSERT_TRUE(read.wait());
    EXPECT_EQ(visibleItems(shell_->recentMenu()), (QStringList{u"-"_qs, u"Clear Menu"_qs}));
    EXPECT_FALSE(shell_->recentMenu()->actions().last()->isEnabled());
    home->close();
}

TEST_F(AppShellTest, OpenRecentShowsAMarkupLikeNameAndItsPathAsTyped) {
    const QString name = test::markupName() + u" & Co"_qs;
    const QDateTime created(QDate(2026, 12, 17), QTime(1, 34, 15), Qt::UTC);
    const QString project = test::writeProjectPackage(folder_.path(), name, created, 12, u"Display"_qs, true);
    shell_->noteRecentDocument(project);
    QThreadPool::globalInstance()->waitForDone();
    QSignalSpy read(shell_.get(), &AppShell::recentDocumentsRead);
    Q_EMIT shell_->recentMenu()->aboutToShow();
    ASSERT_TRUE(read.wait());
    QAction* item = shell_->recentMenu()->actions().value(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), test::markupName() + u" && Co"_qs);
    const test::Guessed tip = test::asQtGuesses(item->toolTip());
    EXPECT_EQ(tip.plain, project);
    EXPECT_TRUE(tip.asked.empty());
}

TEST_F(AppShellTest, OnlyAPackageThatOpenedIsNoted) {
    StorageLocations::Environment places;
    for (QString* place : {&places.documentsFolder, &places.applicationSupportFolder, &places.cachesFolder,
                           &places.moviesFolder})
        *place = folder_.path();
    places.realHomeFolder = folder_.path();
    StorageLocations storage(*store_, places);
    ProjectLibrary library;
    GuideWindowController::setModelServices([&] {
        GuideEditorModel::Services services;
        services.defaults = store_.get();
        services.storage = &storage;
        services.library = &library;
        return services;
    });
    shell_->noteOpenedDocuments();

    const QDateTime created(QDate(2026, 12, 17), QTime(1, 34, 15), Qt::UTC);
    const QString opens = QDir(folder_.path()).filePath(u"Opens.kavrelguide"_qs);
    Guide guide;
    guide.id = QUuid::createUuid();
    guide.title = u"Opens"_qs;
    guide.created = created;
    ASSERT_TRUE(QDir().mkpath(opens) && saveGuide(guide, opens).has_value());
    const QString broken = QDir(folder_.path()).filePath(u"Broken.kavrelguide"_qs);
    ASSERT_TRUE(test::writeBytes(broken + u"/guide.json"_qs, "{ cut off"));

    QPointer<GuideWindow> opened = GuideWindowController::open(opens);
    QPointer<GuideWindow> failed = GuideWindowController::open(broken);
    ASSERT_TRUE(opened && failed);
    EXPECT_TRUE(test::waitUntil([&] {
        return opened->session().state() == GuideSession::State::ready &&
               failed->session().state() == GuideSession::State::failed;
    }));
    // The note is written by a worker; the menu then reads the list again.
    QThreadPool::globalInstance()->waitForDone();
    QSignalSpy read(shell_.get(), &AppShell::recentDocumentsRead);
    Q_EMIT shell_->recentMenu()->aboutToShow();
    ASSERT_TRUE(read.wait());
    EXPECT_EQ(visibleItems(shell_->recentMenu()),
              (QStringList{u"Opens — Guide"_qs, u"-"_qs, u"Clear Menu"_qs}));

    opened->close();
    failed->close();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    // A shell that is gone notes nothing more: a window opened after it opens as before.
    shell_.reset();
    QPointer<GuideWindow> later = GuideWindowController::open(opens);
    ASSERT_TRUE(later);
    EXPECT_TRUE(test::waitUntil([&] { return later->session().state() == GuideSession::State::ready; }));
    later->close();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    GuideWindowController::setModelServices({});
}

TEST(AppShellSample, TheSampleShowsItsProgressAtOnceAndOnceOnly) {
    ActionRegistry registry;
    LaunchServices services;
    int made = 0;
    std::function<void(double)> progress;
    std::function<void(std::expected<QString, QString>)> finish;
    services.createSample = [&](std::function<void(double)> p,
                                std::function<void(std::expected<QString, QString>)> d) {
        ++made;
        progress = std::move(p);
        finish = std::move(d);
    };
    services.reloadLibrary = [] {};
    QStringList opened;
    services.openProject = [&](const QString& package) { opened << package; };
    AppShell shell(services, registry);

    shell.delegate().openSampleProject();
    auto* window = qobject_cast<QProgressDialog*>(shell.sampleProgressWindow());
    ASSERT_TRUE(window);
    EXPECT_TRUE(test::waitUntil([&] { return window->isVisible(); }));
    EXPECT_EQ(window->value(), 0);
    // The window fits what it shows: its title whole between the title bar's buttons on both sides
    // (about 96 px each), the text and the bar at their full height, inside the window.
    QFont titleFont = window->font();
    titleFont.setBold(true);
    EXPECT_GE(window->width(), QFontMetrics(titleFont).horizontalAdvance(u"Sample Project"_qs) + 2 * 96);
    for (QWidget* part : {static_cast<QWidget*>(window->findChild<QLabel*>()),
                          static_cast<QWidget*>(window->findChild<QProgressBar*>())}) {
        ASSERT_TRUE(part);
        EXPECT_TRUE(window->rect().contains(part->geometry())) << part->metaObject()->className();
        EXPECT_GE(part->height(), part->sizeHint().height()) << part->metaObject()->className();
    }
    progress(0.5);
    EXPECT_EQ(window->value(), 50);
    shell.delegate().openSampleProject(); // a second click while it is made
    EXPECT_EQ(made, 1);
    finish(u"/p/Sample Project.kavrelnembor"_qs);
    EXPECT_EQ(shell.sampleProgressWindow(), nullptr);
    EXPECT_EQ(opened, QStringList{u"/p/Sample Project.kavrelnembor"_qs});
}

TEST_F(AppShellTest, APackageOpenTwiceKeepsOneWindowWithTheMenuBar) {
    QTemporaryDir packages;
    const QString package = packages.filePath(QStringLiteral("Demo.kavrelnembor"));
    ASSERT_TRUE(QDir().mkdir(package));

    shell_->delegate().openDocuments({package});
    shell_->delegate().openDocuments({packages.path() + QStringLiteral("/./Demo.kavrelnembor/")});
    EXPECT_EQ(projectsMade_, 1);
    QWidget* window = shell_->documents().window(package);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(qobject_cast<QMainWindow*>(window)->menuBar()->actions().size() == 4);
    EXPECT_EQ(shell_->documents().count(), 1);

    // A closed window leaves the registry; the next open makes a new one.
    window->close();
    ASSERT_TRUE(test::waitUntil([&] { return shell_->documents().count() == 0; }));
    shell_->delegate().openDocuments({package});
    EXPECT_EQ(projectsMade_, 2);
    shell_->documents().window(package)->close();
}

TEST_F(AppShellTest, EachAuxiliaryWindowIsMadeOnceAndComesBackAsItWasLeft) {
    EXPECT_TRUE(registry_.trigger(AppAction::welcomeGuide));
    QWidget* welcome = shell_->auxiliaryWindows().window(AuxiliaryWindows::welcome);
    ASSERT_TRUE(welcome);
    welcome->setProperty("page", 3);
    EXPECT_TRUE(registry_.trigger(AppAction::welcomeGuide));
    shell_->auxiliaryWindows().close(AuxiliaryWindows::welcome);
    EXPECT_FALSE(welcome->isVisible());
    EXPECT_TRUE(registry_.trigger(AppAction::welcomeGuide));
    EXPECT_EQ(shell_->auxiliaryWindows().window(AuxiliaryWindows::welcome), welcome);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(welcome->property("page").toInt(), 3);
    EXPECT_EQ(welcomeMade_, 1);

    // A key without a maker shows nothing.
    shell_->auxiliaryWindows().show(AuxiliaryWindows::review);
    EXPECT_EQ(shell_->auxiliaryWindows().window(AuxiliaryWindows::review), nullptr);
    welcome->close();
}

TEST_F(AppShellTest, TheHelpWindowStartsAt900By640AndKeepsItsSizeAcrossLaunches) {
    shell_->auxiliaryWindows().show(AuxiliaryWindows::help);
    QWidget* help = shell_->auxiliaryWindows().window(AuxiliaryWindows::help);
    ASSERT_TRUE(test::showAndWait(help));
    EXPECT_EQ(help->size(), QSize(900, 640));
    help->resize(700, 500);
    help->close();

    // The next run makes the window again, at the size it was left.
    AuxiliaryWindows nextRun;
    nextRun.setMaker(AuxiliaryWindows::help, [] { return named(QStringLiteral("Help")); });
    nextRun.show(AuxiliaryWindows::help);
    QWidget* again = nextRun.window(AuxiliaryWindows::help);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->size(), QSize(700, 500));
    again->close();
    delete again;
}

TEST(AboutView, VersionTextFallsBackToOneOForAMissingVersionAndBuild) {
    struct Case {
        const char* version;
        const char* build;
        const char* text;
    };
    for (const Case& c : {Case{"2.3", "41", "2.3 (41)"}, Case{"", "", "1.0 (1)"},
                          Case{"0.1.0", "", "0.1.0 (1)"}, Case{"", "7", "1.0 (7)"}})
        EXPECT_EQ(AboutView::versionText(QString::fromUtf8(c.version), QString::fromUtf8(c.build)),
                  QString::fromUtf8(c.text));
}

TEST_F(AppShellTest, TheAboutWindowShowsTheVersionLinksAndButtons) {
    setInterfaceLanguage(QStringLiteral("de"));
    EXPECT_TRUE(registry_.trigger(AppAction::about));
    EXPECT_TRUE(registry_.trigger(AppAction::about));
    QWidget* about = shell_->auxiliaryWindows().window(AuxiliaryWindows::about);
    ASSERT_TRUE(about);
    ASSERT_TRUE(test::showAndWait(about));
    EXPECT_EQ(about->windowTitle(), QStringLiteral("About Nembor"));
    EXPECT_EQ(about->width(), 420);

    // Only the version line can be selected.
    for (QLabel* label : about->findChildren<QLabel*>()) {
        SCOPED_TRACE(label->objectName().toStdString());
        const bool selectable = label->textInteractionFlags() & Qt::TextSelectableByMouse;
        EXPECT_EQ(selectable, label->objectName() == QLatin1String("version"));
    }
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("version"))->text(),
              QStringLiteral("Version ") + AboutView::versionText());
    EXPECT_EQ(about->findChild<QLabel*>(QStringLiteral("copyright"))->text(), AboutView::copyrightText());

    // The support page in the interface language; the privacy policy never has a language folder.
    const auto href = [&](const QString& name) {
        return qobject_cast<QLabel*>(test::findByName(about, name))->text();
    };
    EXPECT_TRUE(href(QStringLiteral("Support")).contains(supportPageURL(QStringLiteral("de")).toString()));
    EXPECT_TRUE(supportPageURL(QStringLiteral("de")).toString().contains(QStringLiteral("/de/")));
    EXPECT_TRUE(href(QStringLiteral("Privacy Policy")).contains(privacyPageURL().toString()));

    int settings = 0;
    shell_->setSettingsCommand([&] { ++settings; });
    test::clickNamed(about, QStringLiteral("Settings…"));
    EXPECT_EQ(settings, 1);
    test::clickNamed(about, QStringLiteral("Welcome Guide"));
    EXPECT_EQ(welcomeMade_, 1);
    EXPECT_TRUE(test::unnamedInFocusChain(about).isEmpty())
        << test::unnamedInFocusChain(about).join(u',').toStdString();
    shell_->auxiliaryWindows().close(AuxiliaryWindows::welcome);
    about->close();
    setInterfaceLanguage(QStringLiteral("en"));
}

TEST(AboutViewPictures, LightAndDark) {
    useApplicationName();
    AboutView view({});
    view.adjustSize();
    test::expectWindowPictures(&view, QStringLiteral("about"), view.size());
}

} // namespace
} // namespace nembor
