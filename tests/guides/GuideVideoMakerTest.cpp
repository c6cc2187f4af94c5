#include "guides/GuideFixture.h"
#include "guides/GuideVideoMaker.h"
#include "model/PackageLayout.h"
#include "model/ProjectLibrary.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <stop_token>

namespace nembor {
namespace {

using namespace GuideVideoMaker;
using test::entriesIn;
using test::fileBytes;
using test::GuideFixture;
using test::runTool;

Step slide(double start, double length, std::optional<QPointF> click = std::nullopt, QString text = {}) {
    Step step;
    step.start = start;
    step.length = length;
    step.click = click;
    step.text = std::move(text);
    step.title = QStringLiteral("Title");
    return step;
}

TEST(GuideVideoSize, FollowsTheLargestPicture) {
    struct Case {
        std::vector<QSize> sizes;
        QSize expected;
    };
    const std::vector<Case> cases = {
        {{{2880, 1800}, {2880, 1800}}, {2880, 1800}},
        {{{1200, 900}, {5120, 2880}}, {3840, 2160}}, // scaled down to the largest width
        {{{300, 150}}, {320, 200}},                  // each side raised on its own
        {{{800, 600}, {1001, 601}}, {1002, 602}},    // halves rounded away from zero
        {{}, {1920, 1200}},                          // no readable picture
        {{{1000, 400}, {400, 1000}}, {1000, 400}},   // equal areas: the first
        {{{1, 1}}, {320, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outputSize(c.sizes), c.expected) << c.expected.width() << "x" << c.expected.height();
}

TEST(GuideVideoSlides, LastAsLongAsTheirWordsTakeToRead) {
    EXPECT_NEAR(
        slideLength(QStringLiteral("Open Settings"), QStringLiteral("Click the gear icon in the corner.")),
        5.68, 1e-9);
    EXPECT_DOUBLE_EQ(slideLength(QStringLiteral("Step 2"), QString()), 3.5);
    EXPECT_DOUBLE_EQ(slideLength(QStringLiteral("a"), QStringLiteral("b ").repeated(39)), 12);
    // Line breaks and runs of spaces separate words but count none themselves.
    EXPECT_NEAR(slideLength(QStringLiteral("  One\n"),
                            QStringLiteral("two\t\tthree four  five six seven eight nine")),
                5.68, 1e-9);
}

TEST(GuideVideoSlides, ClickMapsThroughTheCropIntoThePictureRect) {
    const QRect rect(100, 50, 400, 300);
    const QSize video(600, 400);
    const auto inside = videoClick({0.5, 0.5}, GuideRect{0.25, 0.25, 0.5, 0.5}, rect, video);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(inside->x(), (100 + 0.5 * 400) / 600.0, 1e-12);
    EXPECT_NEAR(inside->y(), (50 + 0.5 * 300) / 400.0, 1e-12);
    const auto whole = videoClick({1, 0}, std::nullopt, rect, video);
    ASSERT_TRUE(whole);
    EXPECT_NEAR(whole->x(), 500 / 600.0, 1e-12);
    EXPECT_NEAR(whole->y(), 50 / 400.0, 1e-12);
    EXPECT_FALSE(videoClick({0.2, 0.5}, GuideRect{0.25, 0.25, 0.5, 0.5}, rect, video)); // left of the crop
    EXPECT_FALSE(videoClick({0.5, 0.8}, GuideRect{0.25, 0.25, 0.5, 0.5}, rect, video)); // below it
}

TEST(GuideVideoSlides, PortraitPictureSitsWholeOverItsOwnDarkerFill) {
    QImage portrait(300, 600, QImage::Format_ARGB32_Premultiplied);
    portrait.fill(QColor(240, 200, 40));
    const Slide made = composeSlide(portrait, 1200, 800);
    ASSERT_EQ(made.picture.size(), QSize(1200, 800));
    EXPECT_EQ(made.pictureRect, QRect(400, 0, 400, 800));
    const QColor middle = made.picture.pixelColor(600, 400);
    EXPECT_NEAR(middle.red(), 240, 2);
    EXPECT_NEAR(middle.green(), 200, 2);
    // The sides show the picture's own colour, blurred, darkened and less saturated: neither the
    // picture itself nor the plain background.
    for (const QPoint side : {QPoint(20, 400), QPoint(1180, 20)}) {
        const QColor fill = made.picture.pixelColor(side);
        EXPECT_LT(fill.red(), 240 - 40) << side.x();
        EXPECT_GT(fill.red(), fill.blue() + 40) << side.x();
        EXPECT_GT(fill.green(), fill.blue() + 20) << side.x();
    }
    const QImage empty = composeSlide(std::nullopt, 640, 400).picture;
    EXPECT_EQ(empty.size(), QSize(640, 400));
    EXPECT_EQ(empty.pixelColor(320, 200), solidFrame(2, 2).pixelColor(0, 0));
    EXPECT_NEAR(empty.pixelColor(0, 0).redF(), 0.12, 0.01);
    EXPECT_NEAR(empty.pixelColor(0, 0).blueF(), 0.14, 0.01);
}

TEST(GuideVideoMovieFrames, OnlyChangesAreWritten) {
    const std::vector<Step> one = {slide(0, 3.5)};
    const auto single = movieFrames(one, 3.5);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_DOUBLE_EQ(single[0].time, 0);
    EXPECT_NEAR(single[1].time, 3.5 - 1.0 / 30, 1e-12);

    const std::vector<Step> three = {slide(0, 3.5), slide(3.5, 5.68), slide(9.18, 12)};
    const auto frames = movieFrames(three, 21.18);
    ASSERT_EQ(frames.size(), 26u);
    EXPECT_TRUE(frames[0].key);
    for (int k = 1; k <= 11; ++k) {
        EXPECT_NEAR(frames[std::size_t(k)].time, 3.1 + k / 30.0, 1e-9);
        EXPECT_EQ(frames[std::size_t(k)].from, 0u);
        EXPECT_EQ(frames[std::size_t(k)].to, 1u);
        EXPECT_FALSE(frames[std::size_t(k)].key);
    }
    EXPECT_NEAR(frames[1].opacity, 0.0051, 5e-5);
    EXPECT_NEAR(frames[11].opacity, 0.9949, 5e-5);
    EXPECT_TRUE(frames[12].key);
    EXPECT_DOUBLE_EQ(frames[12].time, 3.5);
    EXPECT_NEAR(frames[25].time, 21.18 - 1.0 / 30, 1e-9);
    EXPECT_TRUE(movieFrames({}, 0).empty());
}

TEST(GuideVideoPointer, GlidesToEachClickAndClicks) {
    const std::vector<Step> steps = {slide(0, 3.5, QPointF(0.3, 0.4)), slide(3.5, 5.68),
                                     slide(9.18, 12, QPointF(0.7, 0.2))};
    const PointerLog log = pointerLog(steps, 21.18);
    ASSERT_EQ(log.samples.size(), 1u + 41 + 41);
    EXPECT_EQ(log.samples[0], (PointerSample{0, 0.5, 0.5}));
    EXPECT_NEAR(log.samples[1].time, 0.35, 1e-12);
    EXPECT_DOUBLE_EQ(log.samples[1].x, 0.5);
    EXPECT_NEAR(log.samples[41].time, 1.25, 1e-12);
    EXPECT_NEAR(log.samples[41].x, 0.3, 1e-12);
    EXPECT_NEAR(log.samples[41].y, 0.4, 1e-12);
    EXPECT_NEAR(log.samples[21].x, 0.4, 1e-12); // halfway in time is halfway in place
    EXPECT_NEAR(log.samples[42].time, 9.53, 1e-9);
    EXPECT_NEAR(log.samples[42].x, 0.3, 1e-12); // it starts where the last click left it
    EXPECT_NEAR(log.samples[82].time, 10.43, 1e-9);
    EXPECT_NEAR(log.samples[82].x, 0.7, 1e-12);
    EXPECT_NEAR(log.samples[82].y, 0.2, 1e-12);
    ASSERT_EQ(log.clicks.size(), 2u);
    EXPECT_NEAR(log.clicks[0].time, 1.45, 1e-12);
    EXPECT_NEAR(log.clicks[1].time, 10.63, 1e-9);
    EXPECT_EQ(log.clicks[1].button, Click::Button::left);

    // Samples past the duration are dropped.
    EXPECT_EQ(pointerLog({slide(0, 3.5, QPointF(0.3, 0.4))}, 0.5).samples.size(), 1u + 7);
}

TEST(GuideVideoCaptions, ShareTheTimeByCharacters) {
    const auto cues = captionCues(QStringLiteral("Open the menu. Choose Export."), 0.5, 3.2);
    ASSERT_EQ(cues.size(), 2u);
    EXPECT_EQ(cues[0].text, QStringLiteral("Open the menu."));
    EXPECT_NEAR(cues[0].start, 0.5, 1e-9);
    EXPECT_NEAR(cues[0].end, 1.80, 1e-9);
    EXPECT_EQ(cues[1].text, QStringLiteral("Choose Export."));
    EXPECT_NEAR(cues[1].start, 1.85, 1e-9);
    EXPECT_NEAR(cues[1].end, 3.15, 1e-9);
    EXPECT_FALSE(cues[0].words);
    EXPECT_NE(cues[0].id, cues[1].id);

    QStringList thirty;
    for (int i = 1; i <= 30; ++i)
        thirty << QStringLiteral("w%1").arg(i);
    const auto long_ = captionCues(thirty.join(QLatin1Char(' ')) + QLatin1Char('.'), 0, 10);
    ASSERT_EQ(long_.size(), 3u);
    EXPECT_EQ(long_[0].text.split(QLatin1Char(' ')).size(), 12);
    EXPECT_EQ(long_[1].text.split(QLatin1Char(' ')).size(), 12);
    EXPECT_EQ(long_[2].text, QStringLiteral("w25 w26 w27 w28 w29 w30."));

    EXPECT_TRUE(captionCues(QString(), 0, 5).empty());
    EXPECT_TRUE(captionCues(QStringLiteral(" \n "), 0, 5).empty());
    EXPECT_TRUE(captionCues(QStringLiteral("Words."), 5, 5).empty());
}

TEST(GuideVideoStyle, LabelsChaptersCaptionsAndIntro) {
    Guide guide;
    guide.title = QStringLiteral("  Print a page ");
    guide.introduction = QStringLiteral("\n First line.\nSecond line.");
    ProjectStyle base;
    base.typingSounds = true;
    base.intro.isOn = false;
    base.intro.length = 5;
    const std::vector<Step> steps = {slide(0, 3.5), slide(3.5, 5.68, std::nullopt, QStringLiteral("Do it.")),
                                     slide(9.18, 12)};
    const ProjectStyle style = projectStyle(steps, guide, base);
    ASSERT_EQ(style.texts.size(), 3u);
    const TextOverlay& label = style.texts[1];
    EXPECT_EQ(label.style, TextOverlay::Style::label);
    EXPECT_EQ(label.animation, TextOverlay::Animation::slide);
    EXPECT_EQ(label.vertical, TextOverlay::Vertical::top);
    EXPECT_EQ(label.color, (RGBA{0.1, 0.1, 0.12, 0.82}));
    EXPECT_DOUBLE_EQ(label.size, 1.2);
    EXPECT_NEAR(label.start, 3.65, 1e-9);
    EXPECT_NEAR(label.end, 8.98, 1e-9);
    ASSERT_EQ(style.chapters.size(), 3u);
    EXPECT_DOUBLE_EQ(style.chapters[1].time, 3.5);
    EXPECT_EQ(style.chapters[1].title, QStringLiteral("Title"));
    ASSERT_EQ(style.captions.size(), 1u);
    EXPECT_NEAR(style.captions[0].start, 4.0, 1e-9);
    EXPECT_NEAR(style.captions[0].end, 8.88 - 0.05, 1e-9);
    EXPECT_TRUE(style.showCaptions);
    EXPECT_FALSE(style.typingSounds);
    EXPECT_TRUE(style.intro.isOn);
    EXPECT_EQ(style.intro.title, QStringLiteral("Print a page"));
    EXPECT_EQ(style.intro.subtitle, QStringLiteral("First line."));
    EXPECT_DOUBLE_EQ(style.intro.length, 5);

    base.intro.subtitle = QStringLiteral("Saved subtitle");
    guide.introduction = QString(91, QLatin1Char('x')) + QStringLiteral("\nmore");
    const ProjectStyle quiet = projectStyle({slide(0, 3.5)}, guide, base);
    EXPECT_EQ(quiet.intro.subtitle, QStringLiteral("Saved subtitle"));
    EXPECT_FALSE(quiet.showCaptions);
    guide.introduction.clear();
    EXPECT_EQ(projectStyle({slide(0, 3.5)}, guide, base).intro.subtitle, QString());
}

TEST(GuideVideoProject, ScaleFollowsTheWidth) {
    Guide guide;
    EXPECT_DOUBLE_EQ(projectRecord(guide, {2880, 1800}, 10).scale, 2);
    const Project small = projectRecord(guide, {1920, 1200}, 10);
    EXPECT_DOUBLE_EQ(small.scale, 1);
    EXPECT_EQ(small.framesPerSecond, 30);
    ASSERT_TRUE(small.audioSources);
    EXPECT_TRUE(small.audioSources->empty());
    EXPECT_FALSE(small.cameraLead);
}

QJsonObject jsonFile(const QString& path) {
    return QJsonDocument::fromJson(fileBytes(path)).object();
}

// Three steps: 1600 × 1000 with a click, a 1200 × 900 picture cropped, an 800 × 600 one.
TEST(GuideVideoMake, MakesACompleteProjectPackage) {
    GuideFixture fixture;
    const QString staging = fixture.temporary.filePath(QStringLiteral("VideoStaging"));
    const auto made = make(fixture.guide, fixture.folder, MakeOptions{staging, nullptr, {}});
    ASSERT_TRUE(made) << made.error().message.toStdString();
    const QDir package(*made);
    EXPECT_EQ(package.dirName().section(QLatin1Char('.'), -1), QStringLiteral("kavrelnembor"));
    EXPECT_EQ(entriesIn(*made), (QStringList{QStringLiteral("pointer.json"), QStringLiteral("project.json"),
                                             QStringLiteral("recording.mov"), QStringLiteral("style.json"),
                                             QStringLiteral("thumbnail.jpg")}));

    // Words of title and text: 4 + 15, "Step 2" + 6, 1 + 8.
    const double lengths[] = {0.32 * 19 + 2.8, 0.32 * 8 + 2.8, 0.32 * 9 + 2.8};
    const double starts[] = {0, lengths[0], lengths[0] + lengths[1]};
    const double duration = lengths[0] + lengths[1] + lengths[2];

    const QString movie = package.filePath(QStringLiteral("recording.mov"));
    const QString streams =
        runTool(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("stream=codec_type,codec_name,width,height,duration"), QStringLiteral("-of"),
                 QStringLiteral("csv=p=0"), movie});
    const QStringList streamLines = streams.trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(streamLines.size(), 1) << streams.toStdString(); // one video track, no sound
    const QStringList stream = streamLines[0].split(QLatin1Char(','));
    ASSERT_EQ(stream.size(), 5);
    EXPECT_EQ(stream[0], QStringLiteral("h264"));
    EXPECT_EQ(stream[1], QStringLiteral("video"));
    EXPECT_EQ(stream[2].toInt(), 1600);
    EXPECT_EQ(stream[3].toInt(), 1000);
    EXPECT_NEAR(stream[4].toDouble(), duration, 1.0 / 600);

    const QString frameText = runTool(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
         QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("frame=pts_time,key_frame"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), movie});
    // The first frame's side data adds an empty field and line.
    const QStringList frames = frameText.trimmed().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(frames.size(), 26) << frameText.toStdString();
    std::vector<double> times;
    std::vector<int> keys;
    for (const QString& line : frames) {
        const QStringList fields = line.split(QLatin1Char(','));
        ASSERT_GE(fields.size(), 2) << line.toStdString();
        keys.push_back(fields[0].toInt());
        times.push_back(fields[1].toDouble());
    }
    for (int slideIndex = 0; slideIndex < 3; ++slideIndex) {
        const std::size_t first = std::size_t(slideIndex) * 12;
        EXPECT_NEAR(times[first], starts[slideIndex], 1.0 / 600) << slideIndex;
        EXPECT_EQ(keys[first], 1) << slideIndex;
        if (slideIndex < 2)
            for (int k = 1; k <= 11; ++k) {
                EXPECT_NEAR(times[first + std::size_t(k)], starts[slideIndex + 1] - 0.4 + k / 30.0,
                            1.0 / 600);
                EXPECT_EQ(keys[first + std::size_t(k)], 0);
            }
    }
    EXPECT_NEAR(times[25], duration - 1.0 / 30, 1.0 / 600);

    // The pointer glides to the first step's click and clicks there; the second step has none, the
    // third no click point.
    const QJsonObject pointer = jsonFile(package.filePath(QStringLiteral("pointer.json")));
    const QJsonArray clicks = pointer[QStringLiteral("clicks")].toArray();
    ASSERT_EQ(clicks.size(), 1);
    const QJsonObject click = clicks[0].toObject();
    EXPECT_NEAR(click[QStringLiteral("time")].toDouble(), 1.45, 1e-9);
    EXPECT_NEAR(click[QStringLiteral("x")].toDouble(), 0.3, 1e-9); // the picture fills the frame
    EXPECT_NEAR(click[QStringLiteral("y")].toDouble(), 0.4, 1e-9);
    EXPECT_EQ(pointer[QStringLiteral("samples")].toArray().size(), 42);

    const QJsonObject project = jsonFile(package.filePath(QStringLiteral("project.json")));
    EXPECT_EQ(project[QStringLiteral("name")].toString(), fixture.guide.displayTitle());
    EXPECT_NEAR(project[QStringLiteral("duration")].toDouble(), duration, 1e-9);
    EXPECT_EQ(project[QStringLiteral("pixelWidth")].toInt(), 1600);
    EXPECT_EQ(project[QStringLiteral("framesPerSecond")].toInt(), 30);
    EXPECT_TRUE(project[QStringLiteral("audioSources")].isArray());
    EXPECT_TRUE(ProjectLibrary::libraryItem(*made)) << "the library reads the package";

    const QJsonObject style = jsonFile(package.filePath(QStringLiteral("style.json")));
    const QJsonArray texts = style[QStringLiteral("texts")].toArray();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[1].toObject()[QStringLiteral("text")].toString(), QStringLiteral("Step 2"));
    const QJsonArray captions = style[QStringLiteral("captions")].toArray();
    ASSERT_FALSE(captions.isEmpty());
    EXPECT_NEAR(captions[0].toObject()[QStringLiteral("start")].toDouble(), 0.5, 1e-9);
    EXPECT_NEAR(captions.last().toObject()[QStringLiteral("end")].toDouble(), duration - 0.3 - 0.05, 1e-9);
    EXPECT_TRUE(style[QStringLiteral("showCaptions")].toBool());
    EXPECT_FALSE(style[QStringLiteral("typingSounds")].toBool());
    EXPECT_EQ(style[QStringLiteral("chapters")].toArray().size(), 3);
}

TEST(GuideVideoMake, MissingPicturesGiveDarkSlidesWithoutClicks) {
    GuideFixture fixture;
    for (std::size_t i = 0; i < fixture.guide.steps.size(); ++i)
        QFile::remove(fixture.imagePath(i));
    const QString staging = fixture.temporary.filePath(QStringLiteral("VideoStaging"));
    QSize size;
    const auto steps = makeSteps(fixture.guide, fixture.folder, &size);
    EXPECT_EQ(size, QSize(1920, 1200));
    for (const Step& step : steps) {
        EXPECT_FALSE(step.click);
        EXPECT_EQ(step.picture.pixelColor(960, 600), solidFrame(1, 1).pixelColor(0, 0));
    }
    const auto made = make(fixture.guide, fixture.folder, MakeOptions{staging, nullptr, {}});
    ASSERT_TRUE(made) << made.error().message.toStdString();
    EXPECT_TRUE(jsonFile(QDir(*made).filePath(QStringLiteral("pointer.json")))[QStringLiteral("clicks")]
                    .toArray()
                    .isEmpty());
}

TEST(GuideVideoMake, FailuresLeaveNoPackage) {
    GuideFixture fixture;
    const QString staging = fixture.temporary.filePath(QStringLiteral("VideoStaging"));

    Guide empty = fixture.guide;
    empty.steps.clear();
    const auto none = make(empty, fixture.folder, MakeOptions{staging, nullptr, {}});
    ASSERT_FALSE(none);
    ASSERT_TRUE(none.error().guideError);
    EXPECT_EQ(none.error().guideError->kind, GuideError::missingImages);
    EXPECT_TRUE(none.error().guideError->stepNumbers.empty());

    std::stop_source stopped;
    stopped.request_stop();
    const auto cancelled =
        make(fixture.guide, fixture.folder, MakeOptions{staging, nullptr, stopped.get_token()});
    ASSERT_FALSE(cancelled);
    EXPECT_FALSE(cancelled.error().message.isEmpty());
    EXPECT_TRUE(entriesIn(staging).isEmpty());

    // A staging folder that cannot be made: a file lies where it should be.
    const QString blocked = fixture.temporary.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const auto refused =
        make(fixture.guide, fixture.folder, MakeOptions{blocked + QStringLiteral("/Staging"), nullptr, {}});
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().message.isEmpty());
}

} // namespace
} // namespace nembor
