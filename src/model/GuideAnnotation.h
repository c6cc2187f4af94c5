#pragma once

// One mark on a guide step's picture: an arrow, a highlighted box, a redaction that hides what is
// under it, or a ring around a click.

#include "model/GuidePoint.h"
#include "model/GuideRect.h"

#include "platform/core/Json.h"

#include <QUuid>

#include <array>

namespace nembor {

struct GuideAnnotation {
    // Declaration order is the order the kinds are listed in.
    enum class Kind { arrow, highlight, redaction, click };

    // An arrow runs from `start` (the tail) to `end` (the tip); the other kinds fill the box that
    // the two points span (GuideRect::spanning), in either order.
    QUuid id;
    Kind kind = Kind::arrow;
    GuidePoint start;
    GuidePoint end;

    bool operator==(const GuideAnnotation&) const = default;

    GuideRect box() const { return GuideRect::spanning(start, end); }

    // A click ring centred on (x, y) (fractions) on a picture of pixelWidth x pixelHeight pixels:
    // a circle 4.5 % of the shorter side across, never below 40 pixels. A size of 1 or less
    // counts as 1. The box may reach past the picture.
    static GuideAnnotation clickRing(double x, double y, int pixelWidth, int pixelHeight);
};

constexpr auto jsonCases(std::type_identity<GuideAnnotation::Kind>) {
    using K = GuideAnnotation::Kind;
    return std::array{JsonCase<K>{K::arrow, "arrow"}, JsonCase<K>{K::highlight, "highlight"},
                      JsonCase<K>{K::redaction, "redaction"}, JsonCase<K>{K::click, "click"}};
}

// All four keys are written. "kind", "start" and "end" are required; a missing "id" reads as a
// new one, a malformed one fails.
QJsonValue toJson(const GuideAnnotation& a);
JsonResult<GuideAnnotation> fromJson(const QJsonValue& v, std::type_identity<GuideAnnotation>);

} // namespace nembor
