// The journal of a session read back from files the test writes, hostile ones included: lines
// longer than any the recorder writes are skipped without being held, and reading stops at the
// most a day of recording can write.
#include "recording/SessionJournal.h"

#include "support/JournalLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

class SessionJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto journal = SessionJournal::create(folder.path());
        ASSERT_TRUE(journal);
        Project project;
        project.id = QUuid::createUuid();
        project.name = QStringLiteral("Journal");
        project.created = QDateTime::currentDateTimeUtc();
        (*journal)->writeProject(project);
        (*journal)->writeScreenStart(100);
    }

    void append(const QByteArray& bytes) { test::appendToJournal(folder.path(), bytes); }

    static std::vector<double> sampleTimes(const SessionJournal::Contents& contents) {
        std::vector<double> times;
        for (const PointerSample& sample : contents.records.samples)
            times.push_back(sample.time);
        return times;
    }

    QTemporaryDir folder;
};

TEST_F(SessionJournalTest, LinesLongerThanTheRecorderWritesAreSkipped) {
    append(test::samplesLine({100.1}));
    // Valid records, but more than a minute of the busiest pointer writes in one line.
    std::vector<double> many(800'000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = 200 + double(i) / 1000;
    const QByteArray overlong = test::samplesLine(many);
    ASSERT_GT(overlong.size(), SessionJournal::largestLine);
    append(overlong);
    append(test::samplesLine({100.2}));
    append(QByteArray(SessionJournal::largestLine + 10, 'x') + '\n');
    append(test::samplesLine({100.3}));
    append("{\"records\":{\"samples\":[{\"time\":100.4"); // torn by a kill

    const auto contents = SessionJournal::read(folder.path());
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->screenStart, 100);
    EXPECT_EQ(sampleTimes(*contents), (std::vector<double>{100.1, 100.2, 100.3}));
    EXPECT_EQ(contents->skippedLines, 2);
}

TEST_F(SessionJournalTest, ReadingKeepsWithinItsLimits) {
    const QByteArray line = test::samplesLine({100.5});
    for (int i = 0; i < 3; ++i)
        append(test::samplesLine({101.0 + i}));
    append(QByteArray(2000, ' ') + test::samplesLine({110}));
    append(line);
    const qint64 head = QFileInfo(QDir(folder.path()).filePath(sessionJournalFileName)).size();
    for (int i = 0; i < 5; ++i)
        append(test::samplesLine({120.0 + i}));

    // Lines of up to 1000 bytes, and no more than the journal held before the last five lines.
    const auto contents = SessionJournal::read(folder.path(), 1000, head);
    ASSERT_TRUE(contents);
    EXPECT_EQ(sampleTimes(*contents), (std::vector<double>{101, 102, 103, 100.5}));
    EXPECT_EQ(contents->skippedLines, 1);
    EXPECT_TRUE(contents->cutShort);
    EXPECT_FALSE(SessionJournal::read(folder.path())->cutShort);
}

// Recovery carries every record past the pauses in one sweep. Whatever the pauses' layout, each
// record lands where the paused time before it says, and the recording ends where it did when
// every record was looked up among all the pauses on its own.
TEST(SessionJournalPauses, OneSweepPlacesEveryRecordAsEachLookupDoes) {
    using Pause = PauseTimeline::Pause;
    struct Layout {
        const char* name;
        std::vector<Pause> pauses;
    };
    const std::vector<Layout> layouts{
        {"none", {}},
        {"one closed", {{110, 115}}},
        {"one open", {{110, std::nullopt}}},
        {"in order, the last open", {{102, 103}, {104, 106.5}, {109, 109.25}, {111, std::nullopt}}},
        {"out of order", {{120, 125}, {104, 106}, {111, 113}}},
        {"one inside another", {{104, 120}, {108, 110}}},
        {"overlapping, one open", {{104, 112}, {108, std::nullopt}, {110, 116}}},
        {"ending before they start", {{110, 105}, {112, -999888}, {106, 107}}},
        {"of no length, twice at one time", {{108, 108}, {108, 108}, {108, 111}}},
        {"an open one before closed ones", {{104, std::nullopt}, {106, 107}, {108, 109}}},
        {"several open", {{103, std::nullopt}, {105, std::nullopt}, {105, std::nullopt}}},
        {"far off", {{-1e6, 101}, {1e12, std::nullopt}}},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Records every quarter second, on every pause's start and end and just beside them.
        std::vector<double> instants;
        for (int i = 0; i <= 120; ++i)
            instants.push_back(100 + 0.25 * i);
        for (const Pause& p : layout.pauses)
            for (const double t : {p.start, p.end.value_or(p.start)})
                for (const double d : {-1e-3, 0.0, 1e-3})
                    instants.push_back(t + d);

        std::vector<double> ascending = instants;
        std::sort(ascending.begin(), ascending.end());
        const PauseTimeline timeline{layout.pauses};
        PauseTimeline::Sweep sweep(layout.pauses);
        for (const double t : ascending)
            EXPECT_NEAR(sweep.activeTime(t), timeline.activeTime(t), 1e-9 * std::max(1.0, std::abs(t))) << t;

        // The same instants as records, last first, and the end each looked up on its own gives.
        SessionJournal::Contents contents;
        contents.screenStart = 100;
        contents.pauses = layout.pauses;
        for (auto t = instants.rbegin(); t != instants.rend(); ++t)
            contents.records.samples.push_back({*t, 0.5, 0.5});
        std::vector<double> places;
        for (const double t : instants)
            places.push_back(timeline.activeTime(t) - 100);
        std::sort(places.begin(), places.end());
        double expected = 0.5;
        for (const double place : places) {
            if (place <= expected) continue;
            if (place - expected > SessionJournal::largestRecordGap) break;
            expected = place;
        }
        EXPECT_NEAR(contents.recordedUntil(0.5), std::min(expected, Project::longestDuration), 1e-9);
    }
}

// Why a recording stopped is written near the journal's end and read from its final stretch
// alone: the last whole such line counts, a torn one does not, and one followed by more than the
// stretch of records is no longer the journal's end.
TEST_F(SessionJournalTest, WhyTheRecordingStoppedIsReadFromTheEnd) {
    EXPECT_FALSE(SessionJournal::readStopped(folder.path())) << "a journal that does not say";
    const SessionJournal::Stopped full{
        QStringLiteral("The movie “recording.mov” could not be written (No space "
                       "left on device)."),
        QStringLiteral("/home/alex/.local/share/Kavrel Nembor/Staging")};
    {
        auto journal = SessionJournal::create(folder.path());
        ASSERT_TRUE(journal);
        Project project;
        project.id = QUuid::createUuid();
        project.created = QDateTime::currentDateTimeUtc();
        (*journal)->writeProject(project);
        (*journal)->writeStopped(full);
        PointerLog records;
        records.samples.push_back({100.5, 0.5, 0.5});
        (*journal)->writeRecords(records);
    }
    EXPECT_EQ(SessionJournal::readStopped(folder.path()), full);
    const auto contents = SessionJournal::read(folder.path());
    ASSERT_TRUE(contents);
    EXPECT_EQ(sampleTimes(*contents), std::vector<double>{100.5});

    append("{\"stopped\":{\"reason\":\"Second.\",\"noRoomIn\":7}}\n");
    const SessionJournal::Stopped second{QStringLiteral("Second."), std::nullopt};
    EXPECT_EQ(SessionJournal::readStopped(folder.path()), second);
    append("{\"stopped\":{\"reason\":\"Torn"); // cut off by a kill
    EXPECT_EQ(SessionJournal::readStopped(folder.path()), second);
    append("\n");
    for (qint64 written = 0; written <= SessionJournal::stoppedStretch; written += 64 * 1024)
        append(QByteArray(64 * 1024 - 1, ' ') + '\n');
    EXPECT_FALSE(SessionJournal::readStopped(folder.path()));
}

} // namespace
} // namespace nembor
