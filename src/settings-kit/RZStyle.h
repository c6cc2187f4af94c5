#pragma once

// The kit's look: a palette of colours that exist in a light and a dark form, the app-wide theme
// trio (accent, fill, on-fill) and the system font at the kit's sizes. Colours are resolved when a
// widget paints, from the appearance of that widget (its palette), so a change of the
// application's palette repaints every kit widget in the other column without rebuilding it.
//
// Sizes are in points; a point is one device-independent pixel.
//
// Threads: main thread only. The theme is written once at start-up, before any window exists.

#include "platform/gui/Theme.h"

#include <QColor>
#include <QFont>
#include <QPalette>

#include <cstdint>

class QWidget;

namespace nembor {

// One colour in both appearances, as 0xRRGGBB values: a row of the application's theme table.
using RZColorPair = ThemePair;

// The three colours an application themes; the kit's own defaults until the application sets them.
struct RZTheme {
    RZColorPair accent{0x0066D6, 0x64B0FF};
    RZColorPair fill{0x0066D6, 0x64B0FF};
    RZColorPair onFill{0xFFFFFF, 0x05172B};

    // The record every themed colour reads at each resolution.
    static RZTheme& current();
    // The application's own trio, which its entry point installs before it builds a window.
    static RZTheme application();
};

// Whether a palette stands for the dark appearance: its window colour is a dark one. A palette
// without a window colour (no brush) matches neither appearance and counts as light.
bool rzIsDark(const QPalette& palette);
// The appearance a widget draws in (its palette); false without a widget.
bool rzIsDark(const QWidget* widget);

// A colour of the palette: a fixed light/dark pair, or one member of the theme read when resolved.
class RZDynamicColor {
public:
    constexpr RZDynamicColor(std::uint32_t light, std::uint32_t dark) : pair_{light, dark} {}
    constexpr explicit RZDynamicColor(ThemeRole role) : pair_(themePair(role)) {}
    constexpr explicit RZDynamicColor(RZColorPair RZTheme::*member) : member_(member) {}

    // The pair in use now (the theme's current pair for a themed colour).
    RZColorPair pair() const { return member_ ? RZTheme::current().*member_ : pair_; }
    QColor resolve(bool dark) const;
    QColor resolve(const QWidget* widget) const { return resolve(rzIsDark(widget)); }

private:
    RZColorPair pair_{};
    RZColorPair RZTheme::*member_ = nullptr;
};

// The palette. Every kit widget and settings page takes its colours from here.
namespace RZColor {
inline constexpr RZDynamicColor background{ThemeRole::background};       // window and page backgrounds
inline constexpr RZDynamicColor sidebar{ThemeRole::sidebar};             // sidebar background
inline constexpr RZDynamicColor surface{ThemeRole::surface};             // box fill, plain button, knob
inline constexpr RZDynamicColor highlight{ThemeRole::hover};             // hovered row, pressed button
inline constexpr RZDynamicColor text{ThemeRole::primaryText};            // primary text
inline constexpr RZDynamicColor secondaryText{ThemeRole::secondaryText}; // secondary text, row controls
inline constexpr RZDynamicColor separator{ThemeRole::separator};         // separators and borders
inline constexpr RZDynamicColor destructive{ThemeRole::destructive};     // destructive plain button label
inline constexpr RZDynamicColor positive{ThemeRole::positive};           // positive state
inline constexpr RZDynamicColor switchOff{ThemeRole::switchOff};         // switch track when off
inline constexpr RZDynamicColor accent{&RZTheme::accent};                // links, selection, accents
inline constexpr RZDynamicColor fill{&RZTheme::fill};                    // primary button, switch on
inline constexpr RZDynamicColor onFill{&RZTheme::onFill};                // label on the fill
inline constexpr RZDynamicColor attention{ThemeRole::attention};         // the desktop-neutral orange
} // namespace RZColor

// The system font at a size in points and a weight.
QFont rzSystemFont(qreal points, QFont::Weight weight = QFont::Normal);
// The width of a text set in one line in a font, in points (not rounded).
qreal rzTextWidth(const QString& text, const QFont& font);

} // namespace nembor
