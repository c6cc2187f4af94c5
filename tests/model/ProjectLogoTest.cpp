#include "model/ProjectLogo.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

ProjectLogo sampleLogo() {
    return ProjectLogo{
        QStringLiteral("logo-1A2B3C4D.png"), TextHorizontal::leading, TextVertical::middle, 0.12, 0.5, false};
}

TEST(ProjectLogo, RoundTripsAndNeedsEveryKey) {
    const ProjectLogo logo = sampleLogo();
    const QByteArray bytes = encodePackageJson(logo);
    EXPECT_EQ(decodeJsonBytes<ProjectLogo>(bytes).value(), logo);
    EXPECT_EQ(encodeJson(logo).toObject().keys(),
              (QStringList{"file", "horizontal", "onCards", "opacity", "size", "vertical"}));

    for (const char* key : {"file", "horizontal", "vertical", "size", "opacity", "onCards"}) {
        QJsonObject missing = encodeJson(logo).toObject();
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(decodeJson<ProjectLogo>(missing).has_value()) << key;
    }
    QJsonObject badPlace = encodeJson(logo).toObject();
    badPlace.insert(QStringLiteral("vertical"), QStringLiteral("center"));
    EXPECT_FALSE(decodeJson<ProjectLogo>(badPlace).has_value());
}

TEST(ProjectLogo, PlacementCasesUseTheirStoredNames) {
    for (auto h : {TextHorizontal::leading, TextHorizontal::center, TextHorizontal::trailing})
        for (auto v : {TextVertical::top, TextVertical::middle, TextVertical::bottom}) {
            ProjectLogo logo = sampleLogo();
            logo.horizontal = h;
            logo.vertical = v;
            EXPECT_EQ(decodeJson<ProjectLogo>(encodeJson(logo)).value(), logo);
        }
    const QJsonObject o = encodeJson(sampleLogo()).toObject();
    EXPECT_EQ(o.value(QStringLiteral("horizontal")).toString(), QStringLiteral("leading"));
    EXPECT_EQ(o.value(QStringLiteral("vertical")).toString(), QStringLiteral("middle"));
}

TEST(ProjectLogo, OnlyPlainFileNamesResolveInsideThePackage) {
    ProjectLogo logo = sampleLogo();
    EXPECT_EQ(logo.locationIn(QStringLiteral("/p/Demo.nembor")),
              QStringLiteral("/p/Demo.nembor/logo-1A2B3C4D.png"));
    for (const char* name : {"", "..", "../../secret.png", "/etc/passwd", "Brand/logo.png"}) {
        logo.file = QString::fromLatin1(name);
        EXPECT_FALSE(logo.locationIn(QStringLiteral("/p/Demo.nembor"))) << name;
        EXPECT_TRUE(decodeJson<ProjectLogo>(encodeJson(logo)).has_value()) << name; // still stored as written
    }
}

} // namespace
} // namespace nembor
