#include "platform/gui/Theme.h"

#include <QBrush>

#include <algorithm>
#include <cmath>

namespace nembor {

QColor themeColorOf(std::uint32_t value) {
    const std::uint32_t alpha = value > 0xFFFFFFu ? (value >> 24) : 0xFFu;
    return QColor::fromRgba(QRgb((alpha << 24) | (value & 0xFFFFFFu)));
}

QColor themeColor(ThemeRole role, bool dark) {
    const ThemePair pair = themePair(role);
    return themeColorOf(dark ? pair.dark : pair.light);
}

QColor themeColor(ThemeRole role, const QPalette& palette) {
    return themeColor(role, themeIsDark(palette));
}

bool themeIsDark(const QPalette& palette) {
    const QBrush& window = palette.brush(QPalette::Active, QPalette::Window);
    if (window.style() == Qt::NoBrush) return false;
    return window.color().lightnessF() < 0.5;
}

QPalette themePalette(bool dark) {
    const auto c = [dark](ThemeRole role) { return themeColor(role, dark); };
    QPalette p;
    p.setColor(QPalette::Window, c(ThemeRole::window));
    p.setColor(QPalette::WindowText, c(ThemeRole::windowText));
    p.setColor(QPalette::Base, c(ThemeRole::base));
    p.setColor(QPalette::AlternateBase, c(ThemeRole::alternateBase));
    p.setColor(QPalette::ToolTipBase, c(ThemeRole::toolTipBase));
    p.setColor(QPalette::ToolTipText, c(ThemeRole::toolTipText));
    p.setColor(QPalette::PlaceholderText, c(ThemeRole::placeholderText));
    p.setColor(QPalette::Text, c(ThemeRole::text));
    p.setColor(QPalette::Button, c(ThemeRole::button));
    p.setColor(QPalette::ButtonText, c(ThemeRole::buttonText));
    p.setColor(QPalette::BrightText, QColor(255, 255, 255));
    p.setColor(QPalette::Highlight, c(ThemeRole::highlight));
    p.setColor(QPalette::HighlightedText, c(ThemeRole::highlightedText));
    p.setColor(QPalette::Link, c(ThemeRole::link));
    p.setColor(QPalette::Disabled, QPalette::WindowText, c(ThemeRole::disabledText));
    p.setColor(QPalette::Disabled, QPalette::Text, c(ThemeRole::disabledText));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c(ThemeRole::disabledText));
    return p;
}

namespace {

double relativeLuminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor themeTextOn(const QColor& fill) {
    const QColor white(Qt::white);
    return contrastRatio(white, fill) >= 4.5 ? white : QColor(Qt::black);
}

QFont scaledFont(QFont font, double factor) {
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * factor))));
    return font;
}

} // namespace nembor
