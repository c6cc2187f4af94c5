#pragma once

// The pointer log: what the pointer and the keyboard did during one recording, stored as
// "pointer.json" beside "recording.mov". Every stored time is seconds of "recording.mov" (0 is its
// first frame); positions are fractions of the captured area, origin top-left, y downward, not
// clamped.
//
// A log is an immutable value once made; any thread may read or copy it. The key tables are built
// once on first use and are safe under concurrent first access.

#include "model/ClosedRange.h"
#include "platform/core/Json.h"
#include "model/PauseTimeline.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace nembor {

struct PointerSample {
    double time = 0;
    double x = 0;
    double y = 0;

    bool operator==(const PointerSample&) const = default;
};

struct Click {
    enum class Button { left, right, other };

    double time = 0;
    double x = 0;
    double y = 0;
    Button button = Button::left;

    bool operator==(const Click&) const = default;
};

constexpr auto jsonCases(std::type_identity<Click::Button>) {
    using B = Click::Button;
    return std::array{JsonCase<B>{B::left, "left"}, JsonCase<B>{B::right, "right"},
                      JsonCase<B>{B::other, "other"}};
}

// A cursor image kept in the package: its file name there ("cursor-<n>.png"), its size and its hot
// spot in points from the top-left corner.
struct CursorShape {
    QString file;
    double width = 0;
    double height = 0;
    double hotSpotX = 0;
    double hotSpotY = 0;

    bool operator==(const CursorShape&) const = default;
};

// From `time` on, the cursor shows shapes[shape], or the standard arrow when shape is -1.
struct CursorShapeChange {
    double time = 0;
    int shape = -1;

    bool operator==(const CursorShapeChange&) const = default;
};

struct KeyPress {
    enum class Kind { letter, space, returnKey, deleteKey };

    double time = 0;
    Kind kind = Kind::letter;

    bool operator==(const KeyPress&) const = default;
};

constexpr auto jsonCases(std::type_identity<KeyPress::Kind>) {
    using K = KeyPress::Kind;
    return std::array{JsonCase<K>{K::letter, "letter"}, JsonCase<K>{K::space, "space"},
                      JsonCase<K>{K::returnKey, "returnKey"}, JsonCase<K>{K::deleteKey, "delete"}};
}

// A keyboard shortcut with Ctrl or Super, as shown to viewers: the held modifiers' symbols in the
// order ⌃ (Control), ⌥ (Alt), ⇧ (Shift), ⌘ (Super), then the key's name, nothing between them.
struct ShortcutPress {
    struct Modifiers {
        bool control = false;
        bool option = false;
        bool shift = false;
        bool command = false;
    };

    double time = 0;
    QString keys;

    bool operator==(const ShortcutPress&) const = default;

    // Names of the keys that are not shown by the character they type, keyed by X keysym.
    static const std::map<std::uint32_t, QString>& keyNames();
    // X keysyms of the modifier keys; pressing one of them alone never makes a shortcut.
    static const std::set<std::uint32_t>& modifierKeys();

    // The shortcut text for a key press, or nothing when the press makes no shortcut: a modifier
    // key, neither Control nor Command held, or a key without a name whose unmodified text is
    // empty, white space or a control character. `unmodifiedText` is what the key types without
    // modifiers.
    static std::optional<QString> displayText(Modifiers held, std::uint32_t keysym,
                                              const QString& unmodifiedText);
};

struct PointerLog {
    std::vector<PointerSample> samples;
    std::vector<Click> clicks;
    std::vector<CursorShape> shapes; // in order of first appearance; the standard arrow has none
    std::vector<CursorShapeChange> shapeChanges;
    std::vector<KeyPress> keys;
    std::vector<ShortcutPress> shortcuts;
    std::vector<double> scrolls;

    bool operator==(const PointerLog&) const = default;

    // Turns the raw lists of one recording (times in seconds on the host clock) into the stored
    // log: times inside a pause are dropped, the others lose the paused time before them and the
    // recording start (pauses in any order, overlapping or not, a pause ending before its start
    // counting as none; a binary search a record); records outside [0, duration] are dropped, except that the
    // pointer position and the cursor shape in force at the start are carried to time 0. Every list but
    // `shapes` comes out sorted by time, equal times in recorded order.
    static PointerLog assemble(const std::vector<PointerSample>& samples, const std::vector<Click>& clicks,
                               const std::vector<CursorShape>& shapes,
                               const std::vector<CursorShapeChange>& shapeChanges,
                               const std::vector<KeyPress>& keys, const std::vector<ShortcutPress>& shortcuts,
                               const std::vector<double>& scrolls,
                               const std::vector<PauseTimeline::Pause>& pauses, double recordingStart,
                               double duration);

    // Keeps the log within what read() takes for a recording `duration` seconds long
    // (maxEncodedBytes): while its package form is larger, every second record of its longest list
    // (by records; `shapes` excepted, which the changes index) is dropped, so that what is left
    // still spans the recording.
    void thinToReadLimit(double duration);

    // One window per user action, from 0.3 s before to 0.8 s after it: every click, then every key
    // press, then every shortcut, then every scroll, each in the log's order (not sorted).
    std::vector<ClosedRange> activityTimes() const;

    // "pointer.json" in the package form (all seven lists written, empty ones included).
    QByteArray encoded() const;
    // Reads the lists straight from the bytes, element by element, with the rules of fromJson: the
    // memory needed stays with the log read.
    static JsonResult<PointerLog> decode(const QByteArray& bytes);
    // The same for the log of a recording `duration` seconds long: a file larger than such a
    // recording can produce (maxEncodedBytes) fails before it is parsed.
    static JsonResult<PointerLog> decode(const QByteArray& bytes, double duration);
    // Reads and decodes the file of a recording `duration` seconds long: a file larger than such a
    // recording can produce fails on its size, before anything is read.
    static JsonResult<PointerLog> read(const QString& path, double duration);

    // The most bytes the log of a recording `duration` seconds long can take in the package form:
    // the loggers note the pointer at most highestSampleRate times a second, and clicks, keys,
    // scrolls and shape changes far less often; a floor of a mebibyte covers short recordings.
    static qint64 maxEncodedBytes(double duration);
    static constexpr double highestSampleRate = 1000; // pointer samples a second
    static constexpr qint64 bytesPerSecond = 256 * 1024;
};

// The simple records: every key written, every key required when read.
constexpr auto jsonFields(std::type_identity<PointerSample>) {
    return std::tuple{JsonField{"time", &PointerSample::time}, JsonField{"x", &PointerSample::x},
                      JsonField{"y", &PointerSample::y}};
}
constexpr auto jsonFields(std::type_identity<Click>) {
    return std::tuple{JsonField{"time", &Click::time}, JsonField{"x", &Click::x}, JsonField{"y", &Click::y},
                      JsonField{"button", &Click::button}};
}
constexpr auto jsonFields(std::type_identity<CursorShape>) {
    return std::tuple{JsonField{"file", &CursorShape::file}, JsonField{"width", &CursorShape::width},
                      JsonField{"height", &CursorShape::height},
                      JsonField{"hotSpotX", &CursorShape::hotSpotX},
                      JsonField{"hotSpotY", &CursorShape::hotSpotY}};
}
constexpr auto jsonFields(std::type_identity<CursorShapeChange>) {
    return std::tuple{JsonField{"time", &CursorShapeChange::time},
                      JsonField{"shape", &CursorShapeChange::shape}};
}
constexpr auto jsonFields(std::type_identity<KeyPress>) {
    return std::tuple{JsonField{"time", &KeyPress::time}, JsonField{"kind", &KeyPress::kind}};
}
constexpr auto jsonFields(std::type_identity<ShortcutPress>) {
    return std::tuple{JsonField{"time", &ShortcutPress::time}, JsonField{"keys", &ShortcutPress::keys}};
}

QJsonValue toJson(const PointerSample& s);
JsonResult<PointerSample> fromJson(const QJsonValue& v, std::type_identity<PointerSample>);
QJsonValue toJson(const Click& c);
JsonResult<Click> fromJson(const QJsonValue& v, std::type_identity<Click>);
QJsonValue toJson(const CursorShape& s);
// A file name that is not one plain name reads as empty: the shape stays (later changes index the
// list) but has no image.
JsonResult<CursorShape> fromJson(const QJsonValue& v, std::type_identity<CursorShape>);
QJsonValue toJson(const CursorShapeChange& c);
JsonResult<CursorShapeChange> fromJson(const QJsonValue& v, std::type_identity<CursorShapeChange>);
QJsonValue toJson(const KeyPress& k);
JsonResult<KeyPress> fromJson(const QJsonValue& v, std::type_identity<KeyPress>);
QJsonValue toJson(const ShortcutPress& s);
JsonResult<ShortcutPress> fromJson(const QJsonValue& v, std::type_identity<ShortcutPress>);

QJsonValue toJson(const PointerLog& log);
// Each of the seven keys may be missing (an empty list). A key whose value is not a list makes the
// log unreadable, except "scrolls", which then reads as empty. An unreadable element is dropped
// alone; an unreadable cursor shape is kept as a shape without an image so that the shape changes
// still point at the right shapes.
JsonResult<PointerLog> fromJson(const QJsonValue& v, std::type_identity<PointerLog>);

} // namespace nembor
