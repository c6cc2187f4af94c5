// What the inspector's pages and sections decide without painting: time texts, tiles, colours,
// states, language entries, font choices and saved looks.

#include "inspector/BackgroundPicker.h"
#include "inspector/BrandSection.h"
#include "inspector/CalloutSection.h"
#include "inspector/CaptionSection.h"
#include "inspector/ClickSoundsSection.h"
#include "inspector/HiddenAreaSection.h"
#include "inspector/LookSection.h"
#include "inspector/RowControls.h"
#include "model/LookLibrary.h"
#include "platform/core/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor::test {

TEST(InspectorSectionRules, HiddenAreaTexts) {
    struct Case {
        double start, end, duration;
        const char* text;
    };
    const Case cases[] = {
        {0.005, 10, 10, "Whole recording"}, {0, 9.995, 10, "Whole recording"},
        {0, 9.98, 10, "0:00.0 - 0:09.9"},   {0, 60, 61, "0:00.0 - 1:00.0"},
        {3.2, 7.5, 10, "0:03.2 - 0:07.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hiddenAreaTimeText(c.start, c.end, c.duration), QString::fromUtf8(c.text))
            << c.start << " " << c.end;

    BlurRegion area = newHiddenArea(61);
    EXPECT_EQ(std::tuple(area.x, area.y, area.width, area.height, area.start, area.end),
              std::tuple(0.35, 0.42, 0.3, 0.12, 0.0, 61.0));
    EXPECT_FALSE(area.follow);
    EXPECT_FALSE(area.id.isNull());
    EXPECT_EQ(firstLostTime(area), std::nullopt);
    area.follow = BlurFollow{};
    area.follow->target = BlurFollow::Target::face;
    EXPECT_EQ(firstLostTime(area), std::nullopt); // follows, never lost
    area.follow->lost = {{12.3, 14.0}, {20, 21}};
    EXPECT_EQ(firstLostTime(area), 12.3);
    EXPECT_EQ(lostTargetText(12.3),
              QStringLiteral("The area lost its target at 0:12.3. Add a keyframe there to "
                             "correct it."));
    area.follow.reset(); // following removed: no note, whatever it lost before
    EXPECT_EQ(firstLostTime(area), std::nullopt);
}

TEST(InspectorSectionRules, BackgroundTiles) {
    ProjectStyle style;
    EXPECT_EQ(backgroundTiles(style, false).size(), 9u);
    auto tiles = backgroundTiles(style, true);
    ASSERT_EQ(tiles.size(), 10u);
    EXPECT_EQ(tiles.back().tile, BackgroundTile::addPicture);
    style.wallpaper = QStringLiteral("wallpaper-1.jpg");
    EXPECT_EQ(backgroundTiles(style, true).back().tile, BackgroundTile::picture);

    // A picture named but a gradient chosen: the gradient's tile is selected, the picture's not.
    style.backgroundKind = BackgroundKind::gradient;
    style.gradient = 3;
    EXPECT_TRUE(isSelected({BackgroundTile::gradient, 3}, style));
    EXPECT_FALSE(isSelected({BackgroundTile::gradient, 2}, style));
    EXPECT_FALSE(isSelected({BackgroundTile::picture, 0}, style));
    style.gradient = 42; // no preset: none selected
    for (const auto& tile : backgroundTiles(style, true))
        EXPECT_FALSE(isSelected(tile, style));

    // Clicks: a preset sets both fields; the colour tile keeps the colour; adding changes nothing.
    style.color = RGBA{0.2, 0.3, 0.4, 0.5};
    ProjectStyle clicked = clickedTile({BackgroundTile::gradient, 5}, style);
    EXPECT_EQ(std::pair(clicked.backgroundKind, clicked.gradient),
              std::pair(BackgroundKind::gradient, std::int64_t(5)));
    clicked = clickedTile({BackgroundTile::color, 0}, style);
    EXPECT_EQ(clicked.backgroundKind, BackgroundKind::color);
    EXPECT_EQ(clicked.color, style.color);
    EXPECT_EQ(clickedTile({BackgroundTile::picture, 0}, style).backgroundKind, BackgroundKind::wallpaper);
    EXPECT_EQ(clickedTile({BackgroundTile::addPicture, 0}, style), style);
}

TEST(InspectorSectionRules, ColorWellsStoreSRGB) {
    // Alpha only where the well offers it; 8-bit choices come out exact.
    EXPECT_EQ(srgbColor(QColor(255, 0, 51, 204), true), (RGBA{1, 0, 0.2, 0.8}));
    EXPECT_EQ(srgbColor(QColor(255, 0, 51, 128), false), (RGBA{1, 0, 0.2, 1}));
    // Other colour models are converted.
    EXPECT_EQ(srgbColor(QColor::fromHsvF(0, 1, 1), false), (RGBA{1, 0, 0, 1}));
    // No sRGB form: nothing is stored.
    EXPECT_EQ(srgbColor(QColor(), false), std::nullopt);
    EXPECT_EQ(srgbColor(QColor::fromRgbF(1.4f, 0.2f, -0.1f), false), std::nullopt);
    // A well without opacity shows a translucent colour opaque.
    EXPECT_EQ(shownColor(RGBA{1, 0, 0, 0.3}, false).alpha(), 255);
    EXPECT_EQ(shownColor(RGBA{1, 0, 0, 0.45}, true).alphaF(), QColor::fromRgbF(1, 0, 0, 0.45f).alphaF());
}

TEST(InspectorSectionRules, StatesEntriesAndChoices) {
    EXPECT_EQ(captionSectionState(true, true), CaptionSectionState::working);
    EXPECT_EQ(captionSectionState(false, true), CaptionSectionState::created);
    EXPECT_EQ(captionSectionState(false, false), CaptionSectionState::notCreated);

    const std::vector<QString> offered{QStringLiteral("en-US"), QStringLiteral("de-DE")};
    auto entries = captionLanguageEntries(offered, QStringLiteral("de-DE"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].identifier, QStringLiteral("en-US"));
    // A stored language this computer cannot recognise still has an entry, last.
    entries = captionLanguageEntries(offered, QStringLiteral("fr-FR"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.back().identifier, QStringLiteral("fr-FR"));
    EXPECT_EQ(captionLanguageEntries({}, QStringLiteral("en-US")).size(), 1u); // before the list loaded

    Callout callout;
    callout.kind = Callout::Kind::number;
    EXPECT_EQ(calloutRowTitle(callout), QStringLiteral("Number"));
    callout.text = QStringLiteral("3");
    EXPECT_EQ(calloutRowTitle(callout), QStringLiteral("3"));
    callout.kind = Callout::Kind::box;
    EXPECT_EQ(calloutRowTitle(callout), QStringLiteral("Box")); // a box's text is not its title

    const QStringList installed{QStringLiteral("Inter"), QStringLiteral("Lato")};
    EXPECT_EQ(brandFontChoices(installed, QStringLiteral("Lato"), QStringLiteral("Lato")), installed);
    EXPECT_EQ(brandFontChoices(installed, QStringLiteral("Brand Sans"), QStringLiteral("Old Face")),
              (QStringList{QStringLiteral("Inter"), QStringLiteral("Lato"), QStringLiteral("Brand Sans"),
                           QStringLiteral("Old Face")}));
    EXPECT_EQ(brandFontChoices(installed, std::nullopt, std::nullopt), installed);

    EXPECT_FALSE(soundVolumeApplies(false, false));
    EXPECT_TRUE(soundVolumeApplies(false, true));
    EXPECT_TRUE(soundVolumeApplies(true, false));
}

TEST(InspectorSectionRules, SavedLooksCarryNoContentAndApplyAsCurrent) {
    QTemporaryDir folder;
    SettingsStore defaults(folder.filePath(QStringLiteral("settings.ini")));
    LookLibrary library(defaults);
    ProjectStyle project;
    project.padding = 0.12;
    project.texts.push_back(TextOverlay{});
    project.captions.push_back(CaptionCue{QUuid::createUuid(), 0, 1, QStringLiteral("hi"), std::nullopt});
    project.chapters.push_back(Chapter{QUuid::createUuid(), 2, QStringLiteral("Two")});

    library.save(project, QStringLiteral("  Calm \n"));
    ASSERT_EQ(library.saved().size(), 1u);
    EXPECT_EQ(library.saved()[0].name, QStringLiteral("Calm"));
    // Saving again under the same name in other letters replaces the settings, keeps the name, and
    // still stores the look only.
    project.padding = 0.18;
    library.save(project, QStringLiteral("calm"));
    ASSERT_EQ(library.saved().size(), 1u);
    const Look& saved = library.saved()[0];
    EXPECT_EQ(saved.name, QStringLiteral("Calm"));
    EXPECT_DOUBLE_EQ(saved.style.padding, 0.18);
    EXPECT_TRUE(saved.style.texts.empty());
    EXPECT_TRUE(saved.style.captions.empty());
    EXPECT_TRUE(saved.style.chapters.empty());

    EXPECT_TRUE(isCurrentLook(saved, project));
    EXPECT_FALSE(isCurrentLook(saved, ProjectStyle{}));
    const auto offered = offeredLooks(library.saved());
    EXPECT_EQ(offered.size(), Look::builtIn().size() + 1);
    EXPECT_EQ(offered.back().id, saved.id);
    library.save(project, QStringLiteral("   ")); // a blank name stores nothing
    EXPECT_EQ(library.saved().size(), 1u);
}

} // namespace nembor::test
