#include "model/EnumCases.h"
#include "model/CameraBackground.h"
#include "model/CameraMoment.h"
#include "model/CaptureAnimationStyle.h"
#include "model/Entrance.h"
#include "model/ZoomEffect.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(CameraMoment, RoundTripsAndNeedsEveryKey) {
    const CameraMoment moment{QUuid::createUuid(), CameraMoment::Layout::sideBySide, 2.5, 7.75};
    EXPECT_EQ(decodeJsonBytes<CameraMoment>(encodePackageJson(moment)).value(), moment);
    EXPECT_EQ(encodeJson(moment).toObject().value(QStringLiteral("layout")).toString(),
              QStringLiteral("sideBySide"));

    for (const char* key : {"id", "layout", "start", "end"}) {
        QJsonObject missing = encodeJson(moment).toObject();
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(decodeJson<CameraMoment>(missing).has_value()) << key;
    }
    QJsonObject unknown = encodeJson(moment).toObject();
    unknown.insert(QStringLiteral("layout"), QStringLiteral("pictureInPicture"));
    EXPECT_FALSE(decodeJson<CameraMoment>(unknown).has_value());

    CameraMoment other = moment;
    other.end = 7.5;
    EXPECT_NE(other, moment);
}

TEST(StyleEnums, CasesAreListedAndStoredByName) {
    EXPECT_EQ(allCases<ZoomEffect>(),
              (std::array{ZoomEffect::none, ZoomEffect::tilt, ZoomEffect::spring, ZoomEffect::swing,
                          ZoomEffect::drift, ZoomEffect::spotlight}));
    EXPECT_EQ(title(ZoomEffect::tilt), QStringLiteral("3D Tilt"));
    EXPECT_EQ(detail(ZoomEffect::none), QStringLiteral("Zooms go straight in and out."));
    EXPECT_FALSE(decodeJson<ZoomEffect>(QJsonValue(QStringLiteral("Tilt"))).has_value());

    using L = CameraMoment::Layout;
    EXPECT_EQ(allCases<L>(), (std::array{L::cameraOnly, L::sideBySide, L::screenOnly}));
    EXPECT_EQ(allCases<CameraBackground>(),
              (std::array{CameraBackground::original, CameraBackground::blur, CameraBackground::studio}));
    EXPECT_EQ(decodeJson<CameraBackground>(QJsonValue(QStringLiteral("studio"))).value(),
              CameraBackground::studio);
}

TEST(CaptureAnimationStyle, FlashArcIsStoredWithAnUnderscore) {
    using S = CaptureAnimationStyle;
    EXPECT_EQ(encodeJson(S::flashArc).toString(), QStringLiteral("flash_arc"));
    EXPECT_EQ(decodeJson<S>(QJsonValue(QStringLiteral("flash_arc"))).value(), S::flashArc);

    const JsonObjectReader reader(QJsonObject{{"a", "flashArc"}, {"b", "hologram"}, {"c", 4}});
    EXPECT_FALSE(reader.valueIfReadable<S>("a").has_value());
    EXPECT_EQ(reader.valueIfReadable<S>("b"), S::hologram);
    EXPECT_FALSE(reader.valueIfReadable<S>("c").has_value());

    struct Case {
        S style;
        double seconds;
        const char* title;
    };
    const Case cases[] = {
        {S::standard, 0, "Standard"}, {S::shrink, 0.55, "Shrink"},    {S::flashArc, 0.75, "Flash and Arc"},
        {S::lift, 0.8, "Lift"},       {S::trail, 0.6, "Trail"},       {S::card, 0.85, "Card"},
        {S::genie, 0.8, "Genie"},     {S::polaroid, 1.0, "Polaroid"}, {S::shatter, 0.95, "Shatter"},
        {S::flip, 0.85, "Flip"},      {S::shutter, 1.0, "Shutter"},   {S::hologram, 1.2, "Hologram"}};
    ASSERT_EQ(std::size(cases), allCases<S>().size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(allCases<S>()[i], cases[i].style);
        EXPECT_EQ(duration(cases[i].style), cases[i].seconds) << cases[i].title;
        EXPECT_EQ(title(cases[i].style), QLatin1String(cases[i].title));
    }
}

TEST(Entrance, OptionalEntranceReadsNoneAndUnknownAsAbsent) {
    const JsonObjectReader reader(QJsonObject{{"lift", "lift"},
                                              {"none", "none"},
                                              {"unknown", "sparkle"},
                                              {"number", 1},
                                              {"null", QJsonValue::Null}});
    EXPECT_EQ(readOptionalEntrance(reader, "lift"), Entrance::lift);
    for (const char* key : {"none", "unknown", "number", "null", "missing"})
        EXPECT_FALSE(readOptionalEntrance(reader, key).has_value()) << key;
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(decodeJson<Entrance>(QJsonValue(QStringLiteral("none"))).value(), Entrance::none);
}

} // namespace
} // namespace nembor
