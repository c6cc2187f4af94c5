#include "model/Guide.h"
#include "model/Project.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

QJsonObject objectOf(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

GuideStep namedStep(const char* title) {
    GuideStep s;
    s.id = QUuid::createUuid();
    s.title = QString::fromLatin1(title);
    return s;
}

QString titles(const std::vector<GuideStep>& steps) {
    QString out;
    for (const auto& s : steps)
        out += s.title;
    return out;
}

TEST(Guide, EmptyObjectReadsAsANewEmptyGuide) {
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const auto guide = decodeGuide("{}");
    ASSERT_TRUE(guide.has_value());
    EXPECT_EQ(guide->version, 1);
    EXPECT_FALSE(guide->id.isNull());
    EXPECT_TRUE(guide->title.isEmpty());
    EXPECT_TRUE(guide->introduction.isEmpty());
    EXPECT_GE(guide->created, before);
    EXPECT_TRUE(guide->steps.empty());
    EXPECT_EQ(guide->branding, GuideBranding{});
    EXPECT_FALSE(guide->sourceName.has_value());
}

TEST(Guide, VersionRule) {
    const auto newer = decodeGuide(R"({"version": 2})");
    ASSERT_FALSE(newer.has_value());
    EXPECT_EQ(newer.error().message(),
              "This guide was made with a newer version of Kavrel Nembor. Update Kavrel Nembor to open it.");

    const auto older = decodeGuide(R"({"version": 0})");
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(objectOf(encodeGuide(*older).value()).value("version").toInt(), 1);

    EXPECT_FALSE(decodeGuide(R"({"version": 1.5})").has_value());
}

TEST(Guide, AGuideOfMoreStepsOrBytesThanItsCapsIsRefusedWithASentence) {
    const auto withSteps = [](qint64 count, qsizetype padding = 0) {
        QByteArray json = "{\"title\": \"" + QByteArray(padding, 'x') + "\", \"steps\": [";
        for (qint64 i = 0; i < count; ++i)
            json += i ? ",{}" : "{}";
        return json + "]}";
    };
    const auto atCap = decodeGuide(withSteps(Guide::maxSteps));
    ASSERT_TRUE(atCap.has_value());
    EXPECT_EQ(qint64(atCap->steps.size()), Guide::maxSteps);

    const auto tooMany = decodeGuide(withSteps(Guide::maxSteps + 1));
    ASSERT_FALSE(tooMany.has_value());
    EXPECT_EQ(tooMany.error().message(), "has more than 10,000 steps, more than a guide may hold");

    const auto tooLarge = decodeGuide(withSteps(1, qsizetype(Guide::maxDocumentBytes)));
    ASSERT_FALSE(tooLarge.has_value());
    EXPECT_EQ(tooLarge.error().message(), "is larger than 32 MB, more than a guide may be");
}

TEST(Guide, AnnotationsOriginAndAccentReadLeniently) {
    const auto guide = decodeGuide(R"({
        "branding": {"accent": {"red": 1, "green": 0, "blue": 0}, "logo": "logo-1.png"},
        "steps": [
          {"annotations": [
             {"kind": "arrow", "start": {"x": 0, "y": 0}, "end": {"x": 1, "y": 1}},
             {"kind": "scribble", "start": {"x": 0, "y": 0}, "end": {"x": 1, "y": 1}},
             {"kind": "arrow", "start": {"x": 0, "y": 0}},
             {"kind": "highlight", "start": {"x": 0, "y": 0}, "end": {"x": 1, "y": 1}, "id": "not-an-id"},
             {"kind": "highlight", "start": {"x": 0.2, "y": 0.2}, "end": {"x": 0.4, "y": 0.4}}],
           "origin": "somewhere"},
          {"origin": 7, "imageFailure": 3},
          {},
          {"origin": "videoFrame"}]})");
    ASSERT_TRUE(guide.has_value()) << guide.error().message().toStdString();
    ASSERT_EQ(guide->steps.size(), 4u);
    const auto& marks = guide->steps[0].annotations;
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].kind, GuideAnnotation::Kind::arrow);
    EXPECT_EQ(marks[1].kind, GuideAnnotation::Kind::highlight);
    EXPECT_EQ(marks[1].start, (GuidePoint{0.2, 0.2}));
    for (int i : {0, 1, 2})
        EXPECT_EQ(guide->steps[size_t(i)].origin, GuideStep::Origin::manual) << i;
    EXPECT_EQ(guide->steps[3].origin, GuideStep::Origin::videoFrame);
    // Why a step has no picture is only a note: one that is not a text is left out.
    EXPECT_FALSE(guide->steps[1].imageFailure);
    EXPECT_FALSE(guide->branding.accent.has_value());
    EXPECT_EQ(guide->branding.logo, QStringLiteral("logo-1.png"));
}

// Numbers that become pixel positions and sizes of the step picture are bounded as they are read.
TEST(Guide, StepNumbersAreBoundedWhenRead) {
    const auto guide = decodeGuide(R"({"steps": [
        {"crop": {"x": 1e9, "y": -1e9, "width": 1e9, "height": 1e300}, "pixelWidth": 2000000000,
         "click": {"x": 1e300, "y": -1e12},
         "annotations": [{"kind": "arrow", "start": {"x": -5e9, "y": 0.5}, "end": {"x": 0.5, "y": 1e200}}]},
        {"crop": {"x": -0.25, "y": 0.5, "width": 0.5, "height": 0.75}, "pixelHeight": -4},
        {"crop": {"x": 0.1, "y": 0.2, "width": 0.5, "height": 0.4}}]})");
    ASSERT_TRUE(guide.has_value());
    const auto& steps = guide->steps;
    // Beside the picture: nothing of it (the whole picture shows); partly on it: the part on it.
    EXPECT_EQ(steps[0].crop, (GuideRect{1, 0, 0, 1}));
    EXPECT_EQ(steps[1].crop, (GuideRect{0, 0.5, 0.25, 0.5}));
    EXPECT_EQ(steps[2].crop, (GuideRect{0.1, 0.2, 0.5, 0.4}));
    EXPECT_EQ(steps[0].pixelWidth, Project::largestPixelSide);
    EXPECT_EQ(steps[1].pixelHeight, 0);
    EXPECT_EQ(steps[0].click, (GuidePoint{11, -10}));
    EXPECT_EQ(steps[0].annotations.at(0).start, (GuidePoint{-10, 0.5}));
    EXPECT_EQ(steps[0].annotations.at(0).end, (GuidePoint{0.5, 11}));
}

TEST(Guide, MalformedStepMembersFailTheWholeFile) {
    const char* const documents[] = {
        R"({"steps": [{"crop": {"x": 0, "y": 0, "width": 1}}]})",
        R"({"steps": [{"created": "2025-03-14T09:26:53.5Z"}]})",
        R"({"steps": [{"title": 3}]})",
        R"({"steps": [{"annotations": {}}]})",
        R"({"steps": [{"pixelWidth": 10.5}]})",
        R"({"branding": {"logo": 4}})",
        R"({"id": "not-an-id"})",
        R"({"created": "yesterday"})",
        R"([])",
        R"(not json)",
    };
    for (const char* document : documents)
        EXPECT_FALSE(decodeGuide(document).has_value()) << document;
}

TEST(Guide, WritesOptionalKeysOnlyWhenPresent) {
    Guide guide;
    guide.id = QUuid::createUuid();
    guide.created = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53, 700), Qt::UTC);
    guide.steps.push_back(namedStep("Open"));
    const QByteArray bytes = encodeGuide(guide).value();
    const QJsonObject object = objectOf(bytes);
    EXPECT_EQ(object.keys(),
              (QStringList{"branding", "created", "id", "introduction", "steps", "title", "version"}));
    EXPECT_EQ(object.value("created").toString(), "2025-03-14T09:26:53Z");
    EXPECT_EQ(object.value("id").toString(), guide.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_TRUE(object.value("branding").toObject().isEmpty());
    const QJsonObject step = object.value("steps").toArray().at(0).toObject();
    EXPECT_EQ(step.keys(),
              (QStringList{"annotations", "id", "origin", "pixelHeight", "pixelWidth", "text", "title"}));
    EXPECT_TRUE(bytes.contains("\n    \"branding\"")) << "written indented";
}

TEST(Guide, RoundTripKeepsEveryField) {
    Guide guide;
    guide.id = QUuid::createUuid();
    guide.title = QStringLiteral("Set up <the> \"printer\"");
    guide.introduction = QStringLiteral("First\n\nSecond");
    guide.created = QDateTime(QDate(2025, 3, 14), QTime(9, 26, 53), Qt::UTC);
    guide.sourceName = QStringLiteral("Display 1");
    guide.branding = {QStringLiteral("logo-ABCDEF12.png"), RGBA{0.1, 0.2, 0.3, 1}};
    GuideStep step = namedStep("Click Save");
    step.text = QStringLiteral("Then wait.");
    step.image = QStringLiteral("A.png");
    step.pixelWidth = 2880;
    step.pixelHeight = 1800;
    step.crop = GuideRect{0.1, 0.2, 0.5, 0.4};
    step.annotations = {
        GuideAnnotation::clickRing(0.5, 0.5, 2880, 1800),
        GuideAnnotation{QUuid::createUuid(), GuideAnnotation::Kind::redaction, {0, 0}, {0.2, 0.1}}};
    step.click = GuidePoint{0.5, 0.5};
    step.videoTime = 12.25;
    step.origin = GuideStep::Origin::click;
    step.created = guide.created;
    // A step captured without its picture keeps why.
    GuideStep lost = namedStep("Lost");
    lost.imageFailure = QStringLiteral("/Images/B.png could not be written: No space left on device");
    guide.steps = {step, namedStep(""), lost};
    const QJsonArray written = objectOf(encodeGuide(guide).value()).value("steps").toArray();
    EXPECT_FALSE(written.at(0).toObject().contains("imageFailure"));
    EXPECT_EQ(written.at(2).toObject().value("imageFailure").toString(), *lost.imageFailure);
    const auto back = decodeGuide(encodeGuide(guide).value());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, guide);
}

TEST(Guide, NumberThatIsNotFiniteCannotBeWritten) {
    Guide guide;
    GuideStep step;
    step.videoTime = std::nan("");
    guide.steps.push_back(step);
    EXPECT_FALSE(encodeGuide(guide).has_value());
}

TEST(Guide, DisplayTexts) {
    Guide guide;
    guide.title = QStringLiteral(" \n \t ");
    EXPECT_EQ(guide.displayTitle(), "Untitled Guide");
    guide.title = QStringLiteral("  Word \n");
    EXPECT_EQ(guide.displayTitle(), "Word");
    EXPECT_EQ(Guide::stepCountText(0), "0 steps");
    EXPECT_EQ(Guide::stepCountText(1), "1 step");
    EXPECT_EQ(Guide::stepCountText(12), "12 steps");
    EXPECT_EQ(GuideStep::fallbackTitle(3), "Step 3");
    EXPECT_TRUE(Guide::defaultTitle(QDateTime::currentDateTimeUtc()).startsWith("Guide "));
    EXPECT_EQ(message(GuideError(GuideError::missingImages, {2, 5})),
              "A picture is missing (step 2, 5). Replace it or delete the step, then export again.");
    EXPECT_EQ(message(GuideError(GuideError::missingImages)),
              "A picture is missing. Replace it or delete the step, then export again.");
}

TEST(GuideStep, MoveStepsAsOneBlock) {
    const std::vector<GuideStep> steps = {namedStep("A"), namedStep("B"), namedStep("C"), namedStep("D"),
                                          namedStep("E")};
    struct Case {
        std::set<int> offsets;
        int destination;
        const char* expected;
    };
    const Case cases[] = {
        {{1, 3}, 5, "ACEBD"}, {{3}, 0, "DABCE"}, {{0}, 2, "BACDE"},
        {{4, 9}, 0, "EABCD"}, {{}, 3, "ABCDE"},  {{0, 1}, 99, "CDEAB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(titles(moveSteps(steps, c.offsets, c.destination)), c.expected) << c.destination;
}

TEST(GuideStep, MoveStepSwapsWithinTheList) {
    const std::vector<GuideStep> steps = {namedStep("A"), namedStep("B"), namedStep("C")};
    EXPECT_EQ(titles(moveStep(steps, steps[0].id, -1)), "ABC");
    EXPECT_EQ(titles(moveStep(steps, steps[2].id, 1)), "ABC");
    EXPECT_EQ(titles(moveStep(steps, steps[2].id, -2)), "CBA");
    EXPECT_EQ(titles(moveStep(steps, QUuid::createUuid(), 1)), "ABC");
}

TEST(GuideStep, DuplicateGetsNewIdsAndSharesThePicture) {
    std::vector<GuideStep> steps = {namedStep("A"), namedStep("B")};
    steps[1].image = QStringLiteral("B.png");
    steps[1].annotations = {GuideAnnotation::clickRing(0.5, 0.5, 100, 100),
                            GuideAnnotation::clickRing(0.2, 0.2, 100, 100)};
    steps[1].annotations[0].kind = GuideAnnotation::Kind::redaction;
    const auto copyId = duplicateStep(steps, steps[1].id);
    ASSERT_TRUE(copyId.has_value());
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[2].id, *copyId);
    EXPECT_NE(steps[2].id, steps[1].id);
    EXPECT_EQ(steps[2].image, steps[1].image);
    EXPECT_TRUE(steps[2].hasRedaction());
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NE(steps[2].annotations[i].id, steps[1].annotations[i].id);
    EXPECT_FALSE(duplicateStep(steps, QUuid::createUuid()).has_value());
    EXPECT_EQ(steps.size(), 3u);
}

TEST(GuideAnnotation, ClickRingIsAtLeastFortyPixelsAcross) {
    struct Case {
        int w, h;
        GuidePoint start, end;
    };
    const Case cases[] = {
        {1000, 800, {0.48, 0.475}, {0.52, 0.525}},
        {3000, 2000, {0.485, 0.4775}, {0.515, 0.5225}},
    };
    for (const auto& c : cases) {
        const auto ring = GuideAnnotation::clickRing(0.5, 0.5, c.w, c.h);
        EXPECT_EQ(ring.kind, GuideAnnotation::Kind::click);
        EXPECT_NEAR(ring.start.x, c.start.x, 1e-12);
        EXPECT_NEAR(ring.start.y, c.start.y, 1e-12);
        EXPECT_NEAR(ring.end.x, c.end.x, 1e-12);
        EXPECT_NEAR(ring.end.y, c.end.y, 1e-12);
    }
    const auto tiny = GuideAnnotation::clickRing(0.5, 0.5, 0, 0);
    EXPECT_TRUE(std::isfinite(tiny.start.x));
    EXPECT_EQ(GuideRect::spanning({0.75, 0.5}, {0.25, 0.25}), (GuideRect{0.25, 0.25, 0.5, 0.25}));
}

} // namespace
} // namespace nembor
