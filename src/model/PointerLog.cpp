#include "model/PointerLog.h"

#include "platform/core/Files.h"
#include "platform/core/JsonStreamReader.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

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

// The pauses of one recording, ready to look raw host-clock times up in: a binary search a time,
// whatever their number and order. A pause covers [start, end), an open one everything from its
// start on; a pause may overlap another, and one that ends before it starts counts as none.
class PauseLookup {
public:
    explicit PauseLookup(const std::vector<PauseTimeline::Pause>& pauses) {
        constexpr double open = std::numeric_limits<double>::infinity();
        std::vector<std::pair<double, double>> spans;
        for (const PauseTimeline::Pause& p : pauses) {
            if (!std::isfinite(p.start)) continue;
            const double end = p.end ? std::max(*p.end, p.start) : open;
            if (end > p.start) spans.emplace_back(p.start, end);
            if (p.end) ended_.push_back({end, end - p.start});
        }
        // The time covered: the spans joined where they overlap or touch.
        std::sort(spans.begin(), spans.end());
        for (const auto& [start, end] : spans) {
            if (!covered_.empty() && start <= covered_.back().second)
                covered_.back().second = std::max(covered_.back().second, end);
            else
                covered_.emplace_back(start, end);
        }
        // The closed pauses by their end, each with the paused time of those ending no later.
        std::stable_sort(ended_.begin(), ended_.end(),
                         [](const Ended& a, const Ended& b) { return a.end < b.end; });
        double total = 0;
        for (Ended& e : ended_)
            e.pausedBefore = total += e.pausedBefore;
    }

    // Where the time falls on the recording, or nothing when it lies inside a pause. Every pause
    // that ended by then takes its whole length away.
    std::optional<double> sourceTime(double t, double recordingStart) const {
        const auto after = std::upper_bound(covered_.begin(), covered_.end(), t,
                                            [](double time, const auto& span) { return time < span.first; });
        if (after != covered_.begin() && t < std::prev(after)->second) return std::nullopt;
        const auto ended = std::upper_bound(ended_.begin(), ended_.end(), t,
                                            [](double time, const Ended& e) { return time < e.end; });
        const double paused = ended == ended_.begin() ? 0 : std::prev(ended)->pausedBefore;
        return t - paused - recordingStart;
    }

private:
    struct Ended {
        double end = 0;
        double pausedBefore = 0; // first the pause's own length, then the running total
    };
    std::vector<std::pair<double, double>> covered_;
    std::vector<Ended> ended_;
};

// Maps every record's time, drops those in a pause, and sorts by time keeping recorded order.
template <class T>
std::vector<T> mapped(const std::vector<T>& records, const PauseLookup& pauses, double recordingStart) {
    std::vector<T> out;
    out.reserve(records.size());
    for (const T& r : records) {
        const auto t = pauses.sourceTime(r.time, recordingStart);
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

// A cursor shape whose file name is not one plain name keeps its place without an image.
CursorShape withPlainFile(CursorShape shape) {
    if (!isPlainFileName(shape.file)) shape.file.clear();
    return shape;
}

// Reads the list at the reader's cursor into `out` (replacing what an earlier list of the same key
// left there), keeping the elements `element` reads and dropping the others.
template <class T, class Read> bool readList(JsonStreamReader& reader, std::vector<T>& out, Read element) {
    out.clear();
    reader.readArray([&] {
        if (auto e = element(reader)) out.push_back(std::move(*e));
    });
    return true;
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
    const PauseLookup paused(pauses);

    // Samples: the last position before the start is carried to time 0.
    std::optional<PointerSample> before;
    for (const auto& s : mapped(samples, paused, recordingStart)) {
        if (s.time < 0) {
            before = PointerSample{0, s.x, s.y};
            continue;
        }
        if (s.time > duration) continue;
        if (log.samples.empty() && before && s.time > 0) log.samples.push_back(*before);
        log.samples.push_back(s);
    }
    if (log.samples.empty() && before) log.samples.push_back(*before);

    log.clicks = withinRecording(mapped(clicks, paused, recordingStart), duration);
    log.shapes = shapes;

    // Shape changes: the shape in force at the start (a change at 0 included) is carried to 0.
    int shapeAtStart = -1;
    for (const auto& c : mapped(shapeChanges, paused, recordingStart)) {
        if (c.time <= 0) {
            shapeAtStart = c.shape;
            continue;
        }
        if (c.time > duration) continue;
        if (log.shapeChanges.empty() && shapeAtStart != -1) log.shapeChanges.push_back({0, shapeAtStart});
        log.shapeChanges.push_back(c);
    }
    if (log.shapeChanges.empty() && shapeAtStart != -1) log.shapeChanges.push_back({0, shapeAtStart});

    log.keys = withinRecording(mapped(keys, paused, recordingStart), duration);
    log.shortcuts = withinRecording(mapped(shortcuts, paused, recordingStart), duration);

    for (double t : scrolls) {
        const auto s = paused.sourceTime(t, recordingStart);
        if (s && *s >= 0 && *s <= duration) log.scrolls.push_back(*s);
    }
    std::stable_sort(log.scrolls.begin(), log.scrolls.end());
    return log;
}

namespace {

// Drops every second element, the first kept; a lone element goes.
template <class T> void dropEverySecond(std::vector<T>& list) {
    if (list.size() == 1) return list.clear();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.size(); i += 2)
        list[kept++] = std::move(list[i]);
    list.resize(kept);
}

} // namespace

void PointerLog::thinToReadLimit(double duration) {
    const qint64 limit = maxEncodedBytes(duration);
    while (encoded().size() > limit) {
        const std::size_t longest = std::max({samples.size(), clicks.size(), shapeChanges.size(), keys.size(),
                                              shortcuts.size(), scrolls.size()});
        if (longest == 0) return; // the shapes alone: nothing to thin
        if (samples.size() == longest)
            dropEverySecond(samples);
        else if (clicks.size() == longest)
            dropEverySecond(clicks);
        else if (shapeChanges.size() == longest)
            dropEverySecond(shapeChanges);
        else if (keys.size() == longest)
            dropEverySecond(keys);
        else if (shortcuts.size() == longest)
            dropEverySecond(shortcuts);
        else
            dropEverySecond(scrolls);
    }
}

QByteArray PointerLog::encoded() const {
    return encodePackageJson(*this);
}

JsonResult<PointerLog> PointerLog::decode(const QByteArray& bytes) try {
    // The document is read as an object of the seven keys, each list read element by element into
    // `lists` and standing as an empty list in `document`; fromJson then judges that small document
    // as it would the whole one, and the lists read replace its empty ones.
    static const std::array keys{QLatin1StringView("samples"), QLatin1StringView("clicks"),
                                 QLatin1StringView("shapes"),  QLatin1StringView("shapeChanges"),
                                 QLatin1StringView("keys"),    QLatin1StringView("shortcuts"),
                                 QLatin1StringView("scrolls")};
    PointerLog lists;
    JsonStreamReader reader(bytes);
    const QJsonValue document = reader.readDocument([&] {
        return reader.readShallow(keys, [&](std::size_t key) {
            switch (key) {
            case 0:
                return readList(reader, lists.samples, fieldsFromStream<PointerSample>);
            case 1:
                return readList(reader, lists.clicks, fieldsFromStream<Click>);
            case 2:
                return readList(reader, lists.shapes, [](JsonStreamReader& r) {
                    return std::optional(
                        withPlainFile(fieldsFromStream<CursorShape>(r).value_or(CursorShape{})));
                });
            case 3:
                return readList(reader, lists.shapeChanges, fieldsFromStream<CursorShapeChange>);
            case 4:
                return readList(reader, lists.keys, fieldsFromStream<KeyPress>);
            case 5:
                return readList(reader, lists.shortcuts, fieldsFromStream<ShortcutPress>);
            default:
                return readList(reader, lists.scrolls, [](JsonStreamReader& r) {
                    const auto scroll = decodeJson<double>(r.readValue());
                    return scroll ? std::optional(*scroll) : std::nullopt;
                });
            }
        });
    });
    if (reader.failed()) return std::unexpected(reader.error());
    auto log = fromJson(document, std::type_identity<PointerLog>{});
    if (!log) return log;
    const auto take = [&](const char* key, auto& read, auto& into) {
        if (document[QLatin1StringView(key)].isArray()) into = std::move(read);
    };
    take("samples", lists.samples, log->samples);
    take("clicks", lists.clicks, log->clicks);
    take("shapes", lists.shapes, log->shapes);
    take("shapeChanges", lists.shapeChanges, log->shapeChanges);
    take("keys", lists.keys, log->keys);
    take("shortcuts", lists.shortcuts, log->shortcuts);
    take("scrolls", lists.scrolls, log->scrolls);
    return log;
} catch (const std::bad_alloc&) {
    return std::unexpected(jsonTooLargeError());
}

qint64 PointerLog::maxEncodedBytes(double duration) {
    // A day bounds any recording; the one-day figure still fits in qint64.
    const double seconds = std::clamp(std::isnan(duration) ? 0.0 : duration, 0.0, 24.0 * 60 * 60);
    return (qint64(1) << 20) + static_cast<qint64>(std::ceil(seconds)) * bytesPerSecond;
}

JsonResult<PointerLog> PointerLog::read(const QString& path, double duration) {
    auto bytes = readWholeFile(path, maxEncodedBytes(duration));
    if (!bytes) return std::unexpected(JsonError{{}, bytes.error().message});
    return decode(*bytes, duration);
}

JsonResult<PointerLog> PointerLog::decode(const QByteArray& bytes, double duration) {
    if (bytes.size() > maxEncodedBytes(duration))
        return std::unexpected(JsonError{
            {}, QStringLiteral("holds more than a recording of %1 seconds can produce").arg(duration)});
    return decode(bytes);
}

QJsonValue toJson(const PointerSample& s) {
    return fieldsToJson(s);
}

JsonResult<PointerSample> fromJson(const QJsonValue& v, std::type_identity<PointerSample>) {
    return fieldsFromJson<PointerSample>(v);
}

QJsonValue toJson(const Click& c) {
    return fieldsToJson(c);
}

JsonResult<Click> fromJson(const QJsonValue& v, std::type_identity<Click>) {
    return fieldsFromJson<Click>(v);
}

QJsonValue toJson(const CursorShape& s) {
    return fieldsToJson(s);
}

JsonResult<CursorShape> fromJson(const QJsonValue& v, std::type_identity<CursorShape>) {
    auto shape = fieldsFromJson<CursorShape>(v);
    if (shape) *shape = withPlainFile(std::move(*shape));
    return shape;
}

QJsonValue toJson(const CursorShapeChange& c) {
    return fieldsToJson(c);
}

JsonResult<CursorShapeChange> fromJson(const QJsonValue& v, std::type_identity<CursorShapeChange>) {
    return fieldsFromJson<CursorShapeChange>(v);
}

QJsonValue toJson(const KeyPress& k) {
    return fieldsToJson(k);
}

JsonResult<KeyPress> fromJson(const QJsonValue& v, std::type_identity<KeyPress>) {
    return fieldsFromJson<KeyPress>(v);
}

QJsonValue toJson(const ShortcutPress& s) {
    return fieldsToJson(s);
}

JsonResult<ShortcutPress> fromJson(const QJsonValue& v, std::type_identity<ShortcutPress>) {
    return fieldsFromJson<ShortcutPress>(v);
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
