#include "services/UpdateManifest.h"
#include "services/Updates.h"

#include <gtest/gtest.h>

using namespace nembor;

namespace {

struct DecodeCase {
    const char* name;
    const char* json;
    bool decodes;
};

class ManifestDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(ManifestDecoding, DecodesOnlyWellFormedManifests) {
    const auto result = UpdateManifest::decode(GetParam().json);
    EXPECT_EQ(result.has_value(), GetParam().decodes) << (result ? "" : result.error().toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestDecoding,
    ::testing::Values(
        DecodeCase{"minimal", R"({"version":"2.5","build":121,"download":"https://x.test/d"})", true},
        DecodeCase{"nullsAndExtraKey",
                   R"({"version":"2.5","build":121,"download":"https://x.test/d","file":null,"notes":null,)"
                   R"("minimum_os":null,"critical":null,"channel":"beta"})",
                   true},
        DecodeCase{"buildAsString", R"({"version":"2.5","build":"121","download":"https://x.test/d"})",
                   false},
        DecodeCase{"buildWithFraction", R"({"version":"2.5","build":121.5,"download":"https://x.test/d"})",
                   false},
        DecodeCase{"downloadMissing", R"({"version":"2.5","build":121})", false},
        DecodeCase{"versionNull", R"({"version":null,"build":121,"download":"https://x.test/d"})", false},
        DecodeCase{"criticalAsText",
                   R"({"version":"2.5","build":121,"download":"https://x.test/d","critical":"yes"})", false},
        DecodeCase{"notesNotAUrl",
                   R"({"version":"2.5","build":121,"download":"https://x.test/d","notes":"http://a b"})",
                   false},
        DecodeCase{"emptyDownload", R"({"version":"2.5","build":121,"download":""})", false},
        DecodeCase{"array", R"([{"version":"2.5"}])", false}, DecodeCase{"garbage", "<html>", false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(UpdateManifest, ReadsEveryField) {
    const auto manifest = UpdateManifest::decode(
        R"({"version":"2.5","build":121,"download":"https://x.test/d","file":"https://x.test/f.tar.xz",)"
        R"("notes":"https://x.test/n","minimum_os":"15.1","critical":true})");
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version, "2.5");
    EXPECT_EQ(manifest->build, 121);
    EXPECT_EQ(manifest->download, QUrl("https://x.test/d"));
    EXPECT_EQ(manifest->file, QUrl("https://x.test/f.tar.xz"));
    EXPECT_EQ(manifest->notes, QUrl("https://x.test/n"));
    EXPECT_EQ(manifest->minimumOS, "15.1");
    EXPECT_TRUE(manifest->critical);

    const auto plain =
        UpdateManifest::decode(R"({"version":"2.5","build":121,"download":"https://x.test/d"})");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->critical);
    EXPECT_FALSE(plain->notes);
}

TEST(UpdateManifest, NewerAndSupported) {
    const auto manifest = [](qint64 build, std::optional<QString> minimum) {
        UpdateManifest m;
        m.build = build;
        m.minimumOS = std::move(minimum);
        return m;
    };
    struct Case {
        qint64 running;
        SystemVersion system;
        UpdateManifest manifest;
        bool newer;
    };
    const Case cases[] = {
        {120, {15, 0, 0}, manifest(120, {}), false},    {120, {15, 0, 0}, manifest(121, {}), true},
        {0, {15, 0, 0}, manifest(1, {}), true},         {120, {15, 0, 4}, manifest(121, "15.1"), false},
        {120, {15, 1, 0}, manifest(121, "15.1"), true}, {120, {16, 0, 0}, manifest(121, "15.1"), true},
        {120, {15, 0, 0}, manifest(121, "15.x"), true}, {120, {14, 9, 9}, manifest(121, "15.x"), false},
        {120, {12, 0, 0}, manifest(121, ""), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Updates::isNewer(c.running, c.system, c.manifest), c.newer)
            << c.running << " vs " << c.manifest.build << " min "
            << c.manifest.minimumOS.value_or("-").toStdString();
}

TEST(UpdateManifest, RunningBuildAndVersionTexts) {
    EXPECT_EQ(Updates::parseBuild("120"), 120);
    EXPECT_EQ(Updates::parseBuild("+7"), 7);
    EXPECT_EQ(Updates::parseBuild("-3"), -3);
    EXPECT_EQ(Updates::parseBuild(""), 0);
    EXPECT_EQ(Updates::parseBuild("12a"), 0);
    EXPECT_EQ(Updates::parseBuild(" 12"), 0);

    EXPECT_EQ(parseSystemVersion("14.2"), (SystemVersion{14, 2, 0}));
    EXPECT_EQ(parseSystemVersion("15"), (SystemVersion{15, 0, 0}));
    EXPECT_EQ(parseSystemVersion("15..0.1"), (SystemVersion{15, 0, 1}));
    EXPECT_EQ(parseSystemVersion("1.2.3.4"), (SystemVersion{1, 2, 3}));
    EXPECT_EQ(parseSystemVersion(""), (SystemVersion{0, 0, 0}));
    EXPECT_EQ(osVersionText({15, 0, 0}), "15.0");
    EXPECT_EQ(osVersionText({14, 6, 1}), "14.6.1");
}

TEST(UpdateManifest, OnlyHttpsAddressesAreSecure) {
    EXPECT_TRUE(isSecureWebAddress(QUrl("https://x.test/notes")));
    EXPECT_FALSE(isSecureWebAddress(QUrl("http://x.test/notes")));
    EXPECT_FALSE(isSecureWebAddress(QUrl("file:///etc/passwd")));
    EXPECT_FALSE(isSecureWebAddress(QUrl("javascript:alert(1)")));
}

} // namespace
