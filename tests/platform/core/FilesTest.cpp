#include "platform/core/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

namespace nembor {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void makeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Sets a file's (or link's own) modification time `seconds` into the past.
void age(const QString& path, int seconds) {
    struct timeval times[2]{};
    gettimeofday(&times[0], nullptr);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

QStringList entries(const QString& folder) {
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A package received from someone may hold links to the recipient's own files: a save replaces
// the link itself and never writes through it.
// A quoted reason or path is whole up to the limit and its two ends past it; a character of two
// UTF-16 units at either cut is left out whole, and a sentence still gets its full stop.
TEST(QuotedText, LongTextsKeepTheirEnds) {
    const QString emoji = QString::fromUtf8("\U0001F4BE");
    const struct {
        const char* what;
        QString text;
        qsizetype limit;
        QString quoted;
    } cases[] = {
        {"short", u"abc"_qs, 5, u"abc"_qs},
        {"at the limit", u"abcde"_qs, 5, u"abcde"_qs},
        {"one past", u"abcdef"_qs, 5, u"ab…ef"_qs},
        {"even limit", u"abcdefgh"_qs, 6, u"abc…gh"_qs},
        {"pair at the start's cut", u"a"_qs + emoji + u"bcdefgh"_qs, 5, u"a…gh"_qs},
        {"pair at the end's cut", u"abcdefg"_qs + emoji + u"h"_qs, 5, u"ab…h"_qs},
        {"pairs kept whole", emoji + u"cdefgh"_qs + emoji, 7, emoji + u"c…h"_qs + emoji},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quotedText(c.text, c.limit), c.quoted) << c.what;

    const QString reason = u"/data/"_qs + QString(900'000, u'x') + u".png could not be written: No space"_qs;
    const QString quoted = quotedText(reason);
    EXPECT_EQ(quoted.size(), quotedTextLimit);
    EXPECT_TRUE(quoted.startsWith(u"/data/xxx"_qs));
    EXPECT_TRUE(quoted.endsWith(u"x.png could not be written: No space"_qs));
    EXPECT_EQ(quotedSentence(u"  "_qs + reason + u"\n"_qs), quoted + u"."_qs);
    EXPECT_EQ(quotedSentence(u" Written. "_qs), u"Written."_qs);
    EXPECT_EQ(quotedSentence(u" "_qs), QString());
}

TEST(AtomicWrites, ALinkAtThePathIsReplacedAndItsTargetKept) {
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("notes.txt"));
    makeFile(outside, "the user's own notes");
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Demo.kavrelnembor"))));
    const QString package = dir.filePath(QStringLiteral("Demo.kavrelnembor"));
    for (const char* name : {"style.json", "audio-levels.json"}) {
        const QString path = QDir(package).filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QFile::link(outside, path));
        ASSERT_TRUE(writeFileAtomically(path, "{}").has_value()) << name;
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << name;
        EXPECT_EQ(fileBytes(path), QByteArray("{}")) << name;
    }
    // A link to a file that does not exist yet is not made by the write either.
    const QString dangling = QDir(package).filePath(QStringLiteral("guide.json"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("made-elsewhere")), dangling));
    ASSERT_TRUE(writeFileAtomically(dangling, "[]").has_value());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("made-elsewhere"))));
    EXPECT_EQ(fileBytes(outside), QByteArray("the user's own notes"));
    EXPECT_EQ(entries(package), (QStringList{QStringLiteral("audio-levels.json"),
                                             QStringLiteral("guide.json"), QStringLiteral("style.json")}));

    // An existing file keeps its permissions; a write that fails leaves the file and no temporary.
    const QString own = QDir(package).filePath(QStringLiteral("style.json"));
    ASSERT_EQ(::chmod(QFile::encodeName(own).constData(), 0600), 0);
    ASSERT_TRUE(writeFileAtomically(own, "{\"a\":1}").has_value());
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_FALSE(writeFileAtomically(own, [](QIODevice& device) {
                     device.write("half");
                     return false;
                 }).has_value());
    EXPECT_EQ(fileBytes(own), QByteArray("{\"a\":1}"));
    EXPECT_FALSE(writeFileAtomically(package, "a folder").has_value());
    EXPECT_EQ(entries(package).size(), 3);
}

// Saves killed half-way leave their temporaries; the next save of the same file clears the
// stale ones, and nothing that could be a save still running, a link or another file.
TEST(AtomicWrites, TheNextSaveClearsStaleTemporaries) {
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("outside.txt"));
    makeFile(outside, "outside");
    const QString folder = dir.filePath(QStringLiteral("Settings"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QDir f(folder);
    const QStringList stale = {QStringLiteral(".style.json.partial-Ab3dEf9h"),
                               QStringLiteral(".style.json.partial"), QStringLiteral("style.json.AbCdEf")};
    const QStringList kept = {QStringLiteral(".style.json.partial-Fresh123"), // a save running now
                              QStringLiteral("style.json.backup"),            // not a temporary's name
                              QStringLiteral(".project.json.partial-Ab3dEf9h"), QStringLiteral("style.json")};
    for (const QString& name : stale + kept)
        makeFile(f.filePath(name), "x");
    for (const QString& name : stale + kept)
        if (!name.contains(QStringLiteral("Fresh"))) age(f.filePath(name), 3600);
    const QString link = f.filePath(QStringLiteral(".style.json.partial-Link0000"));
    ASSERT_TRUE(QFile::link(outside, link));
    age(link, 3600);

    ASSERT_TRUE(writeFileAtomically(f.filePath(QStringLiteral("style.json")), "{}").has_value());
    QStringList expected = kept;
    expected << QStringLiteral(".style.json.partial-Link0000");
    expected.sort();
    EXPECT_EQ(entries(folder), expected);
    EXPECT_EQ(fileBytes(outside), QByteArray("outside"));
}

} // namespace
} // namespace nembor
