// What the pages draw, light and dark: the Play buttons' symbols, the colour wells' colours, the
// Permissions symbols in the accent of the appearance shown, the About page's copyright line, and
// slider values written in the interface's language.

#include "settings-ui/SettingsFixture.h"

#include "model/ProjectStyle.h"
#include "settings-kit/RZAboutPage.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZShell.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZSymbolView.h"
#include "settings-kit/RZText.h"
#include "settings-kit/RZWindow.h"
#include "settings-ui/BrandSettings.h"
#include "settings-ui/NewProjectSettings.h"
#include "settings-ui/SliderRow.h"
#include "support/WindowTesting.h"
#include "window-kit/InterfaceLocale.h"

#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace nembor {
namespace {

using test::SettingsFixture;

bool near(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of the picture (within `area` when given) are close to a colour.
int pixelsNear(const QImage& picture, const QColor& color, QRect area = {}) {
    if (area.isNull()) area = picture.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(picture.pixelColor(x, y), color)) ++count;
    return count;
}

// Opens the window on a section in the appearance asked for.
QWidget* openPage(SettingsFixture& f, SettingsSection section, bool dark) {
    test::setAppearance(dark);
    f.controller->open(section);
    EXPECT_TRUE(test::showAndWait(f.controller->window()));
    return f.controller->shell()->page();
}

struct ResetAppearance {
    ~ResetAppearance() {
        test::setAppearance(false);
        SettingsNavigation::shared().setSection(SettingsSection::general);
    }
};

TEST(SettingsPages, PlayButtonsDrawTheirSymbolInTheTitleColour) {
    ResetAppearance reset;
    SettingsFixture f;
    for (const bool dark : {false, true}) {
        QWidget* page = openPage(f, SettingsSection::animation, dark);
        RZButton* play = nullptr;
        for (auto* button : page->findChildren<RZButton*>())
            if (button->symbol() == QStringLiteral("play.fill")) play = button;
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->text(), QStringLiteral("Play"));
        const QImage picture = play->grab().toImage();
        EXPECT_GT(pixelsNear(picture, play->titleColor(), play->symbolRect().toAlignedRect()), 20)
            << (dark ? "dark" : "light");
    }
    f.controller->window()->close();

    // A button with a symbol and no title (the own sound's Play) shows the symbol in its middle.
    for (const bool dark : {false, true}) {
        test::setAppearance(dark);
        RZButton alone{QString()};
        alone.setSymbol(QStringLiteral("play.fill"));
        alone.resize(alone.sizeHint());
        const QRectF symbol = alone.symbolRect();
        EXPECT_NEAR(symbol.center().x(), alone.width() / 2.0, 1);
        EXPECT_GT(pixelsNear(alone.grab().toImage(), alone.titleColor(), symbol.toAlignedRect()), 20);
    }
}

TEST(SettingsPages, ColourWellsShowTheColourChosen) {
    ResetAppearance reset;
    SettingsFixture f;
    const RGBA blue{0.1, 0.3, 0.9, 1}, green{0.2, 0.7, 0.3, 1};
    struct Case {
        SettingsSection section;
        std::function<RZRow*(QWidget*)> row;
        std::function<void(const RGBA&)> choose;
    };
    const Case cases[] = {
        {SettingsSection::newProjects,
         [](QWidget* page) { return qobject_cast<NewProjectSettings*>(page)->colorRow(); },
         [&f](const RGBA& color) {
             f.preferences.changeNewProjectStyle([&color](ProjectStyle& style) {
                 style.backgroundKind = BackgroundKind::color;
                 style.color = color;
             });
         }},
        {SettingsSection::brand, [](QWidget* page) { return qobject_cast<BrandSettings*>(page)->colorRow(); },
         [&f](const RGBA& color) { f.brand.setColor(color); }},
    };
    for (const Case& c : cases) {
        c.choose(blue);
        for (const bool dark : {false, true}) {
            RZRow* row = c.row(openPage(f, c.section, dark));
            ASSERT_NE(row, nullptr);
            QWidget* well = row->control();
            ASSERT_TRUE(well->isVisible()) << sectionID(c.section).toStdString();
            EXPECT_EQ(test::accessibleName(well), QStringLiteral("Color"));
            const auto centre = [well] { return well->grab().toImage().pixelColor(well->rect().center()); };
            EXPECT_TRUE(near(centre(), blue.toQColor(), 2)) << sectionID(c.section).toStdString();
            // A colour chosen while the page shows appears at once.
            c.choose(green);
            EXPECT_TRUE(near(centre(), green.toQColor(), 2)) << sectionID(c.section).toStdString();
            c.choose(blue);
        }
    }
    f.controller->window()->close();
}

TEST(SettingsPages, PermissionSymbolsTakeTheAccentOfTheAppearanceShown) {
    ResetAppearance reset;
    SettingsFixture f;
    for (const bool dark : {false, true}) {
        QWidget* page = openPage(f, SettingsSection::permissions, dark);
        const QColor accent = RZColor::accent.resolve(dark);
        const QColor otherAccent = RZColor::accent.resolve(!dark);
        ASSERT_FALSE(near(accent, otherAccent));
        int symbols = 0;
        for (RZSymbolView* symbol : page->findChildren<RZSymbolView*>()) {
            if (symbol->symbol().startsWith(QStringLiteral("checkmark"))) continue;
            ++symbols;
            const QImage picture = symbol->grab().toImage();
            EXPECT_GT(pixelsNear(picture, accent), 10) << symbol->symbol().toStdString();
            EXPECT_EQ(pixelsNear(picture, otherAccent, {}), 0) << symbol->symbol().toStdString();
        }
        EXPECT_EQ(symbols, 5);
    }
    f.controller->window()->close();
}

TEST(SettingsPages, AboutEndsWithTheCopyrightLine) {
    ResetAppearance reset;
    SettingsFixture f;
    auto* about = qobject_cast<RZAboutPage*>(openPage(f, SettingsSection::about, false));
    ASSERT_NE(about, nullptr);
    ASSERT_NE(about->legal(), nullptr);
    EXPECT_TRUE(about->legal()->isVisible());
    QStringList lines;
    for (RZText* line : about->legal()->findChildren<RZText*>())
        lines << line->text();
    EXPECT_EQ(lines, QStringList{QStringLiteral("© 2026 Tovu")});
    f.controller->window()->close();
}

TEST(SettingsPages, SliderValuesFollowTheInterfaceLanguageNotTheRegion) {
    const QStringList languages = appLocalizations();
    const QLocale region;
    struct Case {
        QStringList interface;
        QLocale::Language region;
        const char* shown;
        const char* atEnd;
    };
    const Case cases[] = {
        {{QStringLiteral("de")}, QLocale::English, "1,5x", "3,0x"},
        {{QStringLiteral("en")}, QLocale::German, "1.5x", "3.0x"},
    };
    for (const Case& c : cases) {
        setAppLocalizations(c.interface);
        QLocale::setDefault(QLocale(c.region));
        double speed = 1.5;
        SliderRow row(QStringLiteral("Speed"), RZBinding<double>::over(speed), 0.5, 3,
                      QStringLiteral("%.1fx"), 1);
        row.resize(420, row.sizeHint().height());
        ASSERT_TRUE(test::showAndWait(&row));
        EXPECT_EQ(row.valueLabel()->text(), QString::fromUtf8(c.shown));
        row.slider()->setFocus();
        QTest::keyClick(row.slider(), Qt::Key_End);
        EXPECT_EQ(speed, 3);
        EXPECT_EQ(row.valueLabel()->text(), QString::fromUtf8(c.atEnd));
    }
    setAppLocalizations(languages);
    QLocale::setDefault(region);
}

} // namespace
} // namespace nembor
