#include "model/Look.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

const Look& builtIn(const char* name) {
    for (const Look& look : Look::builtIn())
        if (look.name == QLatin1String(name)) return look;
    ADD_FAILURE() << name;
    return Look::builtIn().front();
}

ProjectStyle projectWithContent() {
    ProjectStyle p;
    p.gradient = 2;
    p.zoomEffect = ZoomEffect::spotlight;
    p.texts = {TextOverlay::newTitle(1, 10)};
    p.zooms = std::vector<ZoomEdit>{{QUuid::createUuid(), 1, 3, std::nullopt, std::nullopt}};
    p.edits.splits = {4};
    p.intro.isOn = true;
    p.intro.title = u"Welcome"_qs;
    p.microphoneVolume = 0.4;
    p.music = BackgroundMusic{u"song.m4a"_qs, u"Song"_qs, 0.5, true};
    p.systemVolume = 0.3;
    p.showCamera = false;
    p.showCaptions = false;
    p.showShortcuts = false;
    p.destination = ExportDestination::shorts;
    p.fontFamily = u"DejaVu Serif"_qs;
    return p;
}

TEST(Look, BuiltInLooksHaveFixedIdentifiersInOrder) {
    const auto& looks = Look::builtIn();
    ASSERT_EQ(looks.size(), 6u);
    const char* names[] = {"Nembor", "Clean", "Vivid", "Night", "Ocean", "Tutorial"};
    for (std::size_t i = 0; i < looks.size(); ++i) {
        EXPECT_EQ(looks[i].name, QLatin1String(names[i]));
        EXPECT_EQ(looks[i].id,
                  QUuid::fromString(QStringLiteral("100C0000-0000-4000-8000-00000000000%1").arg(i + 1)));
    }
    EXPECT_EQ(looks[0].style, ProjectStyle{});
    EXPECT_EQ(builtIn("Night").style.color, RGBA::fromHex(u"#0F1013"_qs));
    EXPECT_EQ(builtIn("Tutorial").style.captionStyle, CaptionStyle::wordByWord);
}

TEST(Look, ApplyingChangesAppearanceAndKeepsContent) {
    const ProjectStyle p = projectWithContent();
    const ProjectStyle r = Look::apply(p, builtIn("Nembor").style);

    ProjectStyle expected = p;
    expected.gradient = 0;
    expected.zoomEffect = ZoomEffect::tilt;
    expected.fontFamily.reset(); // the look has none
    EXPECT_EQ(r, expected);

    const ProjectStyle night = Look::apply(p, builtIn("Night").style);
    EXPECT_EQ(night.backgroundKind, BackgroundKind::color);
    EXPECT_EQ(night.color, RGBA::fromHex(u"#0F1013"_qs));
    const ProjectStyle clean = Look::apply(night, builtIn("Clean").style);
    EXPECT_EQ(clean.backgroundKind, BackgroundKind::gradient);
    EXPECT_EQ(clean.gradient, 7);
}

TEST(Look, AWallpaperLookNeverBringsAPicture) {
    ProjectStyle look;
    look.backgroundKind = BackgroundKind::wallpaper;
    look.gradient = 3;
    look.color = RGBA{0.1, 0.2, 0.3, 1};
    look.wallpaperBlur = 0.9;

    ProjectStyle plain;
    plain.gradient = 5;
    const ProjectStyle r = Look::apply(plain, look);
    EXPECT_EQ(r.backgroundKind, BackgroundKind::gradient);
    EXPECT_EQ(r.gradient, 5);
    EXPECT_EQ(r.color, plain.color);
    EXPECT_EQ(r.wallpaperBlur, plain.wallpaperBlur);
    EXPECT_FALSE(r.wallpaper.has_value());

    ProjectStyle pictured;
    pictured.backgroundKind = BackgroundKind::color;
    pictured.wallpaper = u"mine.jpg"_qs;
    const ProjectStyle w = Look::apply(pictured, look);
    EXPECT_EQ(w.backgroundKind, BackgroundKind::wallpaper);
    EXPECT_EQ(w.wallpaper, u"mine.jpg"_qs);
    EXPECT_EQ(w.gradient, 3);
    EXPECT_EQ(w.color, look.color);
    EXPECT_EQ(w.wallpaperBlur, 0.9);
}

TEST(Look, ALookPlacesTheProjectsOwnLogoButNeverAddsOne) {
    ProjectStyle look;
    look.logo = ProjectLogo{u"theirs.png"_qs, TextHorizontal::leading, TextVertical::top, 0.1, 0.5, false};
    ProjectStyle p;
    p.logo = ProjectLogo{u"mine.png"_qs, TextHorizontal::trailing, TextVertical::bottom, 0.08, 0.85, true};
    const ProjectStyle r = Look::apply(p, look);
    ASSERT_TRUE(r.logo.has_value());
    EXPECT_EQ(*r.logo,
              (ProjectLogo{u"mine.png"_qs, TextHorizontal::leading, TextVertical::top, 0.1, 0.5, false}));

    EXPECT_FALSE(Look::apply(ProjectStyle{}, look).logo.has_value());
    EXPECT_EQ(Look::apply(p, ProjectStyle{}).logo, p.logo);
}

TEST(Look, JsonNeedsAllThreeKeys) {
    const Look& vivid = builtIn("Vivid");
    EXPECT_EQ(decodeJson<Look>(toJson(vivid)), vivid);
    for (const char* key : {"id", "name", "style"}) {
        QJsonObject json = toJson(vivid).toObject();
        json.remove(QLatin1String(key));
        EXPECT_FALSE(decodeJson<Look>(json)) << key;
    }
}

} // namespace
} // namespace nembor
