#include "settings/NemborSettingsSync.h"

#include "model/RGBA.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

struct Table {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(u"settings.conf"_qs)};
    std::vector<SyncedSetting> entries = NemborSettingsSync::syncedSettings(store);

    const SyncedSetting& entry(const char* key) const {
        for (const auto& e : entries)
            if (e.key == QLatin1String(key)) return e;
        throw std::runtime_error(key);
    }
    void write(const char* key, const QJsonValue& value) { entry(key).write(value); }
    QJsonValue read(const char* key) const { return entry(key).read().value_or(QJsonValue::Undefined); }
};

TEST(SyncedSettingsTable, HasEveryEntryOnceAndReadsAllOfThem) {
    Table t;
    ASSERT_EQ(t.entries.size(), 72u);
    QSet<QString> keys;
    for (const auto& e : t.entries) {
        keys.insert(e.key);
        EXPECT_EQ(e.scope, SyncedSetting::Scope::shared);
        EXPECT_TRUE(e.read().has_value()) << e.key.toStdString();
    }
    EXPECT_EQ(keys.size(), 72);
    EXPECT_EQ(t.entries.front().key, u"appearance"_qs);
    EXPECT_EQ(t.entries[20].key, u"looks.saved"_qs);
    EXPECT_EQ(t.entries[21].key, u"new_project.background_kind"_qs);
    EXPECT_EQ(t.entries.back().key, u"new_project.font_family"_qs);
    EXPECT_TRUE(keys.contains(u"new_project.cursor_hides_when_still"_qs));
    // Defaults when nothing is stored.
    EXPECT_EQ(t.read("recording.countdown"), QJsonValue(3));
    EXPECT_EQ(t.read("guide.steps_on_click"), QJsonValue(true));
    EXPECT_EQ(t.read("sounds.typing"), QJsonValue(u"mechanical"_qs));
    EXPECT_EQ(t.read("brand.color"), QJsonValue(QString()));
    EXPECT_TRUE(NemborSettingsSync::isLanguageTag(t.read("editor.caption_language").toString()));
}

TEST(SyncedSettingsTable, AcceptsOnlyValuesThatFit) {
    struct Case {
        const char* key;
        QJsonValue value;
        QJsonValue expected; // what the entry reads afterwards
    };
    const Case cases[] = {
        {"recording.countdown", 10, 3},
        {"recording.countdown", 3.5, 3},
        {"recording.countdown", true, 3},
        {"recording.countdown", u"5"_qs, 3},
        {"recording.countdown", 5.0, 5},
        {"recording.countdown", 0, 0},
        {"recording.camera", 1, false},
        {"recording.camera", true, true},
        {"appearance", u"sepia"_qs, u"system"_qs},
        {"appearance", u"dark"_qs, u"dark"_qs},
        {"sounds.typing", u"lowProfile"_qs, u"mechanical"_qs},
        {"sounds.typing", u"lowprofile"_qs, u"lowprofile"_qs},
        {"guide.capture_animation", u"flash_arc"_qs, u"flash_arc"_qs},
        {"guide.capture_animation", u"flashArc"_qs, u"flash_arc"_qs},
        {"guide.export_format", u"markdown"_qs, u"markdown"_qs},
        {"editor.caption_language", u"pt-BR"_qs, u"pt-BR"_qs},
        {"editor.caption_language", QString(), u"pt-BR"_qs},
        {"editor.caption_language", u"en US; rm -rf"_qs, u"pt-BR"_qs},
        {"editor.caption_language", u"x"_qs, u"pt-BR"_qs},
        {"editor.caption_language", QString(200, QLatin1Char('a')), u"pt-BR"_qs},
        {"editor.caption_language", u"zh-Hant-TW"_qs, u"zh-Hant-TW"_qs},
        {"brand.font", u"Inter"_qs, u"Inter"_qs},
        {"brand.font", QString(NemborSettingsSync::maximumTextLength + 1, QLatin1Char('f')), u"Inter"_qs},
        {"brand.font", QString(), QString()},
        {"brand.color", u"#ff8000"_qs, u"#FF8000"_qs},
        {"brand.color", u"00ff00"_qs, u"#00FF00"_qs},
        {"brand.color", u"#11223380"_qs, u"#11223380"_qs},
        {"brand.color", u"#1234"_qs, u"#11223380"_qs},
        {"brand.color", u"orange"_qs, u"#11223380"_qs},
        {"brand.color", 5, u"#11223380"_qs},
        {"brand.color", QString(), QString()},
    };
    Table t;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " +
                     QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        t.write(c.key, c.value);
        EXPECT_EQ(t.read(c.key), c.expected);
    }
    EXPECT_FALSE(t.store.contains(u"brandColor"_qs));
    EXPECT_FALSE(t.store.contains(u"brandFont"_qs));
}

TEST(SyncedSettingsTable, BrandColourIsWrittenWithClampedRoundedDigits) {
    Table t;
    t.store.setBytes(u"brandColor"_qs, compactJsonBytes(toJson(RGBA{1.2, 0.5, -0.1, 1})));
    EXPECT_EQ(t.read("brand.color"), QJsonValue(u"#FF8000"_qs));
    t.store.setBytes(u"brandColor"_qs, compactJsonBytes(toJson(RGBA{1.2, 0.5, -0.1, 0.5})));
    EXPECT_EQ(t.read("brand.color"), QJsonValue(u"#FF800080"_qs));
    t.write("brand.color", u"#11223380"_qs);
    EXPECT_NEAR(decodeJsonBytes<RGBA>(*t.store.bytesValue(u"brandColor"_qs))->alpha, 128 / 255.0, 1e-9);
}

TEST(SyncedSettingsTable, LanguageTags) {
    for (const char* good : {"en", "en-US", "de-CH-1996", "zh-Hans", "sr-Latn-RS", "es-419", "x-private"})
        EXPECT_TRUE(NemborSettingsSync::isLanguageTag(QString::fromLatin1(good))) << good;
    for (const char* bad :
         {"", "e", "en_US", "en-", "-en", "en--US", "en US", "en-US/../x", "toolonglanguage"})
        EXPECT_FALSE(NemborSettingsSync::isLanguageTag(QString::fromLatin1(bad))) << bad;
}

TEST(SyncedSettingsTable, StartDoesNothingUnderATestHost) {
    Table t;
    SettingsStore::setShared(&t.store);
    NemborSettingsSync::start();
    EXPECT_TRUE(SettingsSync::shared().settings().empty());
    EXPECT_EQ(SettingsSync::shared().status().kind, SettingsSync::Status::Kind::off);
    SettingsStore::setShared(nullptr);
}

} // namespace
} // namespace nembor
