#include "model/PointerLog.h"

#include "platform/core/Files.h"

#include <QCoreApplication>

#include <algorithm>

#include <cmath>
namespace nembor {

namespace {

// X keysym values (as in <X11/keysymdef.h>), written here so that the model needs no X headers.
namespace keysym {
constexpr std::uint32_t space = 0x0020;
constexpr std::uint32_t backSpace = 0xff08;
constexpr std::uint32_t tab = 0xff09;
constexpr std::uint32_t returnKey = 0xff0d;
constexpr std::uint32_t escape = 0xff1b;
constexpr std::uint32_t home = 0xff50;
constexpr std::uint32_t left = 0xff51;
constexpr std::uint32_t up = 0xff52;
constexpr std::uint32_t right = 0xff53;
constexpr std::uint32_t down = 0xff54;
constexpr std::uint32_t pageUp = 0xff55;
constexpr std::uint32_t pageDown = 0xff56;
constexpr std::uint32_t end = 0xff57;
constexpr std::uint32_t keypadEnter = 0xff8d;
constexpr std::uint32_t f1 = 0xffbe; // F1 to F12 follow one another
constexpr std::uint32_t deleteKey = 0xffff;
constexpr std::uint32_t level3Shift = 0xfe03; // AltGr, the right Alt of many layouts
constexpr std::uint32_t shiftLeft = 0xffe1;   // Shift_L .. Hyper_R: Shift, Control, Caps Lock,
constexpr std::uint32_t hyperRight = 0xffee;  // Shift Lock, Meta, Alt, Super and Hyper, left and right
} // namespace keysym

const QChar controlSymbol(0x2303);
const QChar optionSymbol(0x2325);
const QChar shiftSymbol(0x21E7);
const QChar commandSymbol(0x2318);

// Where a raw host-clock time falls on the recording, or nothing when it lies inside a pause
// (a pause covers [start, end), an open one everything from its start on).
std::optional<double> sourceTime(double t, const std::vector<PauseTimeline::Pause>& pauses,
                                 double recordingStart) {
    double paused = 0;
    for (const auto& p : pauses) {
        if (p.start <= t && (!p.end || t < *p.end)) return std::nullopt;
        if (p.start < t) paused += (p.end ? std::min(t, *p.end) : t) - p.start;
    }
    return t - paused - recordingStart;
}

// Maps every record's time, drops those in a pause, and sorts by time keeping recorded order.
template <class T>
std::vector<T> mapped(const std::vector<T>& records, const std::vector<PauseTimeline::Pause>& pauses,
                      double recordingStart) {
    std::vector<T> out;
    out.reserve(records.size());
    for (const T& r : records) {
        const auto t = sourceTime(r.time, pauses, recordingStart);
        if (!t) continue;
        T m = r;
        m.time = *t;
        out.push_back(std::move(m));
    }
    std::stable_sort(out.begin(), out.end(), [](const T& a, const T& b) { return a.time < b.time; });
    return out;
}

template <class T> std::vector<T> withinRecording(std::vector<T> records, double duration) {
    std::erase_if(records, [duration](const T& r) { return r.time < 0 || r.time > duration; });
    return records;
}

} // namespace

const std::map<std::uint32_t, QString>& ShortcutPress::keyNames() {
    static const std::map<std::uint32_t, QString> names = [] {
        std::map<std::uint32_t, QString> n{
            {keysym::returnKey, QString(QChar(0x21A9))},
            {keysym::keypadEnter, QString(QChar(0x2324))},
            {keysym::tab, QString(QChar(0x21E5))},
            //: Keyboard key
            {keysym::space, QCoreApplication::translate("ShortcutPress", "Space")},
            {keysym::backSpace, QString(QChar(0x232B))},
            {keysym::deleteKey, QString(QChar(0x2326))},
            {keysym::escape, QString(QChar(0x238B))},
            {keysym::left, QString(QChar(0x2190))},
            {keysym::right, QString(QChar(0x2192))},
            {keysym::down, QString(QChar(0x2193))},
            {keysym::up, QString(QChar(0x2191))},
            {keysym::home, QString(QChar(0x2196))},
            {keysym::end, QString(QChar(0x2198))},
            {keysym::pageUp, QString(QChar(0x21DE))},
            {keysym::pageDown, QString(QChar(0x21DF))},
        };
        for (std::uint32_t i = 0; i < 12; ++i)
            n.emplace(keysym::f1 + i, QStringLiteral("F%1").arg(i + 1));
        return n;
    }();
    return names;
}

const std::set<std::uint32_t>& ShortcutPress::modifierKeys() {
    static const std::set<std::uint32_t> keys = [] {
        std::set<std::uint32_t> k{keysym::level3Shift};
        for (std::uint32_t s = keysym::shiftLeft; s <= keysym::hyperRight; ++s)
            k.insert(s);
        return k;
    }();
    return keys;
}

std::optional<QString> ShortcutPress::displayText(Modifiers held, std::uint32_t keysym,
                                                  const QString& unmodifiedText) {
    if (!held.control && !held.command) return std::nullopt;
    if (modifierKeys().contains(keysym)) return std::nullopt;
    QString name;
    if (const auto it = keyNames().find(keysym); it != keyNames().end()) {
        name = it->second;
    } else {
        if (unmodifiedText.isEmpty()) return std::nullopt;
        const char32_t first = unmodifiedText.toUcs4().value(0);
        if (first < 32 || QChar::isSpace(first)) return std::nullopt;
        name = QString::fromUcs4(&first, 1).toUpper();
    }
    QString text;
    if (held.control) text += controlSymbol;
    if (held.option) text += optionSymbol;
    if (held.shift) text += shiftSymbol;
    if (held.command) text += commandSymbol;
    return text + name;
}

PointerLog PointerLog::assemble(const std::vector<PointerSample>& samples, const std::vector<Click>& clicks,
                                const std::vector<CursorShape>& shapes,
                                const std::vector<CursorShapeChange>& shapeChanges,
                                const std::vector<KeyPress>& keys,
                                const std::vector<ShortcutPress>& shortcuts,
                                const std::vector<double>& scrolls,
                                const std::vector<PauseTimeline::Pause>& pauses, double recordingStart,
                                double duration) {
    PointerLog log;

    // Samples: the last position before the start is carried to time 0.
    std::optional<PointerSample> before;
    for (const auto& s : mapped(samples, pauses, recordingStart)) {
        if (s.time < 0) {
            before = PointerSample{0, s.x, s.y};
            continue;
        }
        if (s.time > duration) continue;
        if (log.samples.empty() && before && s.time > 0) log.samples.push_back(*before);
        log.samples.push_back(s);
    }
    if (log.samples.empty() && before) log.samples.push_back(*before);

    log.clicks = withinRecording(mapped(clicks, pauses, recordingStart), duration);
    log.shapes = shapes;

    // Shape changes: the shape in force at the start (a change at 0 included) is carried to 0.
    int shapeAtStart = -1;
    for (const auto& c : mapped(shapeChanges, pauses, recordingStart)) {
        if (c.time <= 0) {
            shapeAtStart = c.shape;
            continue;
        }
        if (c.time > duration) continue;
        if (log.shapeChanges.empty() && shapeAtStart != -1) log.shapeChanges.push_back({0, shapeAtStart});
        log.shapeChanges.push_back(c);
    }
    if (log.shapeChanges.empty() && shapeAtStart != -1) log.shapeChanges.push_back({0, shapeAtStart});

    log.keys = withinRecording(mapped(keys, pauses, recordingStart), duration);
    log.shortcuts = withinRecording(mapped(shortcuts, pauses, recordingStart), duration);

    for (double t : scrolls) {
        const auto s = sourceTime(t, pauses, recordingStart);
        if (s && *s >= 0 && *s <= duration) log.scrolls.push_back(*s);
    }
    std::stable_sort(log.scrolls.begin(), log.scrolls.end());
    return log;
}

QByteArray PointerLog::encoded() const {
    return encodePackageJson(*this);
}

JsonResult<PointerLog> PointerLog::decode(const QByteArray& bytes) {
    return decodeJsonBytes<PointerLog>(bytes);
}

qint64 PointerLog::maxEncodedBytes(double duration) {
    // A day bounds any recording; the one-day figure still fits in qint64.
    const double seconds = std::clamp(std::isnan(duration) ? 0.0 : duration, 0.0, 24.0 * 60 * 60);
    return (qint64(1) << 20) + static_cast<qint64>(std::ceil(seconds)) * bytesPerSecond;
}

JsonResult<PointerLog> PointerLog::decode(const QByteArray& bytes, double duration) {
    if (bytes.size() > maxEncodedBytes(duration))
        return std::unexpected(JsonError{
            {}, QStringLiteral("holds more than a recording of %1 seconds can produce").arg(duration)});
    return decode(bytes);
}

QJsonValue toJson(const PointerSample& s) {
    return JsonObjectWriter().set("time", s.time).set("x", s.x).set("y", s.y);
}

JsonResult<PointerSample> fromJson(const QJsonValue& v, std::type_identity<PointerSample>) {
    JsonObjectReader r(v);
    PointerSample s;
    s.time = r.required<double>("time");
    s.x = r.required<double>("x");
    s.y = r.required<double>("y");
    return r.result(std::move(s));
}

QJsonValue toJson(const Click& c) {
    return JsonObjectWriter().set("time", c.time).set("x", c.x).set("y", c.y).set("button", c.button);
}

JsonResult<Click> fromJson(const QJsonValue& v, std::type_identity<Click>) {
    JsonObjectReader r(v);
    Click c;
    c.time = r.required<double>("time");
    c.x = r.required<double>("x");
    c.y = r.required<double>("y");
    c.button = r.required<Click::Button>("button");
    return r.result(std::move(c));
}

QJsonValue toJson(const CursorShape& s) {
    return JsonObjectWriter()
        .set("file", s.file)
        .set("width", s.width)
        .set("height", s.height)
        .set("hotSpotX", s.hotSpotX)
        .set("hotSpotY", s.hotSpotY);
}

JsonResult<CursorShape> fromJson(const QJsonValue& v, std::type_identity<CursorShape>) {
    JsonObjectReader r(v);
    CursorShape s;
    s.file = r.required<QString>("file");
    s.width = r.required<double>("width");
    s.height = r.required<double>("height");
    s.hotSpotX = r.required<double>("hotSpotX");
    s.hotSpotY = r.required<double>("hotSpotY");
    if (!isPlainFileName(s.file)) s.file.clear();
    return r.result(std::move(s));
}

QJsonValue toJson(const CursorShapeChange& c) {
    return JsonObjectWriter().set("time", c.time).set("shape", c.shape);
}

JsonResult<CursorShapeChange> fromJson(const QJsonValue& v, std::type_identity<CursorShapeChange>) {
    JsonObjectReader r(v);
    CursorShapeChange c;
    c.time = r.required<double>("time");
    c.shape = r.required<int>("shape");
    return r.result(std::move(c));
}

QJsonValue toJson(const KeyPress& k) {
    return JsonObjectWriter().set("time", k.time).set("kind", k.kind);
}

JsonResult<KeyPress> fromJson(const QJsonValue& v, std::type_identity<KeyPress>) {
    JsonObjectReader r(v);
    KeyPress k;
    k.time = r.required<double>("time");
    k.kind = r.required<KeyPress::Kind>("kind");
    return r.result(std::move(k));
}

QJsonValue toJson(const ShortcutPress& s) {
    return JsonObjectWriter().set("time", s.time).set("keys", s.keys);
}

JsonResult<ShortcutPress> fromJson(const QJsonValue& v, std::type_identity<ShortcutPress>) {
    JsonObjectReader r(v);
    ShortcutPress s;
    s.time = r.required<double>("time");
    s.keys = r.required<QString>("keys");
    return r.result(std::move(s));
}

QJsonValue toJson(const PointerLog& log) {
    return JsonObjectWriter()
        .set("samples", log.samples)
        .set("clicks", log.clicks)
        .set("shapes", log.shapes)
        .set("shapeChanges", log.shapeChanges)
        .set("keys", log.keys)
        .set("shortcuts", log.shortcuts)
        .set("scrolls", log.scrolls);
}

JsonResult<PointerLog> fromJson(const QJsonValue& v, std::type_identity<PointerLog>) {
    JsonObjectReader r(v);
    if (!r.ok()) return std::unexpected(r.error());
    PointerLog log;
    // A present value must be a list; its unreadable elements are dropped one by one.
    auto list = [&r]<class T>(const char* key, std::type_identity<T>) {
        if (r.has(key) && !r.raw(key).isArray())
            r.fail(JsonError{QString::fromLatin1(key), QStringLiteral("is not a list")});
        return r.lossyList<T>(key);
    };
    log.samples = list("samples", std::type_identity<PointerSample>{});
    log.clicks = list("clicks", std::type_identity<Click>{});
    log.shapeChanges = list("shapeChanges", std::type_identity<CursorShapeChange>{});
    log.keys = list("keys", std::type_identity<KeyPress>{});
    log.shortcuts = list("shortcuts", std::type_identity<ShortcutPress>{});
    log.scrolls = r.lossyList<double>("scrolls");

    if (r.has("shapes") && !r.raw("shapes").isArray())
        r.fail(JsonError{QStringLiteral("shapes"), QStringLiteral("is not a list")});
    for (const auto& element : r.raw("shapes").toArray())
        log.shapes.push_back(decodeJson<CursorShape>(element).value_or(CursorShape{}));
    return r.result(std::move(log));
}

std::vector<ClosedRange> PointerLog::activityTimes() const {
    std::vector<ClosedRange> windows;
    windows.reserve(clicks.size() + keys.size() + shortcuts.size() + scrolls.size());
    const auto add = [&](double t) { windows.push_back({t - 0.3, t + 0.8}); };
    for (const Click& click : clicks)
        add(click.time);
    for (const KeyPress& key : keys)
        add(key.time);
    for (const ShortcutPress& shortcut : shortcuts)
        add(shortcut.time);
    for (double scroll : scrolls)
        add(scroll);
    return windows;
}

} // namespace nembor
