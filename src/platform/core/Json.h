#pragma once

// JSON coding shared by every stored record.
//
// A record type T takes part by declaring, in its own namespace,
//     QJsonValue toJson(const T&);
//     std::expected<T, JsonError> fromJson(const QJsonValue&, std::type_identity<T>);
// and an enumeration whose case names are its stored values by declaring
//     constexpr auto jsonCases(std::type_identity<E>) { return std::array{JsonCase<E>{E::a, "a"}, ...}; }
// That one table also holds what the user sees of a case, where it is shown: its title and a help
// sentence, as untranslated sources (QT_TRANSLATE_NOOP) that caseTitle() and caseHelp() translate.
// A simple record whose keys all are required may list them once,
//     constexpr auto jsonFields(std::type_identity<T>) { return std::tuple{JsonField{"key", &T::member},
//     ...}; }
// and define toJson and fromJson with fieldsToJson() and fieldsFromJson().
// Numbers, texts, booleans, dates, UUIDs, lists and optionals are handled here.
//
// Dates are ISO 8601 internet date-time texts in UTC to the whole second ("2025-03-01T09:30:00Z");
// a text in any other form does not read. UUIDs are written as canonical upper-case text and read
// in either case. Optional values are left out when absent; a missing key and a null read alike.
//
// Everything here is plain functions on values: any thread may call them.

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <expected>
#include <limits>
#include <new>
#include <optional>
#include <tuple>
#include <type_traits>
#include <vector>

namespace nembor {

// Why a value could not be read: the path of the key that failed and what was wrong with it.
struct JsonError {
    QString path;    // such as "steps[2].title"; empty at the top level
    QString problem; // such as "is missing" or "is not a number"

    QString message() const { return path.isEmpty() ? problem : path + QLatin1Char(' ') + problem; }
    JsonError within(const QString& outer) const;
};

template <class T> using JsonResult = std::expected<T, JsonError>;

template <class E> struct JsonCase {
    E value;
    const char* text;                          // the stored name
    const char* title = nullptr;               // the name shown for the case, untranslated
    const char* help = nullptr;                // one sentence that says what it does, untranslated
    const char* titleDisambiguation = nullptr; // tells two equal titles apart for translators
};

// A key of a simple record and the member it holds.
template <class T, class M> struct JsonField {
    const char* key;
    M T::*member;
};

QString dateToJsonText(const QDateTime& date);
std::optional<QDateTime> dateFromJsonText(const QString& text);
QString uuidToJsonText(const QUuid& id);
std::optional<QUuid> uuidFromJsonText(const QString& text);

// A date cut to the whole second in UTC, as it comes back from a file.
QDateTime wholeSecondUtc(const QDateTime& date);

template <class E>
concept JsonEnum = std::is_enum_v<E> && requires {
    jsonCases(std::type_identity<E>{});
};

template <class T>
concept JsonRecord = requires(const T& t, const QJsonValue& v) {
    { toJson(t) } -> std::convertible_to<QJsonValue>;
    { fromJson(v, std::type_identity<T>{}) } -> std::same_as<JsonResult<T>>;
};

template <class T> struct JsonCodec;

// Room reserved for a decoded list before its elements are read. A list's length says nothing of
// what its elements decode to (four million "{}" decode to gigabytes of records, or to nothing
// when they fail), so the vector grows with what it actually holds past this.
inline constexpr qsizetype kJsonListReserve = 1024;

template <class T> QJsonValue encodeJson(const T& value) {
    return JsonCodec<T>::encode(value);
}
template <class T> JsonResult<T> decodeJson(const QJsonValue& value) {
    return JsonCodec<T>::decode(value);
}

template <class E> const char* jsonText(E value) {
    for (const auto& c : jsonCases(std::type_identity<E>{}))
        if (c.value == value) return c.text;
    return "";
}
template <class E> std::optional<E> jsonCaseNamed(const QString& text) {
    for (const auto& c : jsonCases(std::type_identity<E>{}))
        if (text == QLatin1String(c.text)) return c.value;
    return std::nullopt;
}

// The case's title and help from its table, translated in `context`; empty where the table has none.
template <class E> QString caseTitle(E value, const char* context) {
    for (const auto& c : jsonCases(std::type_identity<E>{}))
        if (c.value == value)
            return c.title ? QCoreApplication::translate(context, c.title, c.titleDisambiguation) : QString();
    return {};
}
template <class E> QString caseHelp(E value, const char* context) {
    for (const auto& c : jsonCases(std::type_identity<E>{}))
        if (c.value == value) return c.help ? QCoreApplication::translate(context, c.help) : QString();
    return {};
}

// Kept cheap: lenient lists meet it once per unreadable element.
inline JsonError jsonTypeError(const char* expected) {
    return JsonError{{}, QLatin1String("is not ") + QLatin1String(expected)};
}

template <> struct JsonCodec<double> {
    static QJsonValue encode(double v) { return v; }
    static JsonResult<double> decode(const QJsonValue& v) {
        if (!v.isDouble()) return std::unexpected(jsonTypeError("a number"));
        return v.toDouble();
    }
};

template <> struct JsonCodec<std::int64_t> {
    static QJsonValue encode(std::int64_t v) { return qint64(v); }
    static JsonResult<std::int64_t> decode(const QJsonValue& v) {
        if (!v.isDouble()) return std::unexpected(jsonTypeError("a whole number"));
        const QVariant var = v.toVariant();
        if (var.typeId() == QMetaType::LongLong) return var.toLongLong();
        const double d = v.toDouble();
        if (std::trunc(d) != d || std::abs(d) >= 9.2e18)
            return std::unexpected(jsonTypeError("a whole number"));
        return static_cast<std::int64_t>(d);
    }
};

template <> struct JsonCodec<int> {
    static QJsonValue encode(int v) { return v; }
    static JsonResult<int> decode(const QJsonValue& v) {
        auto wide = JsonCodec<std::int64_t>::decode(v);
        if (!wide) return std::unexpected(wide.error());
        if (*wide < std::numeric_limits<int>::min() || *wide > std::numeric_limits<int>::max())
            return std::unexpected(jsonTypeError("a whole number in range"));
        return static_cast<int>(*wide);
    }
};

template <> struct JsonCodec<bool> {
    static QJsonValue encode(bool v) { return v; }
    static JsonResult<bool> decode(const QJsonValue& v) {
        if (!v.isBool()) return std::unexpected(jsonTypeError("true or false"));
        return v.toBool();
    }
};

template <> struct JsonCodec<QString> {
    static QJsonValue encode(const QString& v) { return v; }
    static JsonResult<QString> decode(const QJsonValue& v) {
        if (!v.isString()) return std::unexpected(jsonTypeError("a text"));
        return v.toString();
    }
};

template <> struct JsonCodec<QDateTime> {
    static QJsonValue encode(const QDateTime& v) { return dateToJsonText(v); }
    static JsonResult<QDateTime> decode(const QJsonValue& v) {
        if (!v.isString()) return std::unexpected(jsonTypeError("a date text"));
        auto date = dateFromJsonText(v.toString());
        if (!date) return std::unexpected(jsonTypeError("an ISO 8601 date to the whole second"));
        return *date;
    }
};

template <> struct JsonCodec<QUuid> {
    static QJsonValue encode(const QUuid& v) { return uuidToJsonText(v); }
    static JsonResult<QUuid> decode(const QJsonValue& v) {
        if (!v.isString()) return std::unexpected(jsonTypeError("an identifier text"));
        auto id = uuidFromJsonText(v.toString());
        if (!id) return std::unexpected(jsonTypeError("a well-formed identifier"));
        return *id;
    }
};

template <JsonEnum E> struct JsonCodec<E> {
    static QJsonValue encode(E v) { return QString::fromLatin1(jsonText(v)); }
    static JsonResult<E> decode(const QJsonValue& v) {
        if (!v.isString()) return std::unexpected(jsonTypeError("a text"));
        auto e = jsonCaseNamed<E>(v.toString());
        if (!e) return std::unexpected(JsonError{{}, QStringLiteral("names no known case")});
        return *e;
    }
};

template <JsonRecord T> struct JsonCodec<T> {
    static QJsonValue encode(const T& v) { return toJson(v); }
    static JsonResult<T> decode(const QJsonValue& v) { return fromJson(v, std::type_identity<T>{}); }
};

// A list reads whole or not at all: the first unreadable element fails it.
// Use JsonObjectReader::lossyList where one bad element must cost only that element.
template <class T> struct JsonCodec<std::vector<T>> {
    static QJsonValue encode(const std::vector<T>& v) {
        QJsonArray a;
        for (const auto& e : v)
            a.append(JsonCodec<T>::encode(e));
        return a;
    }
    static JsonResult<std::vector<T>> decode(const QJsonValue& v) {
        if (!v.isArray()) return std::unexpected(jsonTypeError("a list"));
        const QJsonArray a = v.toArray();
        std::vector<T> out;
        out.reserve(std::min(a.size(), kJsonListReserve));
        for (qsizetype i = 0; i < a.size(); ++i) {
            auto e = JsonCodec<T>::decode(a.at(i));
            if (!e) return std::unexpected(e.error().within(QStringLiteral("[%1]").arg(i)));
            out.push_back(std::move(*e));
        }
        return out;
    }
};

// Reads the keys of one JSON object. Required and optional reads remember the first failure
// (ok() turns false); tolerant reads never fail and fall back to a default.
class JsonObjectReader {
public:
    explicit JsonObjectReader(const QJsonValue& value);

    bool ok() const { return !error_; }
    const JsonError& error() const { return *error_; }
    // The record built from the reads, or the first failure.
    template <class T> JsonResult<T> result(T&& record) const {
        if (error_) return std::unexpected(*error_);
        return std::forward<T>(record);
    }

    bool has(const char* key) const; // present and not null
    QJsonValue raw(const char* key) const { return object_.value(QLatin1String(key)); }
    const QJsonObject& object() const { return object_; }

    // Missing, null or unreadable: the read fails. Once the reader has failed, later reads are
    // skipped (they give T{}): the record is lost anyway, and the first failure is the one told.
    template <class T> T required(const char* key) {
        if (error_) return T{};
        if (!has(key)) {
            fail(JsonError{QString::fromLatin1(key), QStringLiteral("is missing")});
            return T{};
        }
        auto v = JsonCodec<T>::decode(raw(key));
        if (!v) {
            fail(v.error().within(QString::fromLatin1(key)));
            return T{};
        }
        return std::move(*v);
    }

    // Missing or null: absent. Present but unreadable: the read fails.
    template <class T> std::optional<T> optional(const char* key) {
        if (error_ || !has(key)) return std::nullopt;
        auto v = JsonCodec<T>::decode(raw(key));
        if (!v) {
            fail(v.error().within(QString::fromLatin1(key)));
            return std::nullopt;
        }
        return std::move(*v);
    }

    // Missing, null or unreadable: the fallback. Never fails.
    template <class T> T value(const char* key, T fallback) const {
        if (!has(key)) return fallback;
        auto v = JsonCodec<T>::decode(raw(key));
        return v ? std::move(*v) : std::move(fallback);
    }

    // Missing, null or unreadable: absent. Never fails.
    template <class T> std::optional<T> valueIfReadable(const char* key) const {
        if (!has(key)) return std::nullopt;
        auto v = JsonCodec<T>::decode(raw(key));
        if (!v) return std::nullopt;
        return std::move(*v);
    }

    // A list whose unreadable elements are dropped one by one; a missing, null or non-list value
    // gives the fallback. Never fails.
    template <class T> std::vector<T> lossyList(const char* key, std::vector<T> fallback = {}) const {
        if (!has(key) || !raw(key).isArray()) return fallback;
        return lossyListOf<T>(raw(key).toArray());
    }

    template <class T> static std::vector<T> lossyListOf(const QJsonArray& array) {
        std::vector<T> out;
        out.reserve(std::min(array.size(), kJsonListReserve));
        for (const auto& element : array) {
            auto e = JsonCodec<T>::decode(element);
            if (e) out.push_back(std::move(*e));
        }
        return out;
    }

    void fail(JsonError error) {
        if (!error_) error_ = std::move(error);
    }

private:
    QJsonObject object_;
    std::optional<JsonError> error_;
};

// Builds one JSON object; optional values are left out when absent.
class JsonObjectWriter {
public:
    template <class T> JsonObjectWriter& set(const char* key, const T& value) {
        object_.insert(QLatin1String(key), JsonCodec<T>::encode(value));
        return *this;
    }
    template <class T> JsonObjectWriter& set(const char* key, const std::optional<T>& value) {
        if (value) object_.insert(QLatin1String(key), JsonCodec<T>::encode(*value));
        return *this;
    }
    JsonObjectWriter& set(const char* key, const char* text) {
        object_.insert(QLatin1String(key), QString::fromUtf8(text));
        return *this;
    }
    JsonObjectWriter& setRaw(const char* key, const QJsonValue& value) {
        object_.insert(QLatin1String(key), value);
        return *this;
    }
    QJsonObject object() const { return object_; }
    operator QJsonValue() const { return object_; }

private:
    QJsonObject object_;
};

// A record that lists its fields (jsonFields): every key written, and every key required when read.
template <class T> QJsonValue fieldsToJson(const T& record) {
    JsonObjectWriter writer;
    std::apply([&](const auto&... field) { (writer.set(field.key, record.*field.member), ...); },
               jsonFields(std::type_identity<T>{}));
    return writer;
}
template <class T> JsonResult<T> fieldsFromJson(const QJsonValue& value) {
    JsonObjectReader reader(value);
    T record;
    std::apply(
        [&](const auto&... field) {
            ((record.*field.member =
                  reader.required<std::remove_cvref_t<decltype(record.*field.member)>>(field.key)),
             ...);
        },
        jsonFields(std::type_identity<T>{}));
    return reader.result(std::move(record));
}

// Text forms of a whole document.
//
// The package form: indented, keys in sorted order. Every package JSON file except the window log
// and the audio levels is written in it.
QByteArray packageJsonBytes(const QJsonValue& document);
// The compact form, keys in any order.
QByteArray compactJsonBytes(const QJsonValue& document);
// Parses a document; fails with a sentence when the bytes are not JSON or do not fit in memory.
JsonResult<QJsonValue> parseJson(const QByteArray& bytes);

// The failure told when reading a document ran out of memory.
JsonError jsonTooLargeError();

template <class T> QByteArray encodePackageJson(const T& value) {
    return packageJsonBytes(encodeJson(value));
}
// Parses and decodes a document. Running out of memory on the way is a failure like any other:
// no allocation failure leaves a reader.
template <class T> JsonResult<T> decodeJsonBytes(const QByteArray& bytes) {
    try {
        auto doc = parseJson(bytes);
        if (!doc) return std::unexpected(doc.error());
        return decodeJson<T>(*doc);
    } catch (const std::bad_alloc&) {
        return std::unexpected(jsonTooLargeError());
    }
}

} // namespace nembor
