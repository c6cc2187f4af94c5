#pragma once

// The one table of the application's colours: the palette roles of Qt's widgets and the named roles
// that our own widgets paint with (timeline lanes, playhead, handles, selection, waveform, the
// settings kit's surfaces), each with a light and a dark value. DesktopAppearance builds the
// application palette from it; the settings kit and every custom-painted widget read it when they
// paint, from the palette they draw in, so a change of appearance repaints them in the other column
// (they repaint on QEvent::PaletteChange) without rebuilding anything.
//
// Threads: the table is constant; any thread may read it.

#include <QColor>
#include <QFont>
#include <QPalette>

#include <cstdint>

namespace nembor {

// One colour in both appearances, as 0xRRGGBB (or 0xAARRGGBB when alpha is not opaque: a value
// above 0xFFFFFF carries its alpha in the top byte).
struct ThemePair {
    std::uint32_t light = 0;
    std::uint32_t dark = 0;
    friend constexpr bool operator==(const ThemePair&, const ThemePair&) = default;
};

enum class ThemeRole {
    // Qt palette roles.
    window,
    windowText,
    base,
    alternateBase,
    toolTipBase,
    toolTipText,
    placeholderText,
    text,
    button,
    buttonText,
    highlight,
    highlightedText,
    link,
    disabledText,
    // Surfaces and text of our own windows (the settings kit's palette).
    background,    // window and page backgrounds
    sidebar,       // sidebar background
    surface,       // box fill, plain button, knob
    hover,         // hovered row, pressed button
    primaryText,   // primary text
    secondaryText, // secondary text, row controls
    tertiaryText,  // captions, footnotes
    separator,     // separators and borders
    destructive,   // destructive labels
    positive,      // a good state
    switchOff,     // a switch's track when off
    controlRim,    // a check box's rim, on any surface of the window
    attention,     // the desktop-neutral orange of a notice, also as text
    // The application's two accent colours: appAccent fills controls and badges (their text in
    // themeTextOn), appAccentStrong draws symbols on the window.
    appAccent,
    appAccentStrong,
    // Editing surfaces: timeline, canvases, the preview.
    timelineBackground,
    lane,
    laneSelected,
    laneText,
    playhead,
    handle,
    selection,
    waveform,
    ruler,
    previewBackdrop,
    // Library cards of the home window.
    cardFill,    // the picture area behind a thumbnail
    cardCaption, // the capsule behind a card's duration or step count
    count_
};

// The table row of a role.
constexpr ThemePair themePair(ThemeRole role) {
    switch (role) {
    case ThemeRole::window:
        return {0xEFEFEF, 0x28292D};
    case ThemeRole::windowText:
        return {0x000000, 0xECECEC};
    case ThemeRole::base:
        return {0xFFFFFF, 0x1E1F24};
    case ThemeRole::alternateBase:
        return {0xF7F7F7, 0x2E2F34};
    case ThemeRole::toolTipBase:
        return {0xFFFFDC, 0x34353A};
    case ThemeRole::toolTipText:
        return {0x000000, 0xECECEC};
    case ThemeRole::placeholderText:
        return {0x737373, 0x8C8C91};
    case ThemeRole::text:
        return {0x000000, 0xECECEC};
    case ThemeRole::button:
        return {0xEFEFEF, 0x34353A};
    case ThemeRole::buttonText:
        return {0x000000, 0xECECEC};
    case ThemeRole::highlight:
        return {0x2272D1, 0x1E6BC0};
    case ThemeRole::highlightedText:
        return {0xFFFFFF, 0xFFFFFF};
    case ThemeRole::link:
        return {0x0064D2, 0x5AA0FF};
    case ThemeRole::disabledText:
        return {0x969696, 0x78787D};
    case ThemeRole::background:
        return {0xF5F5F7, 0x1C1C1E};
    case ThemeRole::sidebar:
        return {0xEBEBF0, 0x232325};
    case ThemeRole::surface:
        return {0xFFFFFF, 0x2A2A2C};
    case ThemeRole::hover:
        return {0xECECF0, 0x38383A};
    case ThemeRole::primaryText:
        return {0x1D1D1F, 0xF5F5F7};
    case ThemeRole::secondaryText:
        return {0x5B5B62, 0xA8A8AE};
    case ThemeRole::tertiaryText:
        return {0x6B6B71, 0x98989E};
    case ThemeRole::separator:
        return {0xD8D8DE, 0x424245};
    case ThemeRole::destructive:
        return {0xC4251C, 0xFF8F86};
    case ThemeRole::positive:
        return {0x1A7F37, 0x78DC92};
    case ThemeRole::switchOff:
        return {0x8E8E93, 0x808085};
    case ThemeRole::controlRim:
        return {0x7A7A80, 0x8E8E94};
    case ThemeRole::attention:
        return {0xA85600, 0xFF9F0A};
    case ThemeRole::appAccent:
        return {0xE67928, 0xC15D26};
    case ThemeRole::appAccentStrong:
        return {0xA85213, 0xF39B48};
    case ThemeRole::timelineBackground:
        return {0xF2F2F4, 0x1A1B1F};
    case ThemeRole::lane:
        return {0xE3E3E8, 0x2C2D33};
    case ThemeRole::laneSelected:
        return {0xF6D9BF, 0x5A3A22};
    case ThemeRole::laneText:
        return {0x2A2A2E, 0xE6E6EA};
    case ThemeRole::playhead:
        return {0xE0352B, 0xFF5A4F};
    case ThemeRole::handle:
        return {0xFFFFFF, 0xF5F5F7};
    case ThemeRole::selection:
        return {0xE67928, 0xF39B48};
    case ThemeRole::waveform:
        return {0x6E7BD9, 0x8C98F2};
    case ThemeRole::ruler:
        return {0x6B6B72, 0x9A9AA2};
    case ThemeRole::previewBackdrop:
        return {0xDADADF, 0x111114};
    case ThemeRole::cardFill:
        return {0x14000000, 0x1CFFFFFF};
    case ThemeRole::cardCaption:
        return {0x99000000, 0x99000000};
    case ThemeRole::count_:
        break;
    }
    return {};
}

// The colour of a 0xRRGGBB or 0xAARRGGBB value.
QColor themeColorOf(std::uint32_t value);
// A role's colour in one appearance.
QColor themeColor(ThemeRole role, bool dark);
// A role's colour in the appearance a palette stands for.
QColor themeColor(ThemeRole role, const QPalette& palette);

// Whether a palette stands for the dark appearance: its window colour is a dark one. A palette
// without a window brush counts as light.
bool themeIsDark(const QPalette& palette);

// The application palette of one appearance, every colour from the table.
QPalette themePalette(bool dark);

// The contrast ratio of two opaque colours, 1 to 21, from their relative luminance (sRGB): 4.5
// is what body text needs against its background, 3 what large text and control outlines need.
double contrastRatio(const QColor& a, const QColor& b);

// The colour of text on a filled control: white when it stands out 4.5:1 from the fill, else
// black.
QColor themeTextOn(const QColor& fill);

// The font at `factor` times its size, whether its size is set in points or in pixels.
QFont scaledFont(QFont font, double factor);

} // namespace nembor
