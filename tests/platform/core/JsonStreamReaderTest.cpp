#include "platform/core/JsonStreamReader.h"

#include <gtest/gtest.h>

#include <bit>

namespace nembor {
namespace {

// Reads the whole document, keeping nothing.
JsonStreamReader skimmed(const QByteArray& bytes) {
    JsonStreamReader reader(bytes);
    reader.readDocument([&] {
        reader.skipValue();
        return 0;
    });
    return reader;
}

QByteArray nested(int depth, const QByteArray& inner = {}) {
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

TEST(JsonStreamReader, AcceptsAndRefusesWhatTheDocumentParserDoesWithItsWords) {
    const char* const texts[] = {
        // well formed, with the parser's leniencies
        "{}", " [ ] ", "\xef\xbb\xbf[1]", "\t\r\n[1]\n", "[1.]", "[-.5]", "[.5]", "[1.e5]", "[\"\\q\\/\"]",
        "[\"a\x01\"]", "{\"a\":1,\"a\":[2]}", "[\"\\ud800\"]", "[\"\xef\xbf\xbe\"]", "[4.9e-324]",
        // not a document
        "", "1", "\"s\"", "null", "\xef\xbb\xbf", "[1]x", "[]]", "{}}", "[1\x0b]",
        // truncated
        "[", "{", "[1", "[1,", "[\"ab\"", "[\"a\\n\"", "[\"abc\\", "[\"\\u0041", "[\"\\u004", "{\"a",
        "{\"a\"", "{\"a\":", "{\"a\":1", "[nul", "[null", "[true", "[fals", "[false", "[[]",
        // misplaced and missing pieces
        "[,]", "[1,]", "{\"a\":}", "{\"a\":]}", "{\"a\":,}", "{,}", "{1}", "{\"a\":1,}", "{\"a\":1,2}",
        "[1 2]", "[01]", "[0x10]", "{\"a\" 1}", "{\"a\"::1}", "[\"a\":1]", "[}]", "[1}", "{\"a\":1]", "[x]",
        "[tru]", "[nulll]",
        // numbers
        "[-]", "[+1]", "[--1]", "[1e]", "[1e+]", "[.]", "[1e400]", "[-1e400]", "[1e-400]",
        // texts
        "[\"\\u12\"]", "[\"\\uzzzz\"]", "[\"\xed\xa0\x80\"]", "[\"\xc0\x80\"]", "[\"\xf4\x90\x80\x80\"]",
        "[\"\x80\"]", "[\"\xe2\x82\"]", "[\"\xe2\x82", "[\"\\\xff\"]", "{\"\xff\":1}"};
    std::vector<QByteArray> cases(std::begin(texts), std::end(texts));
    // A NUL after the document; nesting to the limit and past it, also below an object.
    cases.push_back(QByteArray("[1]\0", 4));
    for (const int depth : {1023, 1024, 1025}) {
        cases.push_back(nested(depth));
        cases.push_back(nested(depth, "{}"));
        cases.push_back("{\"a\":" + nested(depth - 1) + "}");
    }
    for (const QByteArray& bytes : cases) {
        const auto document = parseJson(bytes);
        const JsonStreamReader reader = skimmed(bytes);
        ASSERT_EQ(reader.failed(), !document.has_value()) << bytes.left(80).toStdString();
        if (reader.failed()) {
            EXPECT_EQ(reader.error().message(), document.error().message()) << bytes.left(80).toStdString();
        }
    }
}

TEST(JsonStreamReader, ValuesAreThoseOfTheDocumentParser) {
    // Whole numbers, doubles with whole values that fit 64 bits and doubles that do not; texts
    // with every kind of escape, lone surrogates and bytes escaped for no reason.
    const QByteArray document =
        R"([0, -0, -0.0, 5.0, 1e2, 1.5, -2.25e-3, 9223372036854775807, 9223372036854775808,
        -9223372036854775808, -9223372036854775809, 1e19, 123456789012345678901234567890, 0.1, 1e-320,
        2.5e-308, 1.7976931348623157e308, 1., -.5,
        "", "plain", "\u0041\u00e9\ud83d\ude00\ud800x\udc00", "\b\f\n\r\t\"\\\/\q", "é漢😀", "a)"
        "\\\xff\x01\","
        R"(
        true, false, null, [1, [2]], {"a": {"b": 1}}])";
    const QJsonArray expected = parseJson(document)->toArray();
    std::vector<QJsonValue> values;
    JsonStreamReader reader(document);
    reader.readDocument([&] {
        reader.readArray([&] { values.push_back(reader.readValue()); });
        return 0;
    });
    ASSERT_FALSE(reader.failed()) << reader.error().message().toStdString();
    ASSERT_EQ(values.size(), std::size_t(expected.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        const QJsonValue& want = expected.at(qsizetype(i));
        const QJsonValue& got = values[i];
        EXPECT_EQ(got.type(), want.type()) << i;
        if (want.isDouble()) {
            EXPECT_EQ(got.toVariant().typeId(), want.toVariant().typeId()) << i;
        }
        EXPECT_EQ(std::bit_cast<quint64>(got.toDouble()), std::bit_cast<quint64>(want.toDouble())) << i;
        EXPECT_EQ(got.toInteger(), want.toInteger()) << i;
        EXPECT_EQ(got.toString(), want.toString()) << i;
    }
    // Lists and objects come back empty.
    EXPECT_EQ(values.at(values.size() - 2), QJsonValue(QJsonArray()));
    EXPECT_EQ(values.back(), QJsonValue(QJsonObject()));
}

TEST(JsonStreamReader, MembersKeepTheLastOfARepeatedKeyHoweverItIsWritten) {
    const QByteArray document =
        R"({"time": 1, "x": [1, 2], "\u0074ime": "late", "other": {"time": 7}, "y": [3, 4], "x": null})";
    const std::array keys{QLatin1StringView("time"), QLatin1StringView("x"), QLatin1StringView("y")};
    std::array<QJsonValue, 3> values;
    std::vector<double> ys;
    JsonStreamReader reader(document);
    const bool isObject = reader.readDocument([&] {
        return reader.readMembers(keys, values, [&](std::size_t key) {
            if (key != 2) return false;
            reader.readArray([&] { ys.push_back(reader.readValue().toDouble()); });
            return true;
        });
    });
    ASSERT_FALSE(reader.failed());
    EXPECT_TRUE(isObject);
    EXPECT_EQ(values[0], QJsonValue(QStringLiteral("late")));
    EXPECT_TRUE(values[1].isNull());
    EXPECT_EQ(values[2], QJsonValue(QJsonArray()));
    EXPECT_EQ(ys, (std::vector<double>{3, 4}));

    // A fault after the members still fails the whole read.
    const QByteArray brokenDocument = document + ",";
    JsonStreamReader broken(brokenDocument);
    broken.readDocument([&] { return broken.readMembers(keys, values); });
    EXPECT_TRUE(broken.failed());
}

} // namespace
} // namespace nembor
