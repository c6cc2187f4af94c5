#include "settings/SettingsSyncFile.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using SettingsSyncFile::ReadError;

QDateTime utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toUTC();
}

TEST(SyncFile, ReadChecksAppThenFormatAndReadsModified) {
    struct Case {
        const char* bytes;
        std::optional<ReadError> error;
        const char* modified; // nullptr: none
    };
    const Case cases[] = {
        {R"({"format":1,"app":"nembor"})", std::nullopt, nullptr},
        {R"({"modified":"2026-03-01T09:30:00Z"})", std::nullopt, "2026-03-01T09:30:00Z"},
        {R"({"modified":"2026-03-01T09:30:00.250Z"})", std::nullopt, "2026-03-01T09:30:00.250Z"},
        {R"({"modified":"2026-03-01T11:30:00+02:00"})", std::nullopt, "2026-03-01T09:30:00Z"},
        {R"({"modified":"yesterday"})", std::nullopt, nullptr},
        {R"({"modified":"2026-03-01T09:30:00"})", std::nullopt, nullptr}, // no zone
        {R"({"modified":12345})", std::nullopt, nullptr},
        {R"({"app":"other","format":9})", ReadError::otherApp, nullptr},
        {R"({"app":"nembor","format":2})", ReadError::newerFormat, nullptr},
        {R"({"format":2.0})", ReadError::newerFormat, nullptr},
        {R"({"format":1.5})", std::nullopt, nullptr},
        {R"({"format":"2"})", std::nullopt, nullptr},
        {R"({"app":7,"format":0})", std::nullopt, nullptr},
        {R"([1,2])", ReadError::unreadable, nullptr},
        {"", ReadError::unreadable, nullptr},
        {R"({"format":1,"app":"nem)", ReadError::unreadable, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto read = SettingsSyncFile::read(QByteArray(c.bytes), QStringLiteral("nembor"));
        if (c.error) {
            ASSERT_FALSE(read.has_value());
            EXPECT_EQ(read.error(), *c.error);
            continue;
        }
        ASSERT_TRUE(read.has_value());
        if (c.modified) {
            ASSERT_TRUE(read->modified.has_value());
            EXPECT_EQ(*read->modified, utc(c.modified));
        } else {
            EXPECT_FALSE(read->modified.has_value());
        }
    }
}

TEST(SyncFile, WriteKeepsWhatItDoesNotKnow) {
    const QJsonObject previous = QJsonDocument::fromJson(R"({
        "extra": [1],
        "writer": {"system": "windows", "note": "kept"},
        "settings": {"other.app_key": "kept", "recording.countdown": 0},
        "system_settings": {"windows": {"theme": "x"}}
    })")
                                     .object();
    QJsonObject shared;
    shared.insert(QStringLiteral("recording.countdown"), 5);
    QJsonObject mine;
    mine.insert(QStringLiteral("local.thing"), true);
    const QJsonObject root = SettingsSyncFile::write(previous, QStringLiteral("nembor"), shared, mine,
                                                     utc("2026-03-01T09:30:00.700Z"), QStringLiteral("1.2"),
                                                     QStringLiteral("ABC"));

    EXPECT_EQ(root.value(u"format"_qs).toInt(), 1);
    EXPECT_EQ(root.value(u"app"_qs).toString(), u"nembor"_qs);
    EXPECT_EQ(root.value(u"modified"_qs).toString(), u"2026-03-01T09:30:00Z"_qs);
    EXPECT_EQ(root.value(u"extra"_qs).toArray().size(), 1);
    const QJsonObject writer = root.value(u"writer"_qs).toObject();
    EXPECT_EQ(writer.value(u"system"_qs).toString(), u"linux"_qs);
    EXPECT_EQ(writer.value(u"version"_qs).toString(), u"1.2"_qs);
    EXPECT_EQ(writer.value(u"sync_id"_qs).toString(), u"ABC"_qs);
    EXPECT_EQ(writer.value(u"note"_qs).toString(), u"kept"_qs);
    const QJsonObject settings = root.value(u"settings"_qs).toObject();
    EXPECT_EQ(settings.value(u"other.app_key"_qs).toString(), u"kept"_qs);
    EXPECT_EQ(settings.value(u"recording.countdown"_qs).toInt(), 5);
    const QJsonObject systems = root.value(u"system_settings"_qs).toObject();
    EXPECT_EQ(systems.value(u"windows"_qs).toObject().value(u"theme"_qs).toString(), u"x"_qs);
    EXPECT_TRUE(systems.value(u"linux"_qs).toObject().value(u"local.thing"_qs).toBool());
    EXPECT_TRUE(systems.value(u"mac"_qs).toObject().isEmpty());
}

TEST(SyncFile, WriteReplacesSectionsThatAreNoObjects) {
    QJsonObject previous;
    previous.insert(QStringLiteral("system_settings"), QStringLiteral("text"));
    previous.insert(QStringLiteral("writer"), 3);
    const QJsonObject root = SettingsSyncFile::write(previous, u"nembor"_qs, {}, {},
                                                     utc("2026-03-01T09:30:00Z"), QString(), u"ID"_qs);
    const QJsonObject systems = root.value(u"system_settings"_qs).toObject();
    EXPECT_EQ(systems.keys(), (QStringList{u"linux"_qs, u"mac"_qs, u"windows"_qs}));
    for (const auto& value : systems)
        EXPECT_TRUE(value.isObject() && value.toObject().isEmpty());
    EXPECT_EQ(root.value(u"writer"_qs).toObject().size(), 3);
}

TEST(SyncFile, EveryWriteIsLaterThanTheOneItReplaces) {
    const QDateTime now = utc("2026-03-01T09:30:00.700Z");
    EXPECT_EQ(SettingsSyncFile::chooseModified(now, std::nullopt), utc("2026-03-01T09:30:00Z"));
    // The other computer's clock runs ahead: one second after its time.
    EXPECT_EQ(SettingsSyncFile::chooseModified(now, utc("2026-03-01T09:30:03Z")),
              utc("2026-03-01T09:30:04Z"));
    EXPECT_EQ(SettingsSyncFile::chooseModified(now, utc("2026-03-01T09:30:00.200Z")),
              utc("2026-03-01T09:30:01Z"));
    EXPECT_EQ(SettingsSyncFile::chooseModified(now, utc("2026-03-01T09:29:00Z")),
              utc("2026-03-01T09:30:00Z"));
}

TEST(SyncFile, EncodedKeysAreSortedAtEveryLevel) {
    QJsonObject shared;
    shared.insert(u"z.last"_qs, u"a/b"_qs);
    shared.insert(u"a.first"_qs, 1);
    const QByteArray bytes = SettingsSyncFile::encode(SettingsSyncFile::write(
        {}, u"nembor"_qs, shared, {}, utc("2026-03-01T09:30:00Z"), u"1"_qs, u"ID"_qs));
    const auto at = [&](const char* key) { return bytes.indexOf(QByteArray("\"") + key + "\""); };
    EXPECT_LT(at("app"), at("format"));
    EXPECT_LT(at("format"), at("modified"));
    EXPECT_LT(at("modified"), at("settings"));
    EXPECT_LT(at("settings"), at("system_settings"));
    EXPECT_LT(at("system_settings"), at("writer"));
    EXPECT_LT(at("a.first"), at("z.last"));
    EXPECT_LT(at("linux"), at("mac"));
    EXPECT_LT(at("sync_id"), at("system"));
    EXPECT_TRUE(bytes.contains("\"2026-03-01T09:30:00Z\""));
    EXPECT_TRUE(bytes.contains("a/b"));
    EXPECT_EQ(SettingsSyncFile::url(u"/media/share"_qs, u"nembor"_qs),
              u"/media/share/Kavrel Settings/nembor.json"_qs);
}

} // namespace
} // namespace nembor
