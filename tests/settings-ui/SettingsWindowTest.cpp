// The Settings window driven with real input: pages, sections, the countdown kept across closing and
// written to the sync file, an own click sound chosen from a file, and the Permissions dot.

#include "settings-kit/RZText.h"
#include "settings-ui/SettingsFixture.h"

#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZShell.h"
#include "settings-kit/RZWindow.h"
#include "settings-kit/RZSwitch.h"
#include "settings-ui/GeneralSettings.h"
#include "settings-ui/RecordingSettings.h"
#include "settings-ui/ReviewView.h"
#include "settings-ui/SoundSettings.h"
#include "settings-ui/StorageSettings.h"
#include "platform/gui/Theme.h"
#include "settings/SettingsSyncFile.h"
#include "support/WindowTesting.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

using test::SettingsFixture;

// A short clicking sound as a 16-bit mono WAV file.
QString writeClickFile(const QString& path) {
    const int rate = 48000;
    const int count = rate / 5;
    QByteArray samples;
    QDataStream out(&samples, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    for (int i = 0; i < count; ++i)
        out << qint16(std::lround(12000 * std::sin(i * 0.3) * std::exp(-i / 2000.0)));
    QByteArray file;
    QDataStream header(&file, QIODevice::WriteOnly);
    header.setByteOrder(QDataStream::LittleEndian);
    header.writeRawData("RIFF", 4);
    header << quint32(36 + samples.size());
    header.writeRawData("WAVEfmt ", 8);
    header << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate * 2) << quint16(2)
           << quint16(16);
    header.writeRawData("data", 4);
    header << quint32(samples.size());
    QFile wav(path);
    EXPECT_TRUE(wav.open(QIODevice::WriteOnly));
    wav.write(file + samples);
    return path;
}

TEST(SettingsWindow, CountdownIsKeptAcrossClosingAndWrittenToTheSyncFile) {
    SettingsFixture f;
    f.engine.setWriteDelay(std::chrono::milliseconds(0));
    f.syncSwitch.setOn(true);
    ASSERT_TRUE(test::waitUntil([&] { return f.syncSwitch.isOn(); }));

    f.controller->open(SettingsSection::recording);
    ASSERT_TRUE(test::showAndWait(f.controller->window()));
    auto countdownMenu = [&f] {
        return qobject_cast<RecordingSettings*>(f.controller->shell()->page())->countdownMenu();
    };
    QComboBox* countdown = countdownMenu();
    EXPECT_EQ(countdown->currentText(), QStringLiteral("3 seconds"));
    countdown->setFocus();
    QTest::keyClick(countdown, Qt::Key_Down);
    EXPECT_EQ(f.preferences.countdown(), 5);
    EXPECT_EQ(f.store.intValue(QStringLiteral("countdown")), 5);

    test::clickNamed(f.controller->window(), QStringLiteral("Close"));
    ASSERT_TRUE(test::waitUntil([&] { return !f.controller->window()->isVisible(); }));
    f.controller->open(std::nullopt);
    ASSERT_TRUE(test::showAndWait(f.controller->window()));
    EXPECT_EQ(SettingsNavigation::shared().section(), SettingsSection::recording);
    EXPECT_EQ(countdownMenu()->currentText(), QStringLiteral("5 seconds"));

    const QString file = SettingsSyncFile::url(f.syncFolder.path(), QStringLiteral("nembor"));
    EXPECT_TRUE(test::waitUntil([&] {
        QFile json(file);
        if (!json.open(QIODevice::ReadOnly)) return false;
        const QJsonObject settings =
            QJsonDocument::fromJson(json.readAll()).object().value(u"settings"_qs).toObject();
        return settings.value(u"recording.countdown"_qs).toInt() == 5;
    }));
    f.controller->window()->close();
}

TEST(SettingsWindow, ShowSwitchesThePageOfTheOneWindow) {
    SettingsFixture f;
    f.controller->open(SettingsSection::general);
    RZWindow* window = f.controller->window();
    ASSERT_TRUE(test::showAndWait(window));
    EXPECT_TRUE(f.controller->permissions().isRunning());
    f.controller->open(SettingsSection::storage);
    EXPECT_EQ(f.controller->window(), window);
    EXPECT_TRUE(qobject_cast<StorageSettings*>(f.controller->shell()->page()));
    f.controller->open(std::nullopt);
    EXPECT_TRUE(qobject_cast<StorageSettings*>(f.controller->shell()->page()));
    EXPECT_TRUE(test::findByName(window, QStringLiteral("Show in Folder")));

    // The dot follows the screen check as the refresh reads it.
    EXPECT_FALSE(test::findByName(window, QStringLiteral("Screen & System Audio Recording is not allowed.")));
    f.probe.screenProblem = QStringLiteral("Screen recording needs an X11 session.");
    f.controller->permissions().refresh();
    EXPECT_TRUE(SettingsPermissions::screenRecordingDenied());
    test::clickNamed(window, QStringLiteral("Permissions"));
    EXPECT_EQ(SettingsNavigation::shared().section(), SettingsSection::permissions);
    EXPECT_TRUE(test::findByName(window, QStringLiteral("Screen & System Audio Recording: Off")));

    window->close();
    EXPECT_FALSE(f.controller->permissions().isRunning());
    SettingsNavigation::shared().setSection(SettingsSection::general);
}

TEST(SettingsWindow, RecordingPageBindsDisplaysCameraAndKeyboard) {
    SettingsFixture f;
    f.controller->open(SettingsSection::recording);
    QWidget* window = f.controller->window();
    ASSERT_TRUE(test::showAndWait(window));
    auto* page = qobject_cast<RecordingSettings*>(f.controller->shell()->page());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->displayMenus().size(), 2u);
    EXPECT_EQ(page->displayMenus()[0]->currentText(), QStringLiteral("60 fps"));
    EXPECT_EQ(page->displayMenus()[1]->count(), 10); // the standard rates up to its fastest mode
    page->displayMenus()[1]->setFocus();
    QTest::keyClick(page->displayMenus()[1], Qt::Key_End);
    EXPECT_EQ(f.preferences.displayFrameRates().at(QStringLiteral("display-2")), 144);

    EXPECT_FALSE(page->cameraRow()->isEnabled());
    test::click(page->cameraSwitchRow()->switchControl());
    EXPECT_TRUE(f.camera);
    EXPECT_TRUE(page->cameraRow()->isEnabled());
    // The test display has no camera: the row says so under "Automatic".
    ASSERT_TRUE(page->cameraRow()->subText());
    EXPECT_EQ(page->cameraRow()->subText()->text(), QStringLiteral("No camera found on this computer."));

    // Without input monitoring the first switch notes the request once, and the notice shows.
    f.probe.xinput2 = false;
    auto* recording = new RecordingSettings(f.controller->context(), [] { return false; });
    recording->resize(700, 900);
    recording->show();
    EXPECT_FALSE(recording->inputNotice()->isVisibleTo(recording));
    test::click(recording->typingRow()->switchControl());
    EXPECT_TRUE(f.preferences.recordTyping());
    EXPECT_TRUE(f.store.boolValue(QStringLiteral("inputMonitoringRequested"), false));
    EXPECT_TRUE(recording->inputNotice()->isVisibleTo(recording));
    test::click(recording->typingRow()->switchControl());
    EXPECT_FALSE(recording->inputNotice()->isVisibleTo(recording));
    delete recording;
    window->close();
    SettingsNavigation::shared().setSection(SettingsSection::general);
}

TEST(SettingsWindow, GeneralAndStoragePagesWriteTheirOwners) {
    SettingsFixture f;
    f.controller->open(SettingsSection::general);
    QWidget* window = f.controller->window();
    ASSERT_TRUE(test::showAndWait(window));
    test::clickNamed(window, QStringLiteral("Dark"));
    EXPECT_EQ(f.store.textValue(QStringLiteral("appearance")), QStringLiteral("dark"));
    test::clickNamed(window, QStringLiteral("Automatic"));
    EXPECT_EQ(f.preferences.appearance(), Preferences::Appearance::system);
    test::click(
        qobject_cast<GeneralSettings*>(f.controller->shell()->page())->playSoundsRow()->switchControl());
    EXPECT_FALSE(f.preferences.playSounds());

    f.controller->open(SettingsSection::storage);
    auto* page = qobject_cast<StorageSettings*>(f.controller->shell()->page());
    ASSERT_TRUE(page);
    const auto& projects = page->row(StorageLocations::Kind::projects);
    const auto& exports = page->row(StorageLocations::Kind::exports);
    EXPECT_EQ(projects.location->text(), f.storage.projectsFolderLabel());
    EXPECT_FALSE(projects.keep->isVisibleTo(window));
    EXPECT_TRUE(projects.show->isVisibleTo(window));
    EXPECT_EQ(exports.location->text(), QStringLiteral("Not chosen"));
    EXPECT_FALSE(exports.show->isVisibleTo(window));
    EXPECT_EQ(exports.choose->text(), QStringLiteral("Choose…"));
    f.storage.setFolder(f.dir.filePath(QStringLiteral("Videos")), StorageLocations::Kind::exports, true);
    EXPECT_TRUE(exports.show->isVisibleTo(window));
    EXPECT_EQ(exports.choose->text(), QStringLiteral("Change…"));
    EXPECT_FALSE(page->problemGroup()->isVisibleTo(window));
    window->close();
    SettingsNavigation::shared().setSection(SettingsSection::general);
}

TEST(SettingsWindow, OwnClickSoundFromAFile) {
    SettingsFixture f;
    const QString wav = writeClickFile(f.dir.filePath(QStringLiteral("Desk Click.wav")));
    f.controller->open(SettingsSection::sounds);
    QWidget* window = f.controller->window();
    ASSERT_TRUE(test::showAndWait(window));
    auto* page = qobject_cast<SoundSettings*>(f.controller->shell()->page());
    ASSERT_TRUE(page);
    const auto& click = page->controls(SoundBank::Group::click);
    EXPECT_EQ(click.ownName->text(), QStringLiteral("None"));
    EXPECT_TRUE(click.menuRow->isEnabled());

    test::click(click.choose);
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) panel = dialog;
        return panel != nullptr;
    }));
    panel->selectFile(wav);
    test::clickNamed(panel, QStringLiteral("Use Sound"));
    ASSERT_TRUE(test::waitUntil([&] { return click.ownName->text() != QStringLiteral("None"); }))
        << f.sounds.error().value_or(QStringLiteral("no error")).toStdString();
    EXPECT_TRUE(click.ownName->text().contains(QStringLiteral("Desk Click")));
    EXPECT_FALSE(click.menuRow->isEnabled());
    EXPECT_EQ(click.description->text(), QStringLiteral("Your own sound is used."));
    EXPECT_TRUE(click.remove->isVisibleTo(window));

    test::click(click.remove);
    EXPECT_EQ(click.ownName->text(), QStringLiteral("None"));
    EXPECT_TRUE(click.menuRow->isEnabled());
    EXPECT_FALSE(click.remove->isVisibleTo(window));
    window->close();
    SettingsNavigation::shared().setSection(SettingsSection::general);
}

TEST(SettingsWindow, PopUpTitlesReadAsEnabledInBothAppearances) {
    SettingsFixture f;
    f.controller->open(SettingsSection::recording);
    RZWindow* window = f.controller->window();
    ASSERT_TRUE(test::showAndWait(window));
    QComboBox* countdown = qobject_cast<RecordingSettings*>(f.controller->shell()->page())->countdownMenu();
    for (const bool dark : {true, false, true}) { // switched while the window is shown
        test::setAppearance(dark);
        const QImage picture = window->grab().toImage();
        const QRect place(countdown->mapTo(window, QPoint(0, 0)), countdown->size());
        EXPECT_GE(test::contrastWithBackground(picture.copy(place)), 4.5) << (dark ? "dark" : "light");
    }
    test::setAppearance(false);
    window->close();
}

TEST(SettingsWindow, AssistiveTechnologiesFindTheWindowItsHeadingsAndPopUpItemsAsDrawn) {
    SettingsFixture f;
    f.controller->open(SettingsSection::recording);
    RZWindow* window = f.controller->window();
    ASSERT_TRUE(test::showAndWait(window));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(window);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Window);
    EXPECT_EQ(face->text(QAccessible::Name), window->windowTitle());

    // Every heading is read by the text it shows: the page's title and its groups' titles.
    QStringList headings;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        QAccessibleInterface* item = QAccessible::queryAccessibleInterface(widget);
        if (!widget->isVisible() || !item || item->role() != QAccessible::Heading) continue;
        EXPECT_FALSE(item->text(QAccessible::Name).isEmpty()) << widget->metaObject()->className();
        headings << item->text(QAccessible::Name);
    }
    for (const QString& heading : {u"Recording"_qs, u"Video"_qs, u"Camera"_qs, u"Audio"_qs})
        EXPECT_TRUE(headings.contains(heading))
            << heading.toStdString() << ": " << headings.join(u", ").toStdString();

    // The open list's items are reported where they are drawn, and the centre reported for an item
    // is on that item.
    QComboBox* countdown = qobject_cast<RecordingSettings*>(f.controller->shell()->page())->countdownMenu();
    countdown->showPopup();
    QAbstractItemView* list = countdown->view();
    ASSERT_TRUE(test::waitUntil([list] { return list->isVisible(); }));
    QCoreApplication::processEvents();
    const QRect drawn(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
    QAccessibleInterface* listFace = QAccessible::queryAccessibleInterface(list);
    ASSERT_TRUE(listFace);
    ASSERT_EQ(listFace->childCount(), countdown->count());
    for (int i = 0; i < listFace->childCount(); ++i) {
        QAccessibleInterface* item = listFace->child(i);
        const QRect reported = item->rect();
        const std::string name = item->text(QAccessible::Name).toStdString();
        EXPECT_TRUE(drawn.contains(reported))
            << name << ": reported " << reported.width() << " px wide at " << reported.x() << ", drawn "
            << drawn.width() << " at " << drawn.x();
        const QModelIndex hit = list->indexAt(list->viewport()->mapFromGlobal(reported.center()));
        EXPECT_EQ(hit.data().toString().toStdString(), name);
        // Drawn whole: the list is as wide as the item needs.
        EXPECT_GE(drawn.width(), list->sizeHintForIndex(list->model()->index(i, 0)).width()) << name;
    }
    countdown->hidePopup();
    window->close();
}

TEST(SettingsWindow, EveryFocusedControlHasAName) {
    SettingsFixture f;
    for (SettingsSection section :
         {SettingsSection::general, SettingsSection::recording, SettingsSection::sounds,
          SettingsSection::storage, SettingsSection::newProjects}) {
        f.controller->open(section);
        ASSERT_TRUE(test::showAndWait(f.controller->window()));
        EXPECT_EQ(test::unnamedInFocusChain(f.controller->window()), QStringList())
            << sectionID(section).toStdString();
    }
    f.controller->window()->close();
    std::unique_ptr<QWidget> review(makeReviewWindow(f.reviews, QStringLiteral("kavrelnembor.com"), {}));
    ASSERT_TRUE(test::showAndWait(review.get()));
    EXPECT_EQ(test::unnamedInFocusChain(review.get()), QStringList());
    SettingsNavigation::shared().setSection(SettingsSection::general);
}

} // namespace
} // namespace nembor
