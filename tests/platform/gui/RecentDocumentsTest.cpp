// The desktop's recently-used list: what this application notes, what it lists, and that another
// program's entries and a file it cannot read come through untouched.
#include "platform/gui/RecentDocuments.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace nembor {
namespace {

const RecentApplication ours{QStringLiteral("com.tovu.KavrelNembor"), QStringLiteral("'kavrel-nembor %u'")};

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QDateTime at(int minute) {
    return QDateTime(QDate(2031, 5, 1), QTime(10, minute), Qt::UTC);
}

struct Folder {
    Folder() {
        for (const char* name : {"A.kavrelnembor", "B.kavrelguide", "Odd name #1.kavrelnembor"})
            QDir(dir.path()).mkpath(QString::fromUtf8(name));
    }
    QString path(const char* name) const { return QDir(dir.path()).filePath(QString::fromUtf8(name)); }
    QString list() const { return path("data/recently-used.xbel"); }
    QTemporaryDir dir;
};

QStringList paths(const std::vector<RecentDocument>& documents) {
    QStringList list;
    for (const RecentDocument& d : documents)
        list << QFileInfo(d.path).fileName();
    return list;
}

TEST(RecentDocuments, NotedPackagesAreListedNewestFirstOncePerDocument) {
    Folder f;
    const QString project = QStringLiteral("application/x-kavrelnembor-project");
    ASSERT_TRUE(RecentDocuments::note(f.path("A.kavrelnembor"), project, ours, at(1), f.list()));
    ASSERT_TRUE(RecentDocuments::note(
        f.path("B.kavrelguide"), QStringLiteral("application/x-kavrelnembor-guide"), ours, at(2), f.list()));
    ASSERT_TRUE(RecentDocuments::note(f.path("Odd name #1.kavrelnembor"), project, ours, at(3), f.list()));
    ASSERT_TRUE(RecentDocuments::note(f.path("A.kavrelnembor") + u"/"_qs, project, ours, at(4), f.list()));
    EXPECT_EQ(paths(RecentDocuments::list(ours.name, 10, f.list())),
              (QStringList{u"A.kavrelnembor"_qs, u"Odd name #1.kavrelnembor"_qs, u"B.kavrelguide"_qs}));
    EXPECT_EQ(paths(RecentDocuments::list(ours.name, 2, f.list())),
              (QStringList{u"A.kavrelnembor"_qs, u"Odd name #1.kavrelnembor"_qs}));
    EXPECT_TRUE(RecentDocuments::list(u"someone.else"_qs, 10, f.list()).empty());

    // The file: one bookmark per document, the path as a file URL, our application counted.
    const QByteArray xbel = read(f.list());
    EXPECT_EQ(xbel.count("<bookmark "), 3);
    EXPECT_TRUE(
        xbel.contains("href=\"file://" + QUrl::toPercentEncoding(f.path("Odd name #1.kavrelnembor"), "/")));
    EXPECT_TRUE(xbel.contains("count=\"2\"")) << xbel.toStdString();
    EXPECT_TRUE(xbel.contains("<mime:mime-type type=\"application/x-kavrelnembor-guide\"/>"));
    EXPECT_EQ(QFile::permissions(f.list()) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // A document gone from the disk is no longer listed.
    QDir(f.path("A.kavrelnembor")).removeRecursively();
    EXPECT_EQ(paths(RecentDocuments::list(ours.name, 10, f.list())),
              (QStringList{u"Odd name #1.kavrelnembor"_qs, u"B.kavrelguide"_qs}));
}

TEST(RecentDocuments, OtherProgramsEntriesStayAndAnUnreadableListIsLeftAlone) {
    Folder f;
    QDir().mkpath(QFileInfo(f.list()).absolutePath());
    const QString a = QString::fromLatin1(QUrl::fromLocalFile(f.path("A.kavrelnembor")).toEncoded());
    write(f.list(), QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0" xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks" xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info">
  <bookmark href="file:///home/u/notes.txt" added="2030-01-01T09:00:00.000001Z" modified="2030-01-01T09:00:00.000001Z" visited="2030-01-01T09:00:00.000001Z">
    <title>Notes</title>
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="text/plain"/>
      <bookmark:groups><bookmark:group>Editors</bookmark:group></bookmark:groups>
      <bookmark:applications><bookmark:application name="Text Editor" exec="&apos;editor %u&apos;" modified="2030-01-01T09:00:00.000001Z" count="4"/></bookmark:applications>
    </metadata></info>
  </bookmark>
  <bookmark href="%1" added="2030-01-01T09:00:00Z" modified="2030-01-01T09:00:00Z" visited="2030-01-01T09:00:00Z">
    <info><metadata owner="http://freedesktop.org"><mime:mime-type type="inode/directory"/>
      <bookmark:applications><bookmark:application name="Files" exec="&apos;files %u&apos;" modified="2030-01-01T09:00:00Z" count="1"/></bookmark:applications>
    </metadata></info>
  </bookmark>
</xbel>
)")
                        .arg(a)
                        .toUtf8());
    ASSERT_TRUE(RecentDocuments::note(f.path("A.kavrelnembor"), u"application/x-kavrelnembor-project"_qs,
                                      ours, at(5), f.list()));
    const QByteArray xbel = read(f.list());
    QXmlStreamReader xml(xbel);
    while (!xml.atEnd())
        xml.readNext();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(xbel.contains("href=\"file:///home/u/notes.txt\"")) << xbel.toStdString();
    EXPECT_TRUE(xbel.contains("added=\"2030-01-01T09:00:00.000001Z\""));
    EXPECT_TRUE(xbel.contains("<title>Notes</title>"));
    EXPECT_TRUE(xbel.contains("<bookmark:group>Editors</bookmark:group>"));
    EXPECT_TRUE(xbel.contains("name=\"Text Editor\""));
    EXPECT_TRUE(xbel.contains("name=\"Files\"")) << "the same document keeps the other program";
    EXPECT_EQ(xbel.count("<bookmark "), 2);
    EXPECT_EQ(paths(RecentDocuments::list(ours.name, 10, f.list())), QStringList{u"A.kavrelnembor"_qs});

    // Forgetting takes only our application away.
    ASSERT_TRUE(RecentDocuments::forget(ours.name, f.list()));
    EXPECT_TRUE(RecentDocuments::list(ours.name, 10, f.list()).empty());
    EXPECT_TRUE(read(f.list()).contains("name=\"Files\""));
    EXPECT_EQ(read(f.list()).count("<bookmark "), 2);

    // Not a bookmark list (another program was cut off, or it is no XML): nothing is written.
    for (const QByteArray& broken :
         {QByteArray("<xbel version=\"1.0\"><bookmark href="), QByteArray("<html/>")}) {
        write(f.list(), broken);
        EXPECT_FALSE(RecentDocuments::note(f.path("B.kavrelguide"), u"application/x-kavrelnembor-guide"_qs,
                                           ours, at(6), f.list()));
        EXPECT_EQ(read(f.list()), broken);
        EXPECT_TRUE(RecentDocuments::list(ours.name, 10, f.list()).empty());
    }
}

} // namespace
} // namespace nembor
