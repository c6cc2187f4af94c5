#include "settings/SyncStyleValues.h"

#include "model/Look.h"
#include "model/Preferences.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using namespace NemborSettingsSync;

struct Store {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(u"settings.conf"_qs)};

    ProjectStyle newProjectStyle() const {
        return NewProjectStyle::decode(
                   store.bytesValue(QString::fromLatin1(NewProjectStyle::key)).value_or(""))
            .value_or(ProjectStyle{});
    }
    // Writes a value through the new-project entry of the property.
    void write(const char* property, const QJsonValue& value) {
        newProjectSetting(store, QString::fromLatin1(property)).write(value);
    }
    std::optional<QJsonValue> read(const char* property) {
        return newProjectSetting(store, QString::fromLatin1(property)).read();
    }
    std::vector<Look> looks() const {
        const auto data = store.bytesValue(u"looks"_qs);
        if (!data) return {};
        return decodeJsonBytes<std::vector<Look>>(*data).value_or(std::vector<Look>{});
    }
};

TEST(SyncStyleValues, KeyNamesBothWays) {
    const std::pair<const char*, const char*> snake[] = {{"cameraAutoMove", "camera_auto_move"},
                                                         {"padding", "padding"},
                                                         {"Leading", "_leading"},
                                                         {"URLText", "_u_r_l_text"}};
    for (const auto& [name, expected] : snake)
        EXPECT_EQ(snakeCase(QString::fromLatin1(name)), QString::fromLatin1(expected)) << name;
    const std::pair<const char*, const char*> camel[] = {{"camera_auto_move", "cameraAutoMove"},
                                                         {"padding", "padding"},
                                                         {"a__b", "aB"},
                                                         {"_leading", "Leading"}};
    for (const auto& [name, expected] : camel)
        EXPECT_EQ(camelCase(QString::fromLatin1(name)), QString::fromLatin1(expected)) << name;
    EXPECT_EQ(newProjectProperties().size(), 51);
}

TEST(SyncStyleValues, HexColoursBothWays) {
    EXPECT_EQ(hexColor({1.2, 0.5, -0.1, 1.0}), u"#FF8000"_qs);
    EXPECT_EQ(hexColor({1.2, 0.5, -0.1, 0.5}), u"#FF800080"_qs);
    EXPECT_EQ(hexColor({0, 0, 0, 0.999}), u"#000000"_qs);

    struct Case {
        const char* text;
        std::optional<RGBA> color;
    };
    const Case cases[] = {
        {"#ff8000", RGBA{1, 128 / 255.0, 0, 1}},
        {"FF8000", RGBA{1, 128 / 255.0, 0, 1}},
        {"#FF800080", RGBA{1, 128 / 255.0, 0, 128 / 255.0}},
        {"#F80", std::nullopt},
        {"#FF80", std::nullopt},
        {"##FF8000", std::nullopt},
        {"#FF80ZZ", std::nullopt},
        {"orange", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseHexColor(QString::fromLatin1(c.text)), c.color) << c.text;
}

TEST(SyncStyleValues, DictionaryHasSyncFormAndNoContent) {
    ProjectStyle style;
    style.logo = ProjectLogo{u"logo.png"_qs};
    const QJsonObject withLogo = styleDictionary(style, true);
    const QJsonObject withoutLogo = styleDictionary(style, false);
    EXPECT_TRUE(withLogo.value(u"logo"_qs).isObject());
    EXPECT_FALSE(withoutLogo.contains(u"logo"_qs));
    for (const auto& key : contentKeys()) {
        if (key == u"logo"_qs) continue;
        EXPECT_FALSE(withLogo.contains(snakeCase(key))) << key.toStdString();
        EXPECT_FALSE(withLogo.contains(key)) << key.toStdString();
    }
    EXPECT_EQ(withoutLogo.value(u"color"_qs).toString(), u"#1E1F24"_qs);
    EXPECT_EQ(withoutLogo.value(u"cursor_halo_color"_qs).toString(), hexColor(style.cursorHaloColor));
    EXPECT_EQ(withoutLogo.value(u"font_family"_qs).toString(), QString());
    EXPECT_TRUE(withoutLogo.value(u"intro"_qs).toObject().contains(u"action_color"_qs));

    const auto back = styleFromDictionary(withLogo);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->logo, style.logo);
    EXPECT_FALSE(back->fontFamily.has_value());
    EXPECT_EQ(back->color, style.color);
}

TEST(SyncStyleValues, NewProjectValuesAcceptOnlyWhatTheStyleHolds) {
    Store s;
    // No font family: written as empty text, and empty text reads back as none.
    EXPECT_EQ(s.read("fontFamily"), QJsonValue(QString()));
    s.write("fontFamily", QStringLiteral("Inter"));
    EXPECT_EQ(s.newProjectStyle().fontFamily, u"Inter"_qs);
    s.write("fontFamily", QString());
    EXPECT_FALSE(s.newProjectStyle().fontFamily.has_value());

    s.write("color", QStringLiteral("#ff8000"));
    EXPECT_EQ(s.newProjectStyle().color, (RGBA{1, 128 / 255.0, 0, 1}));
    EXPECT_EQ(s.read("color"), QJsonValue(u"#FF8000"_qs));
    s.write("color", QStringLiteral("#000000FF")); // the style writes this back with six digits
    EXPECT_EQ(s.newProjectStyle().color, (RGBA{1, 128 / 255.0, 0, 1}));

    s.write("padding", 0); // a whole number where the style holds a decimal
    EXPECT_EQ(s.newProjectStyle().padding, 0.0);
    s.write("padding", QStringLiteral("wide"));
    EXPECT_EQ(s.newProjectStyle().padding, 0.0);

    s.write("zoomEffect", QStringLiteral("wobble"));
    EXPECT_EQ(s.newProjectStyle().zoomEffect, ProjectStyle{}.zoomEffect);
    s.write("autoZoom", false);
    EXPECT_FALSE(s.newProjectStyle().autoZoom);

    // A partial card changes only the members it names.
    QJsonObject intro;
    intro.insert(u"subtitle"_qs, u"Welcome"_qs);
    intro.insert(u"action_color"_qs, u"#00ff00"_qs);
    s.write("intro", intro);
    const TitleCard card = s.newProjectStyle().intro;
    EXPECT_EQ(card.subtitle, u"Welcome"_qs);
    EXPECT_EQ(card.actionColor, (RGBA{0, 1, 0, 1}));
    EXPECT_EQ(card.length, TitleCard{}.length);

    // Text beyond the cap is not taken.
    s.write("fontFamily", QString(maximumTextLength + 1, QLatin1Char('x')));
    EXPECT_FALSE(s.newProjectStyle().fontFamily.has_value());
}

TEST(SyncStyleValues, SavedLooks) {
    Store s;
    const SyncedSetting looks = savedLooksSetting(s.store);
    EXPECT_EQ(looks.read(), QJsonValue(QJsonArray{}));

    ProjectStyle branded;
    branded.padding = 0.2;
    branded.logo = ProjectLogo{u"logo.png"_qs};
    const QUuid id = QUuid::createUuid();
    QJsonObject look;
    look.insert(u"id"_qs, id.toString(QUuid::WithoutBraces).toUpper());
    look.insert(u"name"_qs, u"Mine"_qs);
    look.insert(u"style"_qs, styleDictionary(branded, true));
    QJsonObject plain;
    plain.insert(u"id"_qs, u"not-a-uuid"_qs);
    plain.insert(u"name"_qs, u"Plain"_qs);
    plain.insert(u"style"_qs, QJsonObject{});
    looks.write(QJsonArray{look, plain});
    auto saved = s.looks();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].id, id);
    EXPECT_EQ(saved[0].style.padding, 0.2);
    EXPECT_EQ(saved[0].style.logo, branded.logo);
    EXPECT_FALSE(saved[1].id.isNull());
    EXPECT_EQ(saved[1].style, ProjectStyle{});
    // The logo goes into the file with the look.
    const QJsonArray read = looks.read()->toArray();
    EXPECT_EQ(
        read.at(0).toObject().value(u"style"_qs).toObject().value(u"logo"_qs).toObject().value(u"file"_qs),
        QJsonValue(u"logo.png"_qs));

    QJsonObject nameless;
    nameless.insert(u"style"_qs, QJsonObject{});
    looks.write(QJsonArray{nameless});
    EXPECT_EQ(s.looks().size(), 2u);
    looks.write(u"not a list"_qs);
    EXPECT_EQ(s.looks().size(), 2u);
    looks.write(QJsonArray{});
    EXPECT_TRUE(s.looks().empty());
}

} // namespace
} // namespace nembor
