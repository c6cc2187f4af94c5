#pragma once

// The animation with which a callout or an intro or outro card enters the frame. Stored as its
// case name.

#include "platform/core/Json.h"

#include <QCoreApplication>
#include <QString>

#include <optional>

namespace nembor {

enum class Entrance { none, lift, card, flip, polaroid, hologram };

constexpr auto jsonCases(std::type_identity<Entrance>) {
    return std::array{JsonCase<Entrance>{Entrance::none, "none"},         JsonCase<Entrance>{Entrance::lift, "lift"},
                      JsonCase<Entrance>{Entrance::card, "card"},         JsonCase<Entrance>{Entrance::flip, "flip"},
                      JsonCase<Entrance>{Entrance::polaroid, "polaroid"}, JsonCase<Entrance>{Entrance::hologram, "hologram"}};
}

inline QString title(Entrance entrance) {
    switch (entrance) {
    case Entrance::none:
        //: Entrance animation of a callout or a card: none
        return QCoreApplication::translate("Entrance", "None");
    case Entrance::lift:
        //: Entrance animation of a callout or a card
        return QCoreApplication::translate("Entrance", "Lift");
    case Entrance::card:
        //: Entrance animation of a callout or a card
        return QCoreApplication::translate("Entrance", "Card");
    case Entrance::flip:
        //: Entrance animation of a callout or a card
        return QCoreApplication::translate("Entrance", "Flip");
    case Entrance::polaroid:
        //: Entrance animation of a callout or a card
        return QCoreApplication::translate("Entrance", "Polaroid");
    case Entrance::hologram:
        //: Entrance animation of a callout or a card
        return QCoreApplication::translate("Entrance", "Hologram");
    }
    return {};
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
