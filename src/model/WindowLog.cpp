#include "model/WindowLog.h"

#include "platform/core/Files.h"

#include "platform/core/JsonStreamReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace nembor {

namespace {

// Five decimal places, halves away from zero.
double roundedBoxValue(double v) {
    return std::round(v * 100000.0) / 100000.0;
}

JsonError listError(const char* key) {
    return JsonError{QString::fromLatin1(key), QStringLiteral("is not a list")};
}

// A window from the five values of its list.
JsonResult<WindowLog::Window> windowFrom(std::span<const QJsonValue, 5> values) {
    for (const auto& e : values)
        if (!e.isDouble()) return std::unexpected(jsonTypeError("a list of five numbers"));
    WindowLog::Window w;
    const QVariant id = values[0].toVariant();
    if (id.typeId() == QMetaType::LongLong) {
        w.id = id.toLongLong();
    } else {
        const double cut = std::trunc(values[0].toDouble());
        // 2^63 itself does not fit; every double below it in magnitude does.
        if (!(std::abs(cut) < 9223372036854775808.0))
            return std::unexpected(jsonTypeError("an identifier in range"));
        w.id = static_cast<std::int64_t>(cut);
    }
    w.box =
        NormalizedBox{values[1].toDouble(), values[2].toDouble(), values[3].toDouble(), values[4].toDouble()};
    return w;
}

std::optional<WindowLog::Window> windowFromStream(JsonStreamReader& reader) {
    if (!reader.atArray()) {
        reader.skipValue();
        return std::nullopt;
    }
    std::array<QJsonValue, 5> values;
    std::size_t count = 0;
    reader.readArray([&] {
        if (count < values.size())
            values[count] = reader.readValue();
        else
            reader.skipValue();
        ++count;
    });
    if (count != values.size()) return std::nullopt;
    const auto w = windowFrom(values);
    return w ? std::optional(*w) : std::nullopt;
}

// The rules of fromJson for a snapshot, its windows read one by one.
std::optional<WindowLog::Snapshot> snapshotFromStream(JsonStreamReader& reader) {
    static const std::array keys{QLatin1StringView("time"), QLatin1StringView("windows")};
    std::array<QJsonValue, 2> values;
    WindowLog::Snapshot s;
    if (!reader.readMembers(keys, values, [&](std::size_t key) {
            if (key != 1) return false;
            s.windows.clear();
            reader.readArray([&] {
                if (auto w = windowFromStream(reader)) s.windows.push_back(*w);
            });
            return true;
        }))
        return std::nullopt;
    const auto time = decodeJson<double>(values[0]);
    if (!time || !values[1].isArray()) return std::nullopt;
    s.time = *time;
    return s;
}

} // namespace

std::vector<WindowLog::Window> WindowLog::windows(double t) const {
    if (snapshots.empty()) return {};
    if (t < snapshots.front().time) return snapshots.front().windows;
    std::size_t lo = 0;
    std::size_t hi = snapshots.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (snapshots[mid].time > t)
            hi = mid - 1;
        else
            lo = mid;
    }
    return snapshots[lo].windows;
}

std::optional<WindowLog::Window> WindowLog::window(double x, double y, double t) const {
    for (const auto& w : windows(t)) {
        const auto& b = w.box;
        if (b.x <= x && x <= b.x + b.width && b.y <= y && y <= b.y + b.height) return w;
    }
    return std::nullopt;
}

QByteArray WindowLog::encoded() const {
    return compactJsonBytes(toJson(*this));
}

JsonResult<WindowLog> WindowLog::decode(const QByteArray& bytes) try {
    // The document is read as an object of its two keys, the snapshots one by one into `snapshots`
    // and standing as an empty list in `document`; fromJson then judges that small document as it
    // would the whole one.
    static const std::array keys{QLatin1StringView("interval"), QLatin1StringView("snapshots")};
    std::vector<Snapshot> snapshots;
    JsonStreamReader reader(bytes);
    const QJsonValue document = reader.readDocument([&] {
        return reader.readShallow(keys, [&](std::size_t key) {
            if (key != 1) return false;
            snapshots.clear();
            reader.readArray([&] {
                if (auto s = snapshotFromStream(reader)) snapshots.push_back(std::move(*s));
            });
            return true;
        });
    });
    if (reader.failed()) return std::unexpected(reader.error());
    auto log = fromJson(document, std::type_identity<WindowLog>{});
    if (log && document[QLatin1StringView("snapshots")].isArray()) log->snapshots = std::move(snapshots);
    return log;
} catch (const std::bad_alloc&) {
    return std::unexpected(jsonTooLargeError());
}

qint64 WindowLog::maxEncodedBytes(double duration) {
    const double seconds = std::clamp(std::isnan(duration) ? 0.0 : duration, 0.0, 24.0 * 60 * 60);
    return (qint64(1) << 20) + static_cast<qint64>(std::ceil(seconds)) * bytesPerSecond;
}

JsonResult<WindowLog> WindowLog::read(const QString& path, double duration) {
    auto bytes = readWholeFile(path, maxEncodedBytes(duration));
    if (!bytes) return std::unexpected(JsonError{{}, bytes.error().message});
    return decode(*bytes, duration);
}

JsonResult<WindowLog> WindowLog::decode(const QByteArray& bytes, double duration) {
    if (bytes.size() > maxEncodedBytes(duration))
        return std::unexpected(JsonError{
            {}, QStringLiteral("holds more than a recording of %1 seconds can produce").arg(duration)});
    return decode(bytes);
}

QJsonValue toJson(const WindowLog::Window& w) {
    return QJsonArray{qint64(w.id), roundedBoxValue(w.box.x), roundedBoxValue(w.box.y),
                      roundedBoxValue(w.box.width), roundedBoxValue(w.box.height)};
}

JsonResult<WindowLog::Window> fromJson(const QJsonValue& v, std::type_identity<WindowLog::Window>) {
    if (!v.isArray()) return std::unexpected(jsonTypeError("a list"));
    const QJsonArray a = v.toArray();
    if (a.size() != 5) return std::unexpected(jsonTypeError("a list of five numbers"));
    return windowFrom(std::array{a.at(0), a.at(1), a.at(2), a.at(3), a.at(4)});
}

QJsonValue toJson(const WindowLog::Snapshot& s) {
    return JsonObjectWriter().set("time", s.time).set("windows", s.windows);
}

JsonResult<WindowLog::Snapshot> fromJson(const QJsonValue& v, std::type_identity<WindowLog::Snapshot>) {
    JsonObjectReader r(v);
    WindowLog::Snapshot s;
    s.time = r.required<double>("time");
    if (!r.raw("windows").isArray()) r.fail(listError("windows"));
    s.windows = r.lossyList<WindowLog::Window>("windows");
    return r.result(std::move(s));
}

QJsonValue toJson(const WindowLog& log) {
    return JsonObjectWriter().set("interval", log.interval).set("snapshots", log.snapshots);
}

JsonResult<WindowLog> fromJson(const QJsonValue& v, std::type_identity<WindowLog>) {
    JsonObjectReader r(v);
    WindowLog log;
    log.interval = r.required<double>("interval");
    if (r.ok() && !r.raw("snapshots").isArray()) r.fail(listError("snapshots"));
    log.snapshots = r.lossyList<WindowLog::Snapshot>("snapshots");
    return r.result(std::move(log));
}

} // namespace nembor
