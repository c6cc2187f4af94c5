#include "recording/SessionMarker.h"

#include "platform/core/Files.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(SessionMarkerTest, WrittenMarkerReadsBackToTheWholeSecondAndIsRemoved) {
    QTemporaryDir package;
    const QDateTime started = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890), Qt::UTC);
    SessionRecovery::writeMarker(CaptureMode::videoAndGuide, started, package.path());
    auto bytes = readWholeFile(QDir(package.path()).filePath(QStringLiteral("session.json")));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, QByteArray(R"({"mode":"videoAndGuide","started":"2026-03-04T05:06:07Z"})"));
    auto marker = SessionRecovery::readMarker(package.path());
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->mode, QStringLiteral("videoAndGuide"));
    EXPECT_EQ(marker->started, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC));

    SessionRecovery::removeMarker(package.path());
    EXPECT_FALSE(SessionRecovery::readMarker(package.path()));
    SessionRecovery::removeMarker(package.path()); // nothing there: nothing happens
}

TEST(SessionMarkerTest, UnreadableMarkersCountAsNone) {
    QTemporaryDir package;
    const QString path = QDir(package.path()).filePath(QStringLiteral("session.json"));
    for (const char* text :
         {R"({"mode":"video","started":"2026-03-04T05:06:07.5Z"})", R"({"started":"2026-03-04T05:06:07Z"})",
          R"({"mode":"video","started":"2026-03-04 05:06:07"})", "not json"}) {
        ASSERT_TRUE(writeFileAtomically(path, QByteArray(text)));
        EXPECT_FALSE(SessionRecovery::readMarker(package.path())) << text;
    }
    ASSERT_TRUE(
        writeFileAtomically(path, QByteArray(R"({"started":"2026-03-04T05:06:07Z","mode":"anything"})")));
    EXPECT_TRUE(SessionRecovery::readMarker(package.path()));
}

} // namespace
} // namespace nembor
