#include "settings/SyncSettingsGroup.h"
#include "settings/SyncSettingsSwitch.h"

#include "settings/NemborSettingsSync.h"
#include "settings/SettingsSyncFile.h"

#include "settings-kit/RZRow.h"
#include "settings-kit/RZText.h"

#include "platform/core/Files.h"
#include "platform/gui/Theme.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Kind = SettingsSync::Status::Kind;

// An engine with this application's table, and a switch whose panel the test answers.
struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir shared;
    SettingsStore store{dir.filePath(u"settings.conf"_qs)};
    SettingsSync engine{store};
    SyncSettingsSwitch control{engine};
    std::vector<std::optional<QString>> panelStarts;
    std::optional<QString> answer; // what the panel returns

    Fixture() {
        NemborSettingsSync::configure(engine, store, [] {});
        engine.setFolderQuestion([](const QString&, bool) { return SettingsSync::FolderChoice::useFolder; });
        control.setChooser(
            [this](std::optional<QString> start, QWidget*, SyncSettingsSwitch::Completion done) {
                panelStarts.push_back(start);
                done(answer);
            });
    }
    void settle() { QTest::qWait(20); }
};

TEST(SyncSettingsSwitch, TurningOnChoosesAFolderFirst) {
    Fixture f;
    f.control.setOn(true);
    EXPECT_TRUE(f.control.isChoosing());
    EXPECT_FALSE(f.control.isOn()); // falls back while the panel is open
    f.settle();
    ASSERT_EQ(f.panelStarts.size(), 1u);
    EXPECT_FALSE(f.panelStarts[0].has_value());
    // Cancelled: nothing stored, still off.
    EXPECT_FALSE(f.control.isChoosing());
    EXPECT_FALSE(f.control.isOn());
    EXPECT_FALSE(f.store.contains(SettingsSync::folderBookmarkKey));

    f.answer = f.shared.path();
    f.control.setOn(true);
    f.control.setOn(true); // a second request while the panel is open is ignored
    f.settle();
    EXPECT_EQ(f.panelStarts.size(), 2u);
    EXPECT_TRUE(f.control.isOn());
    EXPECT_EQ(f.engine.status().kind, Kind::synced);
    EXPECT_TRUE(QFile::exists(SettingsSyncFile::url(f.shared.path(), u"nembor"_qs)));

    // Off stops at once and keeps the folder; on again starts the panel there.
    f.control.setOn(false);
    EXPECT_FALSE(f.control.isOn());
    EXPECT_EQ(f.engine.status().kind, Kind::off);
    EXPECT_EQ(f.engine.folder(), f.shared.path());
    f.answer.reset();
    f.control.setOn(true);
    f.settle();
    EXPECT_EQ(f.panelStarts.back(), f.shared.path());
    EXPECT_FALSE(f.control.isOn());
}

TEST(SyncSettingsGroup, ShowsFolderAndStatusOnlyWhileOn) {
    Fixture f;
    SyncSettingsGroup group(f.control);
    group.show();
    EXPECT_TRUE(group.folderRow()->isHidden());
    EXPECT_TRUE(group.statusRow()->isHidden());

    f.answer = f.shared.path();
    f.control.setOn(true);
    f.settle();
    EXPECT_FALSE(group.folderRow()->isHidden());
    EXPECT_FALSE(group.statusRow()->isHidden());
    EXPECT_TRUE(group.statusLabel()->text().startsWith(u"Last synced"_qs));
    EXPECT_EQ(group.folderText()->text(), SyncSettingsGroup::abbreviatedPath(f.shared.path()));

    // A file that cannot be read turns the status red.
    ASSERT_TRUE(writeFileAtomically(SettingsSyncFile::url(f.shared.path(), u"nembor"_qs), "{broken"));
    f.engine.pull();
    EXPECT_EQ(group.statusLabel()->text(), u"Couldn't read the settings in “Kavrel Settings/nembor.json”"_qs);
    const QColor red = group.statusLabel()->resolvedColor();
    EXPECT_TRUE((red.hslHue() < 15 || red.hslHue() > 345) && red.hslSaturationF() > 0.5)
        << red.name().toStdString();

    f.control.setOn(false);
    EXPECT_TRUE(group.folderRow()->isHidden());
    EXPECT_TRUE(group.statusRow()->isHidden());
}

// The highest contrast of any pixel of a picture with its most common colour (its background).
double contrastWithBackground(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    double most = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        most = std::max(most, contrastRatio(QColor(it.key()), QColor(background)));
    return most;
}

TEST(SyncSettingsGroup, AFileThatCannotBeReadIsReportedInRedThatReadsInEitherAppearance) {
    // The appearance the group is shown in first, then the switches while it is shown.
    const std::vector<std::vector<bool>> cases = {{true}, {false, true}, {false}, {true, false}};
    for (const std::vector<bool>& appearances : cases) {
        const bool dark = appearances.back();
        QApplication::setPalette(themePalette(appearances.front()));
        Fixture f;
        f.answer = f.shared.path();
        f.control.setOn(true);
        f.settle();
        ASSERT_TRUE(writeFileAtomically(SettingsSyncFile::url(f.shared.path(), u"nembor"_qs), "{broken"));
        f.engine.pull();
        SyncSettingsGroup group(f.control);
        group.resize(560, group.sizeHint().height());
        group.show();
        for (std::size_t i = 1; i < appearances.size(); ++i)
            QApplication::setPalette(themePalette(appearances[i]));
        f.settle();
        RZText* status = group.statusLabel();
        ASSERT_EQ(f.engine.status().kind, Kind::unreadable);
        const QImage picture = group.grab().toImage();
        const QRect place(status->mapTo(&group, QPoint(0, 0)), status->size());
        EXPECT_GE(contrastWithBackground(picture.copy(place)), 4.5)
            << (dark ? "dark" : "light") << " after " << appearances.size() << " appearance(s)";
    }
    QApplication::setPalette(themePalette(false));
}

TEST(SyncSettingsGroup, SyncNowSitsAtTheTrailingEdgeOfItsRow) {
    Fixture f;
    f.answer = f.shared.path();
    f.control.setOn(true);
    f.settle();
    SyncSettingsGroup group(f.control);
    group.resize(560, group.sizeHint().height());
    group.show();
    f.settle();
    ASSERT_FALSE(group.statusRow()->isHidden());
    const QRect button(group.syncNowButton()->mapTo(&group, QPoint(0, 0)), group.syncNowButton()->size());
    const QRect row(group.statusRow()->mapTo(&group, QPoint(0, 0)), group.statusRow()->size());
    const QRect status(group.statusLabel()->mapTo(&group, QPoint(0, 0)), group.statusLabel()->size());
    EXPECT_EQ(button.right(), row.right())
        << "the button ends " << row.right() - button.right() << " pt early";
    EXPECT_GT(button.left() - status.right(), 100);
}

TEST(SyncSettingsGroup, SuggestsTheFileSyncServicesOfThisComputerOrNone) {
    QTemporaryDir home;
    EXPECT_EQ(syncServicesIn(home.path()), QStringList());
    EXPECT_EQ(
        SyncSettingsGroup::footerText({}),
        u"Use a folder that your other computers also sync to use the same settings on them. The newest "
        u"change wins."_qs);
    EXPECT_EQ(
        syncFolderPanelMessage({}),
        u"Choose a folder that your other computers also sync. The settings go into its Kavrel Settings "
        u"folder."_qs);

    for (const char* folder : {"Nextcloud", "Dropbox", "Documents"})
        QDir(home.path()).mkpath(QString::fromLatin1(folder));
    QFile(home.filePath(u"MEGA"_qs)).open(QIODevice::WriteOnly); // a file, not a client's folder
    const QStringList found = syncServicesIn(home.path());
    EXPECT_EQ(found, (QStringList{u"Dropbox"_qs, u"Nextcloud"_qs}));
    EXPECT_EQ(SyncSettingsGroup::footerText(found),
              u"Use a folder in Dropbox or Nextcloud to use the same settings on your other computers. The "
              u"newest change wins."_qs);
    EXPECT_EQ(syncFolderPanelMessage({u"Dropbox"_qs}),
              u"Choose a folder in Dropbox. The settings go into its Kavrel Settings folder."_qs);
    EXPECT_EQ(syncServiceList({u"Dropbox"_qs, u"Nextcloud"_qs, u"MEGA"_qs}),
              u"Dropbox, Nextcloud or MEGA"_qs);
}

TEST(SyncSettingsGroup, StatusTexts) {
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const std::pair<SettingsSync::Status, const char*> cases[] = {
        {{}, ""},
        {{Kind::waitingForFolder, {}}, "Waiting for the folder"},
        {{Kind::unreadable, {}}, "Couldn't read the settings in “Kavrel Settings/nembor.json”"},
        {SettingsSync::Status::synced(now), "Last synced now"},
        {SettingsSync::Status::synced(now.addSecs(-1)), "Last synced 1 second ago"},
        {SettingsSync::Status::synced(now.addSecs(-120)), "Last synced 2 minutes ago"},
        {SettingsSync::Status::synced(now.addSecs(-3 * 3600)), "Last synced 3 hours ago"},
        {SettingsSync::Status::synced(now.addDays(-1)), "Last synced yesterday"},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(SyncSettingsGroup::statusText(status, now, u"Kavrel Settings/nembor.json"_qs),
                  QString::fromUtf8(text));
    EXPECT_EQ(SyncSettingsGroup::abbreviatedPath(QDir::homePath() + u"/Sync"_qs), u"~/Sync"_qs);
    EXPECT_EQ(SyncSettingsGroup::abbreviatedPath(u"/media/share"_qs), u"/media/share"_qs);
}

} // namespace
} // namespace nembor
