#pragma once

// A colour of four components 0-1. Every colour of the system is one.

#include "platform/core/Json.h"

#include <QColor>
#include <QString>

#include <cstddef>
#include <functional>

namespace nembor {

struct RGBA {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    bool operator==(const RGBA&) const = default;

    // "#RRGGBB" (any number of "#" at either end): red, green and blue from bits 16-23, 8-15
    // and 0-7 of the number read in base 16, alpha 1. Text that does not read gives opaque black.
    static RGBA fromHex(const QString& hex);

    QColor toQColor() const { return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha)); }
    // Rec. 709 luma of the colour, alpha ignored.
    double luma() const { return 0.2126 * red + 0.7152 * green + 0.0722 * blue; }
};

QJsonValue toJson(const RGBA& c);
// All four components are required numbers.
JsonResult<RGBA> fromJson(const QJsonValue& v, std::type_identity<RGBA>);

} // namespace nembor

template <> struct std::hash<nembor::RGBA> {
    std::size_t operator()(const nembor::RGBA& c) const noexcept {
        std::size_t h = 0;
        for (double v : {c.red, c.green, c.blue, c.alpha})
            h ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};
