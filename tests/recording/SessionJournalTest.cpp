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
