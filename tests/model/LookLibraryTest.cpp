#include "model/BrandKit.h"
#include "model/LookLibrary.h"
#include "model/Preferences.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

struct Store {
    QTemporaryDir dir;
    QString path = dir.filePath(u"settings.conf"_qs);
    SettingsStore store{path};
};

ProjectStyle wallpaperStyle() {
    ProjectStyle s;
    s.backgroundKind = BackgroundKind::wallpaper;
    s.wallpaper = u"beach.jpg"_qs;
    s.texts = {TextOverlay::newTitle(1, 10)};
    s.edits.splits = {3};
    s.edits.removed = {3};
    s.logo = ProjectLogo{u"logo.png"_qs, TextHorizontal::leading, TextVertical::top, 0.1, 0.5, true};
    s.padding = 0.12;
    return s;
}

TEST(LookLibrary, SavingTrimsMatchesNamesIgnoringCaseAndStripsContent) {
    Store s;
    LookLibrary library(s.store);
    int announced = 0;
    QObject::connect(&library, &LookLibrary::savedChanged, [&] { ++announced; });

    library.save(ProjectStyle{}, u"   "_qs);
    EXPECT_TRUE(library.saved().empty());
    EXPECT_FALSE(s.store.contains(u"looks"_qs));

    library.save(wallpaperStyle(), u" \n My Look \n"_qs);
    ASSERT_EQ(library.saved().size(), 1u);
    const Look first = library.saved()[0];
    EXPECT_EQ(first.name, u"My Look"_qs);
    EXPECT_EQ(first.style.backgroundKind, BackgroundKind::wallpaper);
    EXPECT_FALSE(first.style.wallpaper.has_value());
    EXPECT_TRUE(first.style.texts.empty());
    EXPECT_EQ(first.style.edits, EditList{});
    EXPECT_EQ(first.style.logo, wallpaperStyle().logo);

    ProjectStyle second;
    second.padding = 0.15;
    library.save(second, u"MY LOOK"_qs);
    ASSERT_EQ(library.saved().size(), 1u);
    EXPECT_EQ(library.saved()[0].id, first.id);
    EXPECT_EQ(library.saved()[0].name, u"My Look"_qs);
    EXPECT_EQ(library.saved()[0].style.padding, 0.15);
    EXPECT_EQ(announced, 2);

    LookLibrary reread(s.store);
    EXPECT_EQ(reread.saved(), library.saved());
}

TEST(LookLibrary, DeletingRewritesTheListEvenWhenNothingWasRemoved) {
    Store s;
    LookLibrary library(s.store);
    library.save(ProjectStyle{}, u"One"_qs);
    library.save(ProjectStyle{}, u"Two"_qs);
    SettingsStore(s.path).remove(u"looks"_qs);
    library.remove(QUuid::createUuid());
    EXPECT_EQ(LookLibrary(s.store).saved(), library.saved());

    library.remove(library.saved()[0].id);
    ASSERT_EQ(library.saved().size(), 1u);
    EXPECT_EQ(LookLibrary(s.store).saved()[0].name, u"Two"_qs);
}

TEST(LookLibrary, AnUnreadableLookCostsOnlyThatLook) {
    Store s;
    const Look good{QUuid::createUuid(), u"Good"_qs, ProjectStyle{}};
    const QJsonArray list{toJson(good), QJsonObject{{u"name"_qs, u"No id"_qs}}};
    s.store.setBytes(u"looks"_qs, compactJsonBytes(list));
    LookLibrary library(s.store);
    ASSERT_EQ(library.saved().size(), 1u);
    EXPECT_EQ(library.saved()[0], good);

    s.store.setBytes(u"looks"_qs, "not json");
    EXPECT_TRUE(library.saved().empty()); // another writer's change is followed
}

TEST(BrandKit, ColourAndFontAreStoredAndAnUnreadableColourIsRemoved) {
    Store s;
    s.store.setBytes(u"brandColor"_qs, R"({"red": 1})");
    s.store.setText(u"brandFont"_qs, u"DejaVu Sans"_qs);
    BrandKit kit(s.store, s.dir.path());
    EXPECT_FALSE(kit.color().has_value());
    EXPECT_FALSE(s.store.contains(u"brandColor"_qs));
    EXPECT_EQ(kit.fontFamily(), u"DejaVu Sans"_qs);
    EXPECT_FALSE(kit.logo().has_value());

    int colours = 0;
    QObject::connect(&kit, &BrandKit::colorChanged, [&] { ++colours; });
    kit.setColor(RGBA{0.1, 0.2, 0.3, 1});
    kit.setColor(RGBA{0.1, 0.2, 0.3, 1});
    EXPECT_EQ(colours, 1);
    EXPECT_EQ(decodeJsonBytes<RGBA>(*s.store.bytesValue(u"brandColor"_qs)), (RGBA{0.1, 0.2, 0.3, 1}));

    kit.setFontFamily(std::nullopt);
    EXPECT_FALSE(s.store.contains(u"brandFont"_qs));

    BrandKit again(s.store, s.dir.path());
    EXPECT_EQ(again.color(), (RGBA{0.1, 0.2, 0.3, 1}));
    EXPECT_FALSE(again.fontFamily().has_value());
}

TEST(BrandKit, ReloadTakesWhatAnotherComputerChanged) {
    Store s;
    BrandKit kit(s.store, s.dir.path());
    kit.setFontFamily(u"DejaVu Serif"_qs);
    kit.setColor(RGBA{1, 0, 0, 1});
    int fonts = 0, colours = 0;
    QObject::connect(&kit, &BrandKit::fontFamilyChanged, [&] { ++fonts; });
    QObject::connect(&kit, &BrandKit::colorChanged, [&] { ++colours; });

    SettingsStore other(s.path);
    other.remove(u"brandFont"_qs);
    kit.reload();
    EXPECT_FALSE(kit.fontFamily().has_value());
    EXPECT_EQ(fonts, 1);
    EXPECT_EQ(colours, 0);
}

TEST(BrandKit, LogoIsImportedScaledAndReplacedSafely) {
    Store s;
    BrandKit kit(s.store, s.dir.path());
    int logos = 0;
    QObject::connect(&kit, &BrandKit::logoChanged, [&] { ++logos; });

    QImage wide(4000, 2000, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    const QString picture = s.dir.filePath(u"wide.png"_qs);
    ASSERT_TRUE(wide.save(picture));
    ASSERT_TRUE(kit.setLogo(picture).has_value());
    ASSERT_TRUE(kit.logo().has_value());
    EXPECT_EQ(*kit.logo(), QDir(s.dir.path()).filePath(u"Brand/logo.png"_qs));
    EXPECT_EQ(QImageReader(*kit.logo()).size(), QSize(1024, 512));
    EXPECT_EQ(QImageReader(*kit.logo()).format(), QByteArray("png"));
    EXPECT_EQ(logos, 1);
    // A second import announces twice although the location stays the same.
    ASSERT_TRUE(kit.setLogo(picture).has_value());
    EXPECT_EQ(logos, 3);
    EXPECT_FALSE(QFile::exists(QDir(s.dir.path()).filePath(u"Brand/.logo.png.partial"_qs)));

    const QString notAPicture = s.dir.filePath(u"notes.png"_qs);
    QFile file(notAPicture);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just words");
    file.close();
    const auto failed = kit.setLogo(notAPicture);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message, u"The picture could not be read."_qs);
    EXPECT_EQ(QImageReader(*kit.logo()).size(), QSize(1024, 512));

    EXPECT_TRUE(BrandKit(s.store, s.dir.path()).logo().has_value());
    kit.removeLogo();
    EXPECT_FALSE(kit.logo().has_value());
    EXPECT_FALSE(QFile::exists(QDir(s.dir.path()).filePath(u"Brand/logo.png"_qs)));
}

} // namespace
} // namespace nembor
