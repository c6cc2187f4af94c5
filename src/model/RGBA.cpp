#include "model/RGBA.h"

#include <cstdint>
#include <limits>

namespace nembor {

namespace {

// A signed 64-bit number in base 16 with an optional sign; nothing when it does not read or fit.
std::optional<std::int64_t> parseSignedHex(QStringView text) {
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    if (text.isEmpty()) return std::nullopt;
    // Accumulate the magnitude as unsigned; the lowest negative value is one past the highest positive.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    for (const QChar c : text) {
        int digit;
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        if (magnitude > (limit - std::uint64_t(digit)) / 16) return std::nullopt;
        magnitude = magnitude * 16 + std::uint64_t(digit);
    }
    if (negative) return static_cast<std::int64_t>(0 - magnitude);
    return static_cast<std::int64_t>(magnitude);
}

} // namespace

RGBA RGBA::fromHex(const QString& hex) {
    QStringView text(hex);
    while (!text.isEmpty() && text.front() == u'#')
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == u'#')
        text.chop(1);
    const std::int64_t number = text.isEmpty() ? 0 : parseSignedHex(text).value_or(0);
    const auto bits = static_cast<std::uint64_t>(number);
    return RGBA{double((bits >> 16) & 0xFF) / 255.0, double((bits >> 8) & 0xFF) / 255.0,
                double(bits & 0xFF) / 255.0, 1.0};
}

QJsonValue toJson(const RGBA& c) {
    return JsonObjectWriter()
        .set("red", c.red)
        .set("green", c.green)
        .set("blue", c.blue)
        .set("alpha", c.alpha);
}

JsonResult<RGBA> fromJson(const QJsonValue& v, std::type_identity<RGBA>) {
    JsonObjectReader r(v);
    RGBA c;
    c.red = r.required<double>("red");
    c.green = r.required<double>("green");
    c.blue = r.required<double>("blue");
    c.alpha = r.required<double>("alpha");
    return r.result(std::move(c));
}

} // namespace nembor
