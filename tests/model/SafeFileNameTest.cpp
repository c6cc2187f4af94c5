#include "model/SafeFileName.h"

#include "model/ProjectLibrary.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(SafeFileName, TableOfNames) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {u"Q3: Plan/Notes"_qs, u"Q3. Plan-Notes"_qs},
        {u"..."_qs, u"Untitled"_qs},
        {u" .hidden"_qs, u"hidden"_qs},
        {u". Notes"_qs, u" Notes"_qs},
        {u"\r\n"_qs, u"Untitled"_qs},
        {u"one\ntwo"_qs, u"one two"_qs},
        {u"one\r\ntwo"_qs, u"one two"_qs},
        {u"a\u2028b\u0085c"_qs, u"a b c"_qs},
        {u"Why?"_qs, u"Why-"_qs},
        {u"a\\b*c\"d<e>f|g"_qs, u"a-b-c-d-e-f-g"_qs},
        {u"Grüße 日本 🎬"_qs, u"Grüße 日本 🎬"_qs},
        {u"\u00a0\tname\t\u3000"_qs, u"name"_qs},
        // A colon carrying a combining mark is a different character and stays.
        {u"a:\u0301b"_qs, u"a:\u0301b"_qs},
        // Control characters: a tab inside becomes a blank, the others a hyphen.
        {u"a\tb"_qs, u"a b"_qs},
        {u"a\u0000b\u001bc\u007f"_qs, u"a-b-c-"_qs},
        {u""_qs, u"Untitled"_qs},
    };
    for (const auto& c : cases)
        EXPECT_EQ(safeFileName(c.in), c.out) << c.in.toStdString();
}

TEST(SafeFileName, LongNamesAreCutAtACharacterBoundaryToLeaveRoomForNumberAndEnding) {
    EXPECT_EQ(safeFileName(QString(300, u'a')), QString(kSafeFileNameMaxBytes, u'a'));
    EXPECT_EQ(safeFileName(QString(kSafeFileNameMaxBytes, u'a')).size(), kSafeFileNameMaxBytes);

    // Three bytes per character: 76 fit in 230 bytes; a cut never splits one.
    const QString wide = safeFileName(QString(100, QChar(0x65E5)));
    EXPECT_EQ(wide, QString(kSafeFileNameMaxBytes / 3, QChar(0x65E5)));

    // An accented letter written as two scalars is one character and stays whole.
    QString accented;
    for (int i = 0; i < 100; ++i)
        accented += u"e\u0301"_qs; // 3 bytes each
    const QString cut = safeFileName(accented);
    EXPECT_LE(cut.toUtf8().size(), kSafeFileNameMaxBytes);
    EXPECT_EQ(cut.size() % 2, 0);
    EXPECT_TRUE(cut.endsWith(u"e\u0301"_qs));

    EXPECT_LE(safeFileName(QString(300, u'a')).toUtf8().size() + 3 + 21 + 1, 255);
}

TEST(SafeFileName, ExportNamesCarryTheSizeSuffix) {
    EXPECT_EQ(fileName(u"Demo"_qs, OutputPreset::landscape1080), u"Demo"_qs);
    EXPECT_EQ(fileName(u"Demo"_qs, OutputPreset::landscape4K), u"Demo (4K)"_qs);
    EXPECT_EQ(fileName(u"Demo"_qs, OutputPreset::vertical1080), u"Demo (Vertical)"_qs);
    EXPECT_EQ(fileName(u"Demo"_qs, OutputPreset::square1080), u"Demo (Square 1x1)"_qs);
    EXPECT_EQ(fileName(QString(), OutputPreset::square1080), u"Untitled (Square 1x1)"_qs);
    EXPECT_EQ(fileName(u"a/b:"_qs, OutputPreset::landscape4K), u"a-b. (4K)"_qs);

    // A long name keeps its suffix whole and the whole name within the budget, so that a number
    // and an extension still fit in 255 bytes.
    for (const OutputPreset preset :
         {OutputPreset::landscape4K, OutputPreset::vertical1080, OutputPreset::square1080}) {
        const QString name = fileName(QString(300, QChar(0x65E5)), preset);
        EXPECT_LE(name.toUtf8().size(), kSafeFileNameMaxBytes);
        EXPECT_TRUE(name.endsWith(u')')) << name.toStdString();
    }
    const QString versioned =
        withNameSuffix(safeFileName(QString(300, u'a')), u" (YouTube 4K, Vertical 9x16)"_qs);
    EXPECT_EQ(versioned.toUtf8().size(), kSafeFileNameMaxBytes);
    EXPECT_TRUE(versioned.endsWith(u" (YouTube 4K, Vertical 9x16)"_qs));
    EXPECT_LE((versioned + u" 99.mp4"_qs).toUtf8().size(), 255);
}

TEST(SafeFileName, FullStopsInATitleNeverStartAnExtension) {
    // Titles with dots (a time made of colons, an abbreviation) and letters outside ASCII: every
    // export name keeps them whole, and only the extension added is taken off again.
    struct Case {
        QString title;
        QString safe;
    };
    const Case cases[] = {
        {u"Guide 16 Dec 2026, 14:14:05"_qs, u"Guide 16 Dec 2026, 14.14.05"_qs},
        {u"Schulungsvideo Nr. 42 ✓ ÉÀÇ ñ"_qs, u"Schulungsvideo Nr. 42 ✓ ÉÀÇ ñ"_qs},
        {u"v1.2"_qs, u"v1.2"_qs},
        {u"Report.pdf"_qs, u"Report.pdf"_qs},
        {u"日本語.ガイド"_qs, u"日本語.ガイド"_qs},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        const QString safe = safeFileName(c.title);
        EXPECT_EQ(safe, c.safe) << c.title.toStdString();
        EXPECT_EQ(fileName(c.title, OutputPreset::landscape1080), c.safe);
        EXPECT_EQ(fileName(c.title, OutputPreset::landscape4K), c.safe + u" (4K)"_qs);
        EXPECT_EQ(QFileInfo(ProjectLibrary::freeName(folder.path(), c.title, u"mp4"_qs)).fileName(),
                  c.safe + u".mp4"_qs);
        for (const QString& extension : {u"md"_qs, u"pdf"_qs, u"kavrelguide"_qs}) {
            EXPECT_EQ(withoutExtension(c.safe + u'.' + extension, extension), c.safe);
            EXPECT_EQ(withoutExtension(c.safe + u'.' + extension.toUpper(), extension), c.safe);
        }
        // Without that extension the name is whole, whatever follows its last full stop.
        EXPECT_EQ(withoutExtension(c.safe, u"md"_qs), c.safe);
    }
    EXPECT_EQ(withoutExtension(u".md"_qs, u"md"_qs), u".md"_qs);
    EXPECT_EQ(withoutExtension(u"Notes.md"_qs, QString()), u"Notes.md"_qs);
    EXPECT_EQ(withoutExtension(u"Notesmd"_qs, u"md"_qs), u"Notesmd"_qs);
}

} // namespace
} // namespace nembor
