#pragma once

// A mark on the recorded picture for a stretch of source time: a box, a circle, an arrow, a
// spotlight, a numbered badge or a short note. Drawn onto the recording before zooms apply, so it
// moves and zooms with the screen.

#include "model/RGBA.h"
#include "model/Entrance.h"
#include "model/FocusPoint.h"

#include "platform/core/Json.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace nembor {

struct Callout {
    // Declaration order is the order all kinds are listed in (allCases<Callout::Kind>()).
    enum class Kind { box, circle, arrow, spotlight, number, note };

    // Where the entrance animation stands at one moment.
    struct EntranceState {
        Entrance entrance = Entrance::none;
        double progress = 0; // 0 at the start, below 1 while the entrance runs
        double closing = 1;  // 1, falling to 0 over the last moments so a short callout fades out

        bool operator==(const EntranceState&) const = default;
    };

    // Box, circle and spotlight: a and b are opposite corners of the marked rectangle, in either
    // order. Arrow: a is the tail, b the tip. Number and note: a is the centre of the badge or
    // label, b is kept but unused, and text is what they show. Points are fractions of the
    // recorded picture, y downward.
    QUuid id;
    Kind kind = Kind::box;
    FocusPoint a;
    FocusPoint b;
    RGBA color = palette().front();
    QString text;
    double start = 0;                 // source seconds, first moment shown
    double end = 0;                   // source seconds, last moment shown
    std::optional<Entrance> entrance; // absent: the plain appearance

    bool operator==(const Callout&) const = default;

    // Red, yellow, blue, green and white, all opaque; the first is a new callout's colour.
    static const std::array<RGBA, 5>& palette();

    // The time range put in order, inside 0...duration, and at least 0.3 s long unless the
    // recording ends sooner. Every other field stays.
    Callout clamped(double duration) const;

    // Absent when the callout has no entrance (or none), is a spotlight, has start >= end, when t
    // lies outside [start, end], or once the entrance has run. The entrance takes its own length,
    // or half the callout when that is shorter.
    std::optional<EntranceState> entranceState(double t) const;
};

constexpr auto jsonCases(std::type_identity<Callout::Kind>) {
    using K = Callout::Kind;
    return std::array{JsonCase<K>{K::box, "box"},       JsonCase<K>{K::circle, "circle"},
                      JsonCase<K>{K::arrow, "arrow"},   JsonCase<K>{K::spotlight, "spotlight"},
                      JsonCase<K>{K::number, "number"}, JsonCase<K>{K::note, "note"}};
}

// Localized display name of a kind.
QString label(Callout::Kind kind);
// Drawn over the rectangle spanned by a and b: box, circle, spotlight.
constexpr bool isArea(Callout::Kind kind) {
    return kind == Callout::Kind::box || kind == Callout::Kind::circle || kind == Callout::Kind::spotlight;
}
// Anchored at one point and carrying text: number, note.
constexpr bool isBadge(Callout::Kind kind) {
    return kind == Callout::Kind::number || kind == Callout::Kind::note;
}

// Every key is written, "entrance" only when present. Every key but "entrance" is required;
// "entrance" reads as absent when missing, unknown or "none".
QJsonValue toJson(const Callout& callout);
JsonResult<Callout> fromJson(const QJsonValue& v, std::type_identity<Callout>);

} // namespace nembor
