#pragma once

// What an intro or outro card actually draws, made from the stored card each time a render plan
// is built. Never stored.

#include "model/RGBA.h"
#include "model/TitleCard.h"
#include "model/Entrance.h"

#include <QString>

#include <optional>

namespace nembor {

struct TitleCardContent {
    TitleCard::Role role = TitleCard::Role::intro;
    QString title;    // never empty unless the intro's fallback is
    QString subtitle; // empty: no subtitle
    double length = TitleCard::defaultLength;
    QString action; // empty: no button
    RGBA actionColor;
    Entrance entrance = Entrance::none;

    bool operator==(const TitleCardContent&) const = default;

    // Absent when the card is switched off. Texts are trimmed of white space and line breaks at
    // both ends; an empty title becomes "Thanks for watching" on the outro and the fallback title,
    // exactly as given, on the intro. Pure; any thread may call it.
    static std::optional<TitleCardContent> make(TitleCard::Role role, const QString& fallbackTitle,
                                                const TitleCard& card);
};

} // namespace nembor
