#pragma once

// The animation with which a callout or an intro or outro card enters the frame. Stored as its
// case name.

#include "platform/core/Json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace nembor {

enum class Entrance { none, lift, card, flip, polaroid, hologram };

constexpr auto jsonCases(std::type_identity<Entrance>) {
    return std::array{
        //: Entrance animation of a callout or a card: none
        JsonCase<Entrance>{Entrance::none, "none", QT_TRANSLATE_NOOP("Entrance", "None")},
        //: Entrance animation of a callout or a card
        JsonCase<Entrance>{Entrance::lift, "lift", QT_TRANSLATE_NOOP("Entrance", "Lift")},
        //: Entrance animation of a callout or a card
        JsonCase<Entrance>{Entrance::card, "card", QT_TRANSLATE_NOOP("Entrance", "Card")},
        //: Entrance animation of a callout or a card
        JsonCase<Entrance>{Entrance::flip, "flip", QT_TRANSLATE_NOOP("Entrance", "Flip")},
        //: Entrance animation of a callout or a card
        JsonCase<Entrance>{Entrance::polaroid, "polaroid", QT_TRANSLATE_NOOP("Entrance", "Polaroid")},
        //: Entrance animation of a callout or a card
        JsonCase<Entrance>{Entrance::hologram, "hologram", QT_TRANSLATE_NOOP("Entrance", "Hologram")}};
}

inline QString title(Entrance value) {
    return caseTitle(value, "Entrance");
}

// The optional entrance of a callout or a card under `key`. A missing or null key, a text that
// names no entrance and "none" all read as no entrance, so "none" is never written back.
// Never fails.
inline std::optional<Entrance> readOptionalEntrance(const JsonObjectReader& reader, const char* key) {
    const std::optional<Entrance> entrance = reader.valueIfReadable<Entrance>(key);
    if (entrance == Entrance::none) return std::nullopt;
    return entrance;
}

} // namespace nembor
