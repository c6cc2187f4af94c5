#pragma once

// An intro or outro card: a full-frame title, with an optional line below it and, on the outro,
// an optional button, shown on the project's background before or after the recording.

#include "model/RGBA.h"
#include "model/Entrance.h"

#include "platform/core/Json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace nembor {

struct TitleCard {
    // Which of a style's two cards; never stored.
    enum class Role { intro, outro };

    static constexpr double defaultLength = 3.0;
    static constexpr double minimumLength = 1.0;
    static constexpr double maximumLength = 10.0;

    bool isOn = false;
    QString title;                 // may be empty: the drawn content then takes a fallback
    QString subtitle;              // empty: none
    double length = defaultLength; // seconds, within 1 to 10 once read
    QString action;                // words on the button; empty: no button
    RGBA actionColor = defaultActionColor();
    std::optional<Entrance> entrance; // absent: no entrance

    bool operator==(const TitleCard&) const = default;

    // Opaque "#FF3B30".
    static RGBA defaultActionColor();
    // Suggested words for the outro's button, localized: Subscribe, Download, Learn More, Watch Next.
    static QStringList suggestedActions();
};

// Every key but "entrance" is always written; "entrance" only when the card has one.
QJsonValue toJson(const TitleCard& card);
// Each key reads on its own and falls back to its default when missing or unreadable; the length
// is clamped into 1-10 s; "none" or an unknown entrance reads as none. Only a value that is not an
// object fails.
JsonResult<TitleCard> fromJson(const QJsonValue& v, std::type_identity<TitleCard>);

} // namespace nembor
