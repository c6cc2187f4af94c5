#pragma once

// The look of a guide: its logo and the colour of its marks and export accents.

#include "model/RGBA.h"

#include "platform/core/Json.h"

#include <QString>

#include <optional>

namespace nembor {

struct GuideBranding {
    std::optional<QString> logo; // file name inside the guide folder's "Assets"
    std::optional<RGBA> accent;  // absent: defaultAccent()

    bool operator==(const GuideBranding&) const = default;

    // Orange, used wherever a guide has no accent of its own.
    static constexpr RGBA defaultAccent() { return RGBA{0.95, 0.52, 0.13, 1}; }
    RGBA effectiveAccent() const { return accent.value_or(defaultAccent()); }
};

// "logo" and "accent" are written only when present, so an empty branding is "{}". A logo that is
// not a text fails the read; an accent that cannot be read for any reason reads as absent.
QJsonValue toJson(const GuideBranding& b);
JsonResult<GuideBranding> fromJson(const QJsonValue& v, std::type_identity<GuideBranding>);

} // namespace nembor
