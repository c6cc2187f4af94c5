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

} // namespace
} // namespace nembor
