#pragma once

// Reads one JSON document straight from its bytes, without building it: the caller pulls the
// values it wants as the reader meets them, and the reader checks and drops the rest. It accepts
// and refuses exactly what parseJson does (the same syntax with its leniencies, the same nesting
// limit, the same numbers), words its first fault as parseJson does, and gives numbers and texts
// as the same QJsonValues. Memory stays with what the caller keeps, so a long list can be read
// into a vector element by element.
//
// Once a fault is met every later read gives nothing, and the loops end: the caller reads on
// without checking and asks failed() at the end. A reader belongs to one thread; the bytes must
// outlive it.

#include "platform/core/Json.h"

#include <QByteArrayView>
#include <QJsonParseError>
#include <QLatin1StringView>

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace nembor {

class JsonStreamReader {
public:
    explicit JsonStreamReader(QByteArrayView bytes);
    // The reader only views the bytes: they must outlive it.
    explicit JsonStreamReader(QByteArray&&) = delete;

    bool failed() const { return fault_ != QJsonParseError::NoError; }
    // The first fault, as parseJson tells it.
    JsonError error() const;

    // Reads the whole document: `top()` is called once at its top-level value, which must be an
    // object or a list, reads it and gives the result; only white space may follow it.
    template <class F> auto readDocument(F&& top) -> decltype(top()) {
        decltype(top()) result{};
        if (beginDocument()) result = top();
        endDocument();
        return result;
    }

    // What the value at the cursor is.
    bool atObject() const { return !failed() && p_ < end_ && *p_ == '{'; }
    bool atArray() const { return !failed() && p_ < end_ && *p_ == '['; }

    // Reads the list at the cursor (atArray()): `element()` is called at each element and must read it.
    template <class F> void readArray(F&& element) {
        for (bool more = enterArray(); more; more = nextElement())
            element();
    }
    // Reads the object at the cursor (atObject()): `member()` is called at each member's value and
    // must read it; keyIs() tells the member's key.
    template <class F> void readObject(F&& member) {
        for (bool more = enterObject(); more; more = nextMember())
            member();
    }
    bool keyIs(QLatin1StringView key) const;

    // Reads the value at the cursor: a number, a text, true, false or null as itself, a list or an
    // object (checked through) as an empty one of its kind.
    QJsonValue readValue();
    void skipValue() { value(nullptr); }

    // Reads the value at the cursor as an object of the members named in `keys`: values[i] becomes
    // the last value of keys[i] as readValue() gives it, or is left as it was. A member whose value
    // is a list is offered to `list(i)` first, which may read the list itself and return true; the
    // value then is an empty list. False when the value is not an object (it is read and dropped).
    template <class F>
    bool readMembers(std::span<const QLatin1StringView> keys, std::span<QJsonValue> values, F&& list) {
        if (!atObject()) {
            skipValue();
            return false;
        }
        readObject([&] {
            for (std::size_t i = 0; i < keys.size(); ++i)
                if (keyIs(keys[i])) {
                    values[i] = atArray() && list(i) ? QJsonValue(QJsonArray()) : readValue();
                    return;
                }
            skipValue();
        });
        return true;
    }
    bool readMembers(std::span<const QLatin1StringView> keys, std::span<QJsonValue> values) {
        return readMembers(keys, values, [](std::size_t) { return false; });
    }

    // Reads the value at the cursor as a small document: an object of the members named in `keys`
    // (as readMembers gives them), or the value as readValue() gives it when it is not an object.
    template <class F> QJsonValue readShallow(std::span<const QLatin1StringView> keys, F&& list) {
        if (!atObject()) return readValue();
        std::vector<QJsonValue> values(keys.size(), QJsonValue(QJsonValue::Undefined));
        readMembers(keys, values, std::forward<F>(list));
        QJsonObject object;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!values[i].isUndefined()) object.insert(keys[i], values[i]);
        return object;
    }

private:
    bool beginDocument();
    void endDocument();
    bool enterArray();
    bool nextElement();
    bool enterObject();
    bool nextMember();
    bool memberKey();
    void value(QJsonValue* out);
    bool literal(const char* rest, std::ptrdiff_t needed);
    bool text(QString* out, QByteArrayView* ascii);
    bool escape(char32_t* code);
    bool utf8(char32_t* code);
    bool number(QJsonValue* out);
    bool eatSpace();
    char nextToken();
    bool fail(QJsonParseError::ParseError fault);

    const char* p_;
    const char* end_;
    int depth_ = 0;
    QJsonParseError::ParseError fault_ = QJsonParseError::NoError;
    QByteArrayView asciiKey_; // the member's key when plain ASCII, else null and the key in key_
    QString key_;
};

// A record that lists its fields (jsonFields), read from the value at the cursor by the rules of
// fieldsFromJson: nothing when the value is not an object or a field is missing or unreadable.
template <class T> std::optional<T> fieldsFromStream(JsonStreamReader& reader) {
    static constexpr auto fields = jsonFields(std::type_identity<T>{});
    static constexpr std::size_t count = std::tuple_size_v<std::remove_const_t<decltype(fields)>>;
    static const auto keys = std::apply(
        [](const auto&... f) { return std::array<QLatin1StringView, count>{QLatin1StringView(f.key)...}; },
        fields);
    std::array<QJsonValue, count> values;
    if (!reader.readMembers(keys, values)) return std::nullopt;
    T record;
    const auto read = [&record](const auto& field, const QJsonValue& v) {
        auto decoded = JsonCodec<std::remove_cvref_t<decltype(record.*field.member)>>::decode(v);
        if (decoded) record.*field.member = std::move(*decoded);
        return decoded.has_value();
    };
    const bool ok = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (read(std::get<I>(fields), values[I]) && ...);
    }
    (std::make_index_sequence<count>{});
    if (!ok) return std::nullopt;
    return record;
}

} // namespace nembor
