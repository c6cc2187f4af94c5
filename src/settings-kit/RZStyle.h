#pragma once

// The kit's look: a palette of colours that exist in a light and a dark form, the app-wide theme
// trio (accent, fill, on-fill) and the system font at the kit's sizes. Colours are resolved when a
// widget paints, from the appearance of that widget (its palette), so a change of the
// application's palette repaints every kit widget in the other column without rebuilding it.
//
// Sizes are in points; a point is one device-independent pixel.
//
// Threads: main thread only. The theme is written once at start-up, before any window exists.

#include <QColor>
#include <QFont>
#include <QPalette>

#include <cstdint>

class QWidget;

namespace nembor {

// One colour in both appearances, as 0xRRGGBB values.
struct RZColorPair {
    std::uint32_t light = 0;
    std::uint32_t dark = 0;
    friend bool operator==(const RZColorPair&, const RZColorPair&) = default;
};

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
inline constexpr RZDynamicColor background{0xF5F5F7, 0x1C1C1E};    // window and page backgrounds
inline constexpr RZDynamicColor sidebar{0xEBEBF0, 0x232325};       // sidebar background
inline constexpr RZDynamicColor surface{0xFFFFFF, 0x2A2A2C};       // box fill, plain button, knob
inline constexpr RZDynamicColor highlight{0xECECF0, 0x38383A};     // hovered row, pressed button
inline constexpr RZDynamicColor text{0x1D1D1F, 0xF5F5F7};          // primary text
inline constexpr RZDynamicColor secondaryText{0x5B5B62, 0xA8A8AE}; // secondary text, row controls
inline constexpr RZDynamicColor separator{0xD8D8DE, 0x424245};     // separators and borders
inline constexpr RZDynamicColor destructive{0xC4251C, 0xFF8F86};   // destructive plain button label
inline constexpr RZDynamicColor positive{0x1A7F37, 0x78DC92};      // positive state
inline constexpr RZDynamicColor switchOff{0xA5A5A9, 0x6F6F73};     // switch track when off
inline constexpr RZDynamicColor accent{&RZTheme::accent};          // links, selection, accents
inline constexpr RZDynamicColor fill{&RZTheme::fill};              // primary button, switch on
inline constexpr RZDynamicColor onFill{&RZTheme::onFill};          // label on the fill
inline constexpr RZDynamicColor attention{0xFF9500, 0xFF9F0A};     // the desktop-neutral orange
} // namespace RZColor

// The system font at a size in points and a weight.
QFont rzSystemFont(qreal points, QFont::Weight weight = QFont::Normal);
// The width of a text set in one line in a font, in points (not rounded).
qreal rzTextWidth(const QString& text, const QFont& font);

} // namespace nembor
