#include "platform/core/Files.h"
#include "platform/core/Json.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nembor {
namespace {

enum class Fruit { apple, pear };
constexpr auto jsonCases(std::type_identity<Fruit>) {
    return std::array{JsonCase<Fruit>{Fruit::apple, "apple"}, JsonCase<Fruit>{Fruit::pear, "pear"}};
}

struct Basket {
    QUuid id;
    QDateTime created;
    Fruit fruit = Fruit::apple;
    std::optional<double> weight;
    std::vector<Fruit> more;
    bool operator==(const Basket&) const = default;
};

QJsonValue toJson(const Basket& b) {
    return JsonObjectWriter()
        .set("id", b.id)
        .set("created", b.created)
        .set("fruit", b.fruit)
        .set("weight", b.weight)
        .set("more", b.more);
}

JsonResult<Basket> fromJson(const QJsonValue& v, std::type_identity<Basket>) {
    JsonObjectReader r(v);
    Basket b;
    b.id = r.required<QUuid>("id");
    b.created = r.required<QDateTime>("created");
    b.fruit = r.required<Fruit>("fruit");
    b.weight = r.optional<double>("weight");
    b.more = r.lossyList<Fruit>("more");
    return r.result(std::move(b));
}

TEST(Json, DatesReadOnlyWholeSecondInternetForm) {
    struct Case {
        const char* text;
        bool reads;
        qint64 epoch;
    };
    const Case cases[] = {
        {"2025-03-01T09:30:00Z", true, 1740821400},
        {"2025-03-01T10:30:00+01:00", true, 1740821400},
        {"2025-03-01T09:30:00.250Z", false, 0},
        {"2025-03-01 09:30:00Z", false, 0},
        {"2025-03-01T09:30:00", false, 0},
        {"2025-02-30T09:30:00Z", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        const auto date = dateFromJsonText(QString::fromLatin1(c.text));
        EXPECT_EQ(date.has_value(), c.reads) << c.text;
        if (date) {
            EXPECT_EQ(date->toSecsSinceEpoch(), c.epoch) << c.text;
        }
    }
    const QDateTime withFraction = QDateTime::fromMSecsSinceEpoch(1740821400250, Qt::UTC);
    EXPECT_EQ(dateToJsonText(withFraction), QStringLiteral("2025-03-01T09:30:00Z"));
}

TEST(Json, UuidsWriteUpperCaseAndReadEitherCase) {
    const QUuid id = QUuid::fromString(QStringLiteral("a0000000-0000-4000-8000-00000000000b"));
    EXPECT_EQ(uuidToJsonText(id), QStringLiteral("A0000000-0000-4000-8000-00000000000B"));
    EXPECT_EQ(uuidFromJsonText(QStringLiteral("a0000000-0000-4000-8000-00000000000b")), id);
    EXPECT_FALSE(uuidFromJsonText(QStringLiteral("{a0000000-0000-4000-8000-00000000000b}")));
    EXPECT_FALSE(uuidFromJsonText(QStringLiteral("a0000000-0000-4000-8000-00000000000")));
}

TEST(Json, RecordRoundTripsWithSortedKeysAndOptionalsLeftOut) {
    Basket b{QUuid::createUuid(),
             wholeSecondUtc(QDateTime::currentDateTimeUtc()),
             Fruit::pear,
             std::nullopt,
             {Fruit::apple}};
    const QByteArray bytes = encodePackageJson(b);
    EXPECT_FALSE(bytes.contains("weight"));
    EXPECT_LT(bytes.indexOf("\"created\""), bytes.indexOf("\"fruit\""));
    EXPECT_LT(bytes.indexOf("\"fruit\""), bytes.indexOf("\"id\""));
    EXPECT_LT(bytes.indexOf("\"id\""), bytes.indexOf("\"more\""));
    const auto back = decodeJsonBytes<Basket>(bytes);
    ASSERT_TRUE(back.has_value()) << back.error().message().toStdString();
    EXPECT_EQ(*back, b);
}

TEST(Json, RequiredKeysFailWholeAndNullReadsAsMissing) {
    const QByteArray good = R"({"id":"A0000000-0000-4000-8000-000000000001","created":"2025-03-01T09:30:00Z",
        "fruit":"apple","weight":null,"more":["pear","plum",3,"apple"]})";
    const auto b = decodeJsonBytes<Basket>(good);
    ASSERT_TRUE(b.has_value());
    EXPECT_FALSE(b->weight.has_value());
    EXPECT_EQ(b->more, (std::vector<Fruit>{Fruit::pear, Fruit::apple})); // only bad elements dropped

    const char* bad[] = {
        R"({"created":"2025-03-01T09:30:00Z","fruit":"apple"})",
        R"({"id":"A0000000-0000-4000-8000-000000000001","created":"2025-03-01T09:30:00Z","fruit":"plum"})",
        R"({"id":"A0000000-0000-4000-8000-000000000001","created":"2025-03-01T09:30:00.5Z","fruit":"apple"})",
        R"({"id":"A0000000-0000-4000-8000-000000000001","created":"2025-03-01T09:30:00Z","fruit":"apple","weight":"1"})",
        R"([1,2])",
        R"({not json)",
    };
    for (const char* text : bad)
        EXPECT_FALSE(decodeJsonBytes<Basket>(QByteArray(text)).has_value()) << text;
}

TEST(Json, WholeNumbersRejectFractionsAndText) {
    EXPECT_EQ(decodeJson<std::int64_t>(QJsonValue(qint64(5'000'000'000))).value(), 5'000'000'000);
    EXPECT_EQ(decodeJson<std::int64_t>(QJsonValue(60.0)).value(), 60);
    EXPECT_FALSE(decodeJson<std::int64_t>(QJsonValue(1.5)).has_value());
    EXPECT_FALSE(decodeJson<std::int64_t>(QJsonValue(QStringLiteral("1"))).has_value());
    EXPECT_FALSE(decodeJson<bool>(QJsonValue(1)).has_value());
}

TEST(Files, AtomicWriteReplacesAndPlainNamesAreChecked) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.json"));
    ASSERT_TRUE(writeFileAtomically(path, "one").has_value());
    ASSERT_TRUE(writeFileAtomically(path, "two").has_value());
    EXPECT_EQ(readWholeFile(path).value(), QByteArray("two"));
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("missing/a.json")), "x").has_value());
    EXPECT_FALSE(readWholeFile(path, 2).has_value());

    for (const char* name : {"logo.png", "cursor-1.png", "a b.mp3"})
        EXPECT_TRUE(isPlainFileName(QString::fromUtf8(name)));
    for (const char* name : {"", ".", "..", "../x.png", "/etc/passwd", "a/b", "a\\b", "a\nb"})
        EXPECT_FALSE(isPlainFileName(QString::fromUtf8(name))) << name;
}

} // namespace
} // namespace nembor
