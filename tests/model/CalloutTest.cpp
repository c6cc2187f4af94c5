#include "model/Callout.h"
#include "model/EnumCases.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

Callout timed(double start, double end, std::optional<Entrance> entrance = std::nullopt,
              Callout::Kind kind = Callout::Kind::box) {
    Callout c;
    c.id = QUuid::createUuid();
    c.kind = kind;
    c.start = start;
    c.end = end;
    c.entrance = entrance;
    return c;
}

TEST(Callout, ClampedOrdersAndKeepsInsideTheRecording) {
    struct Case {
        double start, end, duration, wantStart, wantEnd;
    };
    const Case cases[] = {
        {5, 2, 10, 2, 5},    {9.9, 9.95, 10, 9.9, 10}, {-1, -0.5, 10, 0, 0.3},
        {0, 0, 0.2, 0, 0.2}, {3, 3.1, 10, 3, 3.3},     {12, 15, 10, 10, 10},
    };
    for (const auto& c : cases) {
        Callout callout = timed(c.start, c.end, Entrance::card, Callout::Kind::note);
        callout.a = {-0.5, 1.5};
        callout.text = QStringLiteral("1");
        const Callout out = callout.clamped(c.duration);
        EXPECT_DOUBLE_EQ(out.start, c.wantStart) << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ(out.end, c.wantEnd) << c.start << " " << c.end;
        Callout rest = out;
        rest.start = callout.start;
        rest.end = callout.end;
        EXPECT_EQ(rest, callout); // nothing else changes
    }
}

TEST(Callout, EntranceStateRunsOverItsLengthOrHalfTheCallout) {
    const Callout lift = timed(0, 10, Entrance::lift);
    const auto early = lift.entranceState(0.4);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->entrance, Entrance::lift);
    EXPECT_DOUBLE_EQ(early->progress, 0.5);
    EXPECT_DOUBLE_EQ(early->closing, 1.0);
    EXPECT_DOUBLE_EQ(lift.entranceState(0)->progress, 0.0);
    EXPECT_FALSE(lift.entranceState(0.8));
    EXPECT_FALSE(lift.entranceState(-0.01));

    const Callout hologram = timed(1, 2, Entrance::hologram);
    EXPECT_DOUBLE_EQ(hologram.entranceState(1.25)->progress, 0.5);
    EXPECT_FALSE(hologram.entranceState(1.5));

    // No state at all for these.
    const Callout none[] = {timed(0, 10), timed(0, 10, Entrance::none), timed(3, 3, Entrance::lift),
                            timed(5, 2, Entrance::lift),
                            timed(0, 10, Entrance::polaroid, Callout::Kind::spotlight)};
    for (const auto& c : none)
        for (double t : {0.0, 0.1, 0.5, 2.0, 3.0, 4.0, 9.9})
            EXPECT_FALSE(c.entranceState(t)) << t;

    // Other kinds do enter.
    EXPECT_TRUE(timed(0, 10, Entrance::polaroid, Callout::Kind::arrow).entranceState(0.5));
}

TEST(Callout, JsonRoundTripsAndEntranceIsTolerant) {
    Callout c = timed(1.5, 4.25, Entrance::polaroid, Callout::Kind::note);
    c.a = {0.25, 0.75};
    c.b = {1.2, -0.1};
    c.color = RGBA{0.1, 0.2, 0.3, 0.4};
    c.text = QStringLiteral("Click here");
    EXPECT_EQ(decodeJsonBytes<Callout>(encodePackageJson(c)).value(), c);

    c.entrance.reset();
    EXPECT_EQ(encodeJson(c).toObject().keys(),
              (QStringList{"a", "b", "color", "end", "id", "kind", "start", "text"}));

    QJsonObject stored = encodeJson(c).toObject();
    for (const char* entrance : {"none", "sparkle"}) {
        stored.insert(QStringLiteral("entrance"), QString::fromLatin1(entrance));
        const auto read = decodeJson<Callout>(stored);
        ASSERT_TRUE(read.has_value()) << entrance;
        EXPECT_FALSE(read->entrance.has_value()) << entrance;
        EXPECT_FALSE(encodeJson(*read).toObject().contains(QStringLiteral("entrance")));
    }
    stored.insert(QStringLiteral("entrance"), 3);
    EXPECT_TRUE(decodeJson<Callout>(stored).has_value());

    for (const char* key : {"id", "kind", "a", "b", "color", "text", "start", "end"}) {
        QJsonObject missing = encodeJson(c).toObject();
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(decodeJson<Callout>(missing).has_value()) << key;
    }
    QJsonObject badKind = encodeJson(c).toObject();
    badKind.insert(QStringLiteral("kind"), QStringLiteral("star"));
    EXPECT_FALSE(decodeJson<Callout>(badKind).has_value());
    QJsonObject badText = encodeJson(c).toObject();
    badText.insert(QStringLiteral("text"), 1);
    EXPECT_FALSE(decodeJson<Callout>(badText).has_value());
}

TEST(Callout, EqualityPaletteAndKinds) {
    Callout one = timed(0, 1);
    Callout other = one;
    other.color.alpha = 0.5;
    EXPECT_NE(one, other);

    const auto& palette = Callout::palette();
    const char* hex[] = {"#FF3B30", "#FFC83D", "#0A84FF", "#30D158", "#FFFFFF"};
    for (std::size_t i = 0; i < palette.size(); ++i)
        EXPECT_EQ(palette[i], RGBA::fromHex(QLatin1String(hex[i])));
    EXPECT_EQ(Callout{}.color, palette.front());

    using K = Callout::Kind;
    EXPECT_EQ(allCases<K>(), (std::array{K::box, K::circle, K::arrow, K::spotlight, K::number, K::note}));
    struct Case {
        K kind;
        const char* label;
        bool area, badge;
    };
    const Case kinds[] = {{K::box, "Box", true, false},       {K::circle, "Circle", true, false},
                          {K::arrow, "Arrow", false, false},  {K::spotlight, "Spotlight", true, false},
                          {K::number, "Number", false, true}, {K::note, "Note", false, true}};
    for (const auto& c : kinds) {
        EXPECT_EQ(label(c.kind), QLatin1String(c.label));
        EXPECT_EQ(isArea(c.kind), c.area) << c.label;
        EXPECT_EQ(isBadge(c.kind), c.badge) << c.label;
    }
}

} // namespace
} // namespace nembor
