#include "model/Callout.h"

#include "model/Easing.h"

#include <QCoreApplication>

#include <algorithm>

namespace nembor {

namespace {

// Seconds a callout's entrance runs when the callout is long enough for it.
double entranceLength(Entrance entrance) {
    switch (entrance) {
    case Entrance::none:
        return 0;
    case Entrance::lift:
        return 0.8;
    case Entrance::card:
        return 0.85;
    case Entrance::flip:
        return 0.85;
    case Entrance::polaroid:
        return 1.0;
    case Entrance::hologram:
        return 1.2;
    }
    return 0;
}

} // namespace

const std::array<RGBA, 5>& Callout::palette() {
    static const std::array<RGBA, 5> colors{
        RGBA::fromHex(QStringLiteral("#FF3B30")), RGBA::fromHex(QStringLiteral("#FFC83D")),
        RGBA::fromHex(QStringLiteral("#0A84FF")), RGBA::fromHex(QStringLiteral("#30D158")),
        RGBA::fromHex(QStringLiteral("#FFFFFF"))};
    return colors;
}

Callout Callout::clamped(double duration) const {
    Callout c = *this;
    c.start = std::min(std::max(std::min(start, end), 0.0), duration);
    const double e = std::min(std::max(std::max(start, end), 0.0), duration);
    c.end = std::max(e, std::min(duration, c.start + 0.3));
    return c;
}

std::optional<Callout::EntranceState> Callout::entranceState(double t) const {
    if (!entrance || *entrance == Entrance::none) return std::nullopt;
    if (kind == Kind::spotlight || start >= end || t < start || t > end) return std::nullopt;
    const double d = entranceLength(*entrance);
    const double length = end - start;
    const double half = length * 0.5;
    const double e = t - start;
    const double runLength = half < d ? half : d;
    if (e >= runLength) return std::nullopt;
    EntranceState state;
    state.entrance = *entrance;
    state.progress = std::max(e, 0.0) / runLength;
    const double s = std::min(length * 0.7 / 0.6, 1.0);
    state.closing = smootherstep((end - t) / (s * 0.25));
    return state;
}

QString label(Callout::Kind kind) {
    switch (kind) {
    case Callout::Kind::box:
        //: Callout kind
        return QCoreApplication::translate("Callout", "Box");
    case Callout::Kind::circle:
        //: Callout kind
        return QCoreApplication::translate("Callout", "Circle");
    case Callout::Kind::arrow:
        //: Callout kind
        return QCoreApplication::translate("Callout", "Arrow");
    case Callout::Kind::spotlight:
        //: Callout kind: dims all but an area
        return QCoreApplication::translate("Callout", "Spotlight");
    case Callout::Kind::number:
        //: Callout kind: a numbered badge
        return QCoreApplication::translate("Callout", "Number");
    case Callout::Kind::note:
        //: Callout kind: a short text on a label
        return QCoreApplication::translate("Callout", "Note");
    }
    return {};
}

QJsonValue toJson(const Callout& callout) {
    return JsonObjectWriter()
        .set("id", callout.id)
        .set("kind", callout.kind)
        .set("a", callout.a)
        .set("b", callout.b)
        .set("color", callout.color)
        .set("text", callout.text)
        .set("start", callout.start)
        .set("end", callout.end)
        .set("entrance", callout.entrance);
}

JsonResult<Callout> fromJson(const QJsonValue& v, std::type_identity<Callout>) {
    JsonObjectReader r(v);
    Callout c;
    c.id = r.required<QUuid>("id");
    c.kind = r.required<Callout::Kind>("kind");
    c.a = r.required<FocusPoint>("a");
    c.b = r.required<FocusPoint>("b");
    c.color = r.required<RGBA>("color");
    c.text = r.required<QString>("text");
    c.start = r.required<double>("start");
    c.end = r.required<double>("end");
    c.entrance = readOptionalEntrance(r, "entrance");
    return r.result(std::move(c));
}

} // namespace nembor
