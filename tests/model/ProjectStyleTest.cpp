#include "model/ProjectStyle.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace nembor {
namespace {

ProjectStyle read(const char* json) {
    auto doc = parseJson(QByteArray(json));
    EXPECT_TRUE(doc.has_value()) << json;
    auto style = decodeJson<ProjectStyle>(*doc);
    EXPECT_TRUE(style.has_value()) << json;
    return style.value_or(ProjectStyle{});
}

QJsonObject textJson(const char* id, const char* text) {
    TextOverlay o = TextOverlay::newTitle(1, 10);
    o.id = QUuid::fromString(QLatin1String(id));
    o.text = QString::fromLatin1(text);
    return toJson(o).toObject();
}

ProjectStyle populated() {
    ProjectStyle s;
    s.backgroundKind = BackgroundKind::wallpaper;
    s.gradient = 4;
    s.wallpaper = u"beach.jpg"_qs;
    s.zooms = std::vector<ZoomEdit>{{QUuid::createUuid(), 1, 3, 2.2, FocusPoint{0.2, 0.3}}};
    s.zoomEffect = ZoomEffect::spring;
    s.effectStrength = 0.3;
    s.versions = std::vector<FrameShape>{FrameShape::vertical, FrameShape::square};
    s.frameKeyframes.set(FocusPoint{0.1, 0.9}, 2);
    s.texts = {TextOverlay::newTitle(2, 20)};
    s.captions = {
        CaptionCue{QUuid::createUuid(), 1, 2, u"hi there"_qs,
                   std::vector<CaptionCue::Word>{{u"hi"_qs, 1, 1.4, false}, {u"there"_qs, 1.4, 2, true}}}};
    s.chapters = {Chapter{QUuid::createUuid(), 4, u"Setup"_qs}};
    s.callouts = {Callout{QUuid::createUuid(),
                          Callout::Kind::note,
                          {0.1, 0.1},
                          {0.2, 0.2},
                          Callout::palette()[1],
                          u"Note"_qs,
                          1,
                          4,
                          Entrance::lift}};
    BlurRegion blur;
    blur.id = QUuid::createUuid();
    blur.width = blur.height = 0.2;
    blur.end = 3;
    s.blurs = {blur};
    s.cameraMoments = {CameraMoment{QUuid::createUuid(), CameraMoment::Layout::sideBySide, 2, 5}};
    s.edits.trimEnd = 9;
    s.edits.splits = {4};
    s.edits.removed = {4};
    s.intro.isOn = true;
    s.intro.title = u"Welcome"_qs;
    s.transition = CutTransition::genie;
    s.fontFamily = u"DejaVu Sans"_qs;
    s.logo = ProjectLogo{u"logo.png"_qs};
    s.cameraBackground = CameraBackground::blur;
    s.frameRate = 30;
    s.music = BackgroundMusic{u"song.m4a"_qs, u"Song"_qs, 0.4, true};
    return s;
}

TEST(ProjectStyle, EmptyObjectReadsAsDefaultWithTwoOlderFallbacks) {
    ProjectStyle expected;
    expected.animateBackground = false;
    expected.transition = CutTransition::none;
    EXPECT_EQ(read("{}"), expected);
}

TEST(ProjectStyle, ZoomEffectAndTheOlderTiltKey) {
    struct Case {
        const char* json;
        ZoomEffect effect;
        double strength;
    };
    const Case cases[] = {
        {R"({"tilt": "strong"})", ZoomEffect::tilt, 1.0},
        {R"({"tilt": "off"})", ZoomEffect::none, 0.6},
        {R"({"tilt": "subtle"})", ZoomEffect::tilt, 0.6},
        {R"({"tilt": 3})", ZoomEffect::tilt, 0.6},
        {R"({"zoomEffect": null, "effectStrength": 0.9})", ZoomEffect::tilt, 0.9},
        {R"({"tilt": "off", "effectStrength": 0.9})", ZoomEffect::none, 0.6},
        {R"({"zoomEffect": "drift", "tilt": "off"})", ZoomEffect::drift, 0.6},
        {R"({"zoomEffect": "wobble", "effectStrength": "x"})", ZoomEffect::tilt, 0.6},
    };
    for (const auto& c : cases) {
        const ProjectStyle s = read(c.json);
        EXPECT_EQ(s.zoomEffect, c.effect) << c.json;
        EXPECT_EQ(s.effectStrength, c.strength) << c.json;
    }
    const QJsonObject written = toJson(ProjectStyle{}).toObject();
    EXPECT_FALSE(written.contains(u"tilt"_qs));
}

TEST(ProjectStyle, AnUnreadableValueCostsOnlyItsField) {
    const ProjectStyle s = read(R"({"backgroundKind": "plaid", "frameRate": "30", "padding": 0.2,
        "color": {"red": 1}, "gradient": 2.5, "intro": 4, "edits": {"trimStart": "x"}, "codec": "hevc",
        "logo": {"file": "a.png"}, "music": {"file": "a.m4a"}, "fontFamily": 12, "frameKeyframes": "none", "showCursor": 0})");
    const ProjectStyle d;
    EXPECT_EQ(s.backgroundKind, BackgroundKind::gradient);
    EXPECT_EQ(s.frameRate, 60);
    EXPECT_EQ(s.color, d.color);
    EXPECT_EQ(s.gradient, 0);
    EXPECT_EQ(s.intro, d.intro);
    EXPECT_EQ(s.edits, d.edits);
    EXPECT_FALSE(s.logo.has_value());
    EXPECT_FALSE(s.music.has_value());
    EXPECT_FALSE(s.fontFamily.has_value());
    EXPECT_TRUE(s.frameKeyframes.keyframes.empty());
    EXPECT_TRUE(s.showCursor);
    EXPECT_EQ(s.padding, 0.2);
    EXPECT_EQ(s.codec, VideoCodec::hevc);
}

TEST(ProjectStyle, NumbersOutOfTheirRangeReadAsTheNearestEnd) {
    struct Case {
        const char* json;
        double ProjectStyle::*field;
        double expected;
    };
    const Case cases[] = {
        {R"({"zoomDepth": 4294967296})", &ProjectStyle::zoomDepth, 3.0},
        {R"({"zoomDepth": 1e6})", &ProjectStyle::zoomDepth, 3.0},
        {R"({"zoomDepth": -1e300})", &ProjectStyle::zoomDepth, 1.2},
        {R"({"zoomDepth": 0})", &ProjectStyle::zoomDepth, 1.2},
        {R"({"zoomDepth": 2.5})", &ProjectStyle::zoomDepth, 2.5},
        {R"({"cursorSize": 1e9})", &ProjectStyle::cursorSize, 3.0},
        {R"({"cursorSize": -3})", &ProjectStyle::cursorSize, 1.0},
        {R"({"padding": 7})", &ProjectStyle::padding, 0.2},
        {R"({"cameraSize": 0})", &ProjectStyle::cameraSize, 0.12},
        {R"({"captionSize": 1e308})", &ProjectStyle::captionSize, 1.6},
        {R"({"zoomEffect": "spring", "effectStrength": 40})", &ProjectStyle::effectStrength, 1.0},
        {R"({"motionBlur": -0.5})", &ProjectStyle::motionBlur, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(c.json).*c.field, c.expected) << c.json;

    // A zoom of the project's own takes the range of the style's depth; one without a depth keeps
    // following the style's.
    const ProjectStyle s = read(R"({"zooms": [
        {"id": "6B1B1C0E-0000-4000-8000-000000000001", "start": 0, "end": 2, "depth": 4294967296},
        {"id": "6B1B1C0E-0000-4000-8000-000000000002", "start": 3, "end": 4, "depth": 0.5},
        {"id": "6B1B1C0E-0000-4000-8000-000000000003", "start": 5, "end": 6}]})");
    ASSERT_TRUE(s.zooms && s.zooms->size() == 3);
    EXPECT_EQ((*s.zooms)[0].depth, 3.0);
    EXPECT_EQ((*s.zooms)[1].depth, 1.2);
    EXPECT_FALSE((*s.zooms)[2].depth);
}

TEST(ProjectStyle, NotAnObjectFails) {
    for (const char* json : {"[]", "3", "\"style\""})
        EXPECT_FALSE(decodeJson<ProjectStyle>(*parseJson(QByteArray(json)))) << json;
    EXPECT_FALSE(decodeJsonBytes<ProjectStyle>(QByteArray()));
    EXPECT_FALSE(decodeJsonBytes<ProjectStyle>(QByteArray("{\"padding\": ")));
}

// One bad element in a stored list must not erase the user's other items at the next save.
TEST(ProjectStyle, AnUnreadableListElementCostsOnlyThatElement) {
    QJsonObject bad = textJson("11111111-0000-4000-8000-000000000002", "Broken");
    bad.remove(u"style"_qs);
    QJsonObject json;
    json.insert(u"texts"_qs, QJsonArray{textJson("11111111-0000-4000-8000-000000000001", "One"), bad,
                                        textJson("11111111-0000-4000-8000-000000000003", "Three")});
    ZoomEdit zoom{QUuid::createUuid(), 1, 2, std::nullopt, std::nullopt};
    json.insert(u"zooms"_qs, QJsonArray{QJsonObject{{u"start"_qs, 4}}, toJson(zoom)});
    json.insert(u"callouts"_qs,
                QJsonArray{QJsonObject{{u"kind"_qs, u"box"_qs}}, toJson(populated().callouts[0])});
    json.insert(u"captions"_qs, QJsonArray{toJson(populated().captions[0]), 7});
    json.insert(u"versions"_qs, QJsonArray{u"vertical"_qs, u"round"_qs});
    json.insert(u"padding"_qs, 0.1);

    const ProjectStyle s = *decodeJson<ProjectStyle>(json);
    ASSERT_EQ(s.texts.size(), 2u);
    EXPECT_EQ(s.texts[0].text, u"One"_qs);
    EXPECT_EQ(s.texts[1].text, u"Three"_qs);
    ASSERT_TRUE(s.zooms.has_value());
    EXPECT_EQ(*s.zooms, std::vector<ZoomEdit>{zoom});
    EXPECT_EQ(s.callouts.size(), 1u);
    EXPECT_EQ(s.captions.size(), 1u);
    EXPECT_EQ(s.versions, std::vector<FrameShape>{FrameShape::vertical});
    EXPECT_EQ(s.padding, 0.1);

    // A "zooms" value that is not a list leaves the automatic zooms in charge.
    EXPECT_FALSE(read(R"({"zooms": {"start": 1}})").zooms.has_value());
    EXPECT_TRUE(read(R"({"texts": "none"})").texts.empty());
}

TEST(ProjectStyle, RoundTripsThroughThePackageForm) {
    for (const ProjectStyle& style : {ProjectStyle{}, populated()}) {
        const auto bytes = encodeStyleJson(style, JsonForm::package);
        ASSERT_TRUE(bytes.has_value());
        EXPECT_EQ(decodeJsonBytes<ProjectStyle>(*bytes), style);
        const auto compact = encodeStyleJson(style, JsonForm::compact);
        EXPECT_EQ(decodeJsonBytes<ProjectStyle>(*compact), style);
    }
}

TEST(ProjectStyle, OptionalKeysAreLeftOutAndEmptyZoomsDifferFromAbsent) {
    const QJsonObject plain = toJson(ProjectStyle{}).toObject();
    EXPECT_EQ(plain.size(), 59); // 65 stored keys less the six optional ones
    for (const char* key :
         {"zooms", "wallpaper", "music", "versions", "fontFamily", "logo", "versionOverride"})
        EXPECT_FALSE(plain.contains(QLatin1String(key))) << key;
    for (const char* key : {"animateBackground", "transition", "texts", "edits", "intro", "frameKeyframes"})
        EXPECT_TRUE(plain.contains(QLatin1String(key))) << key;

    ProjectStyle empty;
    empty.zooms = std::vector<ZoomEdit>{};
    const QJsonObject written = toJson(empty).toObject();
    EXPECT_EQ(written.value(u"zooms"_qs), QJsonValue(QJsonArray{}));
    const ProjectStyle back = *decodeJson<ProjectStyle>(written);
    ASSERT_TRUE(back.zooms.has_value());
    EXPECT_TRUE(back.zooms->empty());
    EXPECT_NE(back, ProjectStyle{});
}

TEST(ProjectStyle, VersionOverrideCountsForEqualityButIsNeverStored) {
    ProjectStyle working;
    working.versionOverride = OutputPreset::vertical1080;
    EXPECT_NE(working, ProjectStyle{});
    const ProjectStyle back = *decodeJsonBytes<ProjectStyle>(*encodeStyleJson(working, JsonForm::package));
    EXPECT_FALSE(back.versionOverride.has_value());
    EXPECT_EQ(back, ProjectStyle{});
}

TEST(ProjectStyle, ANumberThatIsNotFiniteFailsTheWrite) {
    ProjectStyle s;
    s.padding = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(encodeStyleJson(s, JsonForm::package).has_value());
    s.padding = 0.1;
    s.texts = {TextOverlay::newTitle(1, 10)};
    s.texts[0].size = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(encodeStyleJson(s, JsonForm::compact).has_value());
}

} // namespace
} // namespace nembor
