#include "model/CutTransition.h"
#include "model/EnumCases.h"
#include "model/TitleCard.h"
#include "model/TitleCardContent.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TitleCard onCard(const char* title) {
    TitleCard card;
    card.isOn = true;
    card.title = QString::fromUtf8(title);
    return card;
}

TEST(TitleCardContent, SwitchedOffCardHasNoContent) {
    TitleCard card = onCard("Welcome");
    card.isOn = false;
    card.action = QStringLiteral("Subscribe");
    EXPECT_FALSE(TitleCardContent::make(TitleCard::Role::intro, QStringLiteral("Demo"), card));
    EXPECT_FALSE(TitleCardContent::make(TitleCard::Role::outro, QStringLiteral("Demo"), card));
}

TEST(TitleCardContent, EmptyTitlesFallBackByRoleAndTextsAreTrimmed) {
    const QString fallback = QStringLiteral(" My Demo ");
    for (const char* empty : {"", "   ", " \n\t "}) {
        const auto intro = TitleCardContent::make(TitleCard::Role::intro, fallback, onCard(empty));
        ASSERT_TRUE(intro);
        EXPECT_EQ(intro->title, fallback) << empty; // the fallback is taken exactly as given
        const auto outro = TitleCardContent::make(TitleCard::Role::outro, fallback, onCard(empty));
        ASSERT_TRUE(outro);
        EXPECT_EQ(outro->title, QStringLiteral("Thanks for watching")) << empty;
    }

    TitleCard card = onCard("  Hello \n");
    card.subtitle = QStringLiteral("\n by me ");
    card.action = QStringLiteral("Subscribe\n");
    card.length = 4.5;
    card.actionColor = RGBA{0, 0, 1, 1};
    const auto content = TitleCardContent::make(TitleCard::Role::outro, fallback, card);
    ASSERT_TRUE(content);
    EXPECT_EQ(*content,
              (TitleCardContent{TitleCard::Role::outro, QStringLiteral("Hello"), QStringLiteral("by me"), 4.5,
                                QStringLiteral("Subscribe"), RGBA{0, 0, 1, 1}, Entrance::none}));

    card.action = QStringLiteral("   ");
    card.entrance = Entrance::flip;
    const auto noButton = TitleCardContent::make(TitleCard::Role::outro, fallback, card);
    EXPECT_TRUE(noButton->action.isEmpty());
    EXPECT_EQ(noButton->entrance, Entrance::flip);
}

TEST(TitleCard, JsonKeysReadOnTheirOwnWithDefaults) {
    const TitleCard defaults;
    EXPECT_EQ(defaults.actionColor, (RGBA{1, 0x3B / 255.0, 0x30 / 255.0, 1}));
    EXPECT_EQ(decodeJsonBytes<TitleCard>("{}").value(), defaults);

    struct Case {
        const char* json;
        double length;
    };
    const Case lengths[] = {
        {R"({"length":0.2})", 1.0}, {R"({"length":25})", 10.0},  {R"({})", 3.0},
        {R"({"length":"5"})", 3.0}, {R"({"length":null})", 3.0}, {R"({"length":7.5})", 7.5},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(decodeJsonBytes<TitleCard>(c.json).value().length, c.length) << c.json;

    // Wrong types and unknown entrances cost only their own key.
    const auto card = decodeJsonBytes<TitleCard>(
        R"({"isOn":"yes","title":5,"subtitle":"Sub","action":["x"],"actionColor":{"red":1},"entrance":"sparkle","extra":1})");
    ASSERT_TRUE(card.has_value());
    TitleCard expected;
    expected.subtitle = QStringLiteral("Sub");
    EXPECT_EQ(*card, expected);

    for (const char* text : {"none", "sparkle", "Lift"}) {
        const QByteArray json = QByteArray(R"({"isOn":true,"entrance":")") + text + "\"}";
        const auto read = decodeJsonBytes<TitleCard>(json).value();
        EXPECT_FALSE(read.entrance.has_value()) << text;
        EXPECT_FALSE(encodeJson(read).toObject().contains(QStringLiteral("entrance"))) << text;
    }

    for (const char* notObject : {"[]", "3", "\"card\"", "null"})
        EXPECT_FALSE(decodeJsonBytes<TitleCard>(notObject).has_value()) << notObject;
}

TEST(TitleCard, RoundTripsWithSortedKeys) {
    TitleCard card = onCard("Intro");
    card.subtitle = QStringLiteral("Second line");
    card.length = 2.25;
    card.action = QStringLiteral("Download");
    card.actionColor = RGBA{0.1, 0.2, 0.3, 0.5};
    card.entrance = Entrance::hologram;
    const QByteArray bytes = encodePackageJson(card);
    EXPECT_EQ(decodeJsonBytes<TitleCard>(bytes).value(), card);
    const char* keys[] = {"\"action\"", "\"actionColor\"", "\"entrance\"", "\"isOn\"",
                          "\"length\"", "\"subtitle\"",    "\"title\""};
    for (std::size_t i = 1; i < std::size(keys); ++i)
        EXPECT_LT(bytes.indexOf(keys[i - 1]), bytes.indexOf(keys[i]));

    const QJsonObject defaults = encodeJson(TitleCard{}).toObject();
    EXPECT_EQ(defaults.keys(), (QStringList{"action", "actionColor", "isOn", "length", "subtitle", "title"}));
}

TEST(TitleCard, SuggestedActionsInOrder) {
    EXPECT_EQ(TitleCard::suggestedActions(),
              (QStringList{"Subscribe", "Download", "Learn More", "Watch Next"}));
}

TEST(CutTransition, CasesNamesAndStoredForm) {
    constexpr auto cases = allCases<CutTransition>();
    static_assert(cases.size() == 10);
    EXPECT_EQ(cases.front(), CutTransition::none);
    EXPECT_EQ(cases.back(), CutTransition::hologram);
    EXPECT_EQ(title(CutTransition::genie), title(CaptureAnimationStyle::genie));
    EXPECT_EQ(title(CutTransition::fade), QStringLiteral("Fade"));

    for (CutTransition t : cases) {
        EXPECT_EQ(decodeJson<CutTransition>(encodeJson(t)).value(), t);
        if (const auto style = captureAnimationStyle(t)) {
            EXPECT_EQ(QLatin1String(jsonText(*style)), QLatin1String(jsonText(t)));
            EXPECT_EQ(title(t), title(*style));
        }
    }
    EXPECT_FALSE(captureAnimationStyle(CutTransition::slide));
    EXPECT_FALSE(decodeJson<CutTransition>(QJsonValue(QStringLiteral("dissolve"))).has_value());
}

} // namespace
} // namespace nembor
