#include "model/Chapter.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

Chapter chapter(double time, const char* title = "Chapter") {
    return Chapter{QUuid::createUuid(), time, QString::fromUtf8(title)};
}

std::vector<double> timesOf(const std::vector<Chapter>& chapters) {
    std::vector<double> times;
    for (const Chapter& c : chapters)
        times.push_back(c.time);
    return times;
}

TEST(Chapter, OutputChaptersDropLeftOutOnesAndStartAtZero) {
    EditList edits;
    for (double t : {4.0, 6.0})
        edits.split(t, 30);
    edits.toggleRemoved(4, 30);
    const EditMap map(edits, 30, 3, 0); // ranges 0-4 at 3, 6-30 at 7

    const Chapter first = chapter(0, "Start");
    const std::vector<Chapter> source{chapter(20), chapter(5, "Left out"), chapter(4, "Range end"), first};
    const auto out = Chapter::outputChapters(source, map);
    EXPECT_EQ(timesOf(out), (std::vector<double>{0, 7, 21}));
    EXPECT_EQ(out[0].id, first.id); // moved from 3 to 0, still itself
    EXPECT_EQ(out[1].title, QStringLiteral("Range end"));

    const auto late = Chapter::outputChapters({chapter(15, "Late")}, map);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_EQ(late[0].time, 0);
    EXPECT_EQ(late[0].title, QStringLiteral("Introduction"));
    EXPECT_EQ(late[1].time, 16);

    const auto early = Chapter::outputChapters({chapter(5)}, EditMap(EditList{}, 30, 0, 0));
    EXPECT_EQ(timesOf(early), std::vector<double>{0});
    EXPECT_TRUE(Chapter::outputChapters({chapter(5)}, map).empty());
}

TEST(Chapter, ChaptersAtTheEndsOfACutStayWhicheverWayTheEndsRound) {
    // The map rounds a cut's ends to whole ticks of 1/600 s: 10.48588 s up to tick 6292, 10.48572 s
    // down to 6291, and so on. A chapter at either end of the cut (the cleanup moves the chapters of
    // a cut to its end) lies at the edge of a kept part and stays; one inside the cut goes.
    struct Case {
        double from; // the cut, source seconds
        double to;
    };
    const Case cases[] = {
        {2.0, 10.48588},     // the end rounds up
        {2.0, 10.48572},     // the end rounds down
        {2.00091, 10.0},     // the start rounds up
        {2.00077, 10.0},     // the start rounds down
        {2.00091, 10.48572}, // both in their own direction
        {2.00077, 10.48588},
    };
    for (const Case& c : cases) {
        EditList edits;
        edits.split(c.from, 30);
        edits.split(c.to, 30);
        edits.toggleRemoved(c.from, 30); // the segment that starts there
        const EditMap map(edits, 30, 0, 0);
        ASSERT_EQ(map.ranges.size(), 2u) << c.from << " " << c.to;
        const double junction = map.ranges[1].outputStart;

        const std::vector<Chapter> source{chapter(0, "Start"), chapter(c.from, "Before the cut"),
                                          chapter((c.from + c.to) / 2, "Cut"), chapter(c.to, "After the cut"),
                                          chapter(20, "Later")};
        const auto out = Chapter::outputChapters(source, map);
        ASSERT_EQ(out.size(), 4u) << c.from << " " << c.to;
        // At the junction, give or take the half tick the ends were rounded by.
        EXPECT_EQ(out[1].title, QStringLiteral("Before the cut"));
        EXPECT_NEAR(out[1].time, junction, 0.5 / ticksPerSecond) << c.from;
        EXPECT_EQ(out[2].title, QStringLiteral("After the cut"));
        EXPECT_NEAR(out[2].time, junction, 0.5 / ticksPerSecond) << c.to;
        EXPECT_DOUBLE_EQ(out[3].time, junction + 20 - map.ranges[1].start);
    }
}

TEST(Chapter, DescriptionTextListsTimesAndTrimmedTitles) {
    const std::vector<Chapter> chapters{chapter(0, "Start"), chapter(65.9, "Setup  \n"),
                                        chapter(3725, " Deep dive"), chapter(-2, "Odd")};
    EXPECT_EQ(Chapter::descriptionText(chapters),
              QStringLiteral("0:00 Start\n1:05 Setup\n1:02:05 Deep dive\n0:00 Odd"));
    EXPECT_EQ(Chapter::descriptionText({}), QString());
}

TEST(Chapter, YouTubeWarningWantsThreeChaptersOfTenSeconds) {
    struct Case {
        std::vector<double> times;
        double duration;
        const char* warning;
    };
    const char* fewer = "YouTube shows chapters from three on.";
    const char* shorter = "YouTube needs chapters at least 10 seconds long.";
    const Case cases[] = {
        {{}, 60, nullptr},          {{0}, 60, fewer},           {{0, 30}, 60, fewer},
        {{0, 20, 25}, 60, shorter}, {{0, 20, 40}, 45, shorter}, {{0, 20, 40}, 60, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<Chapter> chapters;
        for (double t : c.times)
            chapters.push_back(chapter(t));
        const auto warning = Chapter::youTubeWarning(chapters, c.duration);
        if (c.warning)
            EXPECT_EQ(warning, QString::fromUtf8(c.warning)) << c.times.size();
        else
            EXPECT_FALSE(warning.has_value()) << c.times.size();
    }
}

TEST(Chapter, FormatDescriptionIsATimedTextSampleDescription) {
    const QByteArray d = Chapter::formatDescriptionData();
    const QByteArray expected = QByteArray::fromHex("00000045"
                                                    "74783367"
                                                    "000000000000"
                                                    "0001"
                                                    "00000000"
                                                    "01ff"
                                                    "00000000"
                                                    "0000000000000000"
                                                    "00000000"
                                                    "0001"
                                                    "00"
                                                    "12"
                                                    "ffffffff"
                                                    "00000017"
                                                    "66746162"
                                                    "0001"
                                                    "0001"
                                                    "0a") +
                                QByteArray("Sans-Serif");
    EXPECT_EQ(d, expected);
    EXPECT_EQ(d.size(), 69);
}

TEST(Chapter, SamplesRunToTheNextChapterOrTheEnd) {
    const QByteArray description = Chapter::formatDescriptionData();
    const std::vector<Chapter> chapters{chapter(0, "Intro"), chapter(10, "Same"), chapter(10, " Häuser \n"),
                                        chapter(20.0001, "Last")};
    const auto samples = Chapter::chapterSamples(chapters, description, 30);
    ASSERT_EQ(samples.size(), 3u); // the first at 10 would last no time
    EXPECT_EQ(samples[0].data, QByteArray::fromHex("0005") + "Intro");
    EXPECT_EQ(samples[0].presentationTicks, 0);
    EXPECT_EQ(samples[0].durationTicks, 6000);
    EXPECT_EQ(samples[1].data, QByteArray::fromHex("0007") + QStringLiteral("Häuser").toUtf8());
    EXPECT_EQ(samples[1].presentationTicks, 6000);
    EXPECT_EQ(samples[1].durationTicks, 6000);
    EXPECT_EQ(samples[2].presentationTicks, 12000);
    EXPECT_EQ(samples[2].durationTicks, 6000);
    EXPECT_EQ(samples[2].formatDescription, description);

    EXPECT_TRUE(Chapter::chapterSamples({chapter(30)}, description, 30).empty());
}

TEST(Chapter, LongTitlesAreCutToWholeCharacters) {
    const QString accented = QStringLiteral("e\u0301"); // one character of two code points
    struct Case {
        QString title;
        qsizetype bytes;
    };
    const Case cases[] = {
        {QString(1200, QLatin1Char('a')), 1000},
        {accented.repeated(1200), 1000 * 3},
        // 1000 characters of 81 bytes each would not fit the 2-byte count: 809 whole ones do.
        {(QStringLiteral("a") + QString(40, QChar(0x0301))).repeated(1000), 809 * 81},
    };
    for (const Case& c : cases) {
        const auto samples = Chapter::chapterSamples({Chapter{QUuid::createUuid(), 0, c.title}}, {}, 5);
        ASSERT_EQ(samples.size(), 1u);
        const QByteArray& data = samples[0].data;
        EXPECT_EQ(data.size(), 2 + c.bytes);
        EXPECT_EQ((uchar(data[0]) << 8) | uchar(data[1]), c.bytes);
    }
}

TEST(Chapter, JsonNeedsEveryKey) {
    const Chapter c = chapter(12.5, "Setup");
    EXPECT_EQ(decodeJson<Chapter>(encodeJson(c)).value(), c);
    EXPECT_FALSE(decodeJsonBytes<Chapter>(R"({"time":1,"title":"x"})").has_value());
    EXPECT_FALSE(
        decodeJsonBytes<Chapter>(R"({"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","time":"1","title":"x"})")
            .has_value());
}

} // namespace
} // namespace nembor
