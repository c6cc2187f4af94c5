// The theme table read as a person reads the screen: every text role against every surface it is
// drawn on, and the controls and symbols against their window, in both appearances.
#include "platform/gui/Theme.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using R = ThemeRole;

TEST(ThemeContrast, TextAndControlsStandOutInBothAppearances) {
    constexpr double text = 4.5;
    constexpr double graphic = 3.0; // large text, control outlines and fills, symbols
    struct Pair {
        R foreground;
        std::vector<R> backgrounds;
        double minimum;
    };
    const Pair pairs[] = {
        {R::windowText, {R::window, R::alternateBase}, text},
        {R::text, {R::base, R::alternateBase}, text},
        {R::buttonText, {R::button}, text},
        {R::toolTipText, {R::toolTipBase}, text},
        {R::placeholderText, {R::base}, text},
        {R::highlightedText, {R::highlight}, text},
        {R::link, {R::window, R::base, R::alternateBase, R::background}, text},
        {R::primaryText, {R::window, R::background, R::sidebar, R::surface, R::hover}, text},
        {R::secondaryText,
         {R::window, R::base, R::alternateBase, R::background, R::sidebar, R::surface},
         text},
        {R::tertiaryText, {R::window, R::background, R::surface}, text},
        {R::destructive, {R::background, R::surface}, text},
        {R::positive, {R::background, R::surface}, text},
        {R::attention, {R::window, R::background, R::surface}, text},
        {R::laneText, {R::lane, R::laneSelected}, text},
        {R::ruler, {R::timelineBackground}, text},
        {R::appAccentStrong, {R::window, R::background, R::base}, graphic},
        {R::switchOff, {R::surface}, graphic},
        {R::controlRim,
         {R::window, R::base, R::alternateBase, R::button, R::background, R::sidebar, R::surface, R::hover},
         graphic},
    };
    for (const bool dark : {false, true})
        for (const Pair& pair : pairs)
            for (const R background : pair.backgrounds) {
                const double ratio =
                    contrastRatio(themeColor(pair.foreground, dark), themeColor(background, dark));
                EXPECT_GE(ratio, pair.minimum) << (dark ? "dark" : "light") << ": role "
                                               << int(pair.foreground) << " on role " << int(background);
            }
}

TEST(ThemeContrast, TextOnAFillTakesWhiteOrBlackWhicheverReads) {
    for (const bool dark : {false, true})
        for (const R fill : {R::appAccent, R::appAccentStrong, R::highlight, R::destructive, R::positive}) {
            const QColor background = themeColor(fill, dark);
            EXPECT_GE(contrastRatio(themeTextOn(background), background), 4.5) << dark << " " << int(fill);
        }
    EXPECT_EQ(themeTextOn(QColor(0x1E, 0x6B, 0xC0)), QColor(Qt::white));
    EXPECT_EQ(themeTextOn(QColor(0xE6, 0x79, 0x28)), QColor(Qt::black));
}

TEST(ThemeContrast, SelectedSegmentDiffersClearlyFromTheOthers) {
    for (const bool dark : {false, true})
        EXPECT_GE(contrastRatio(themeColor(R::highlight, dark), themeColor(R::button, dark)), 2.0) << dark;
}

TEST(ThemeContrast, RatioFollowsTheLuminanceFormula) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white), 4.54, 0.01);
}

} // namespace
} // namespace nembor
