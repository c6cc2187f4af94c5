// The desktop's recently-used list: what this application notes, what it lists, and that another
// program's entries and a file it cannot read come through untouched: hostile files in its place
// (deep nesting, a device, a pipe), another encoding, and another program writing at the same time.
#include "platform/gui/RecentDocuments.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

const QString projectType = QStringLiteral("application/x-kavrelnembor-project");

QByteArray listWith(const QByteArray& entries, const QByteArray& encoding = "UTF-8") {
    return "<?xml version=\"1.0\" encoding=\"" + encoding +
           "\"?>\n<xbel version=\"1.0\" "
           "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
           "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
           entries + "</xbel>\n";
}

// Another program's entry, as such programs write it.
QByteArray otherEntry(const QByteArray& href, const QByteArray& title = {}) {
    return "  <bookmark href=\"" + href +
           "\" added=\"2030-01-01T09:00:00Z\" modified=\"2030-01-01T09:00:00Z\" "
           "visited=\"2030-01-01T09:00:00Z\">\n" +
           (title.isEmpty() ? QByteArray() : "    <title>" + title + "</title>\n") +
           "    <info><metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/>"
           "<bookmark:applications><bookmark:application name=\"Text Editor\" exec=\"&apos;editor %u&apos;\" "
           "modified=\"2030-01-01T09:00:00Z\" count=\"1\"/></bookmark:applications></metadata></info>\n"
           "  </bookmark>\n";
}

TEST(RecentDocuments, ADeeplyNestedListIsNeitherReadNorWritten) {
    Folder f;
    QDir().mkpath(QFileInfo(f.list()).absolutePath());
    const auto nested = [](const QByteArray& tag, int levels) {
        return tag.repeated(levels) + QByteArray(tag).insert(1, '/').repeated(levels);
    };
    const QByteArray entry = otherEntry("file:///home/u/notes.txt");
    for (const QByteArray& deep : {listWith(entry + "  <folder>" + nested("<folder>", 5000) + "</folder>\n"),
                                   listWith(entry + "  <bookmark href=\"file:///home/u/deep\"><info>" +
                                            nested("<x>", 5000) + "</info></bookmark>\n")}) {
        write(f.list(), deep);
        EXPECT_FALSE(RecentDocuments::note(f.path("A.kavrelnembor"), projectType, ours, at(1), f.list()));
        EXPECT_TRUE(RecentDocuments::list(ours.name, 10, f.list()).empty());
        EXPECT_FALSE(RecentDocuments::forget(u"Text Editor"_qs, f.list()));
        EXPECT_EQ(read(f.list()), deep);
    }
}

TEST(RecentDocuments, ADeviceOrAPipeInPlaceOfTheListIsNeverOpened) {
    Folder f;
    QDir().mkpath(QFileInfo(f.list()).absolutePath());
    const QByteArray list = QFile::encodeName(f.list());

    // A link to an endless device.
    ASSERT_EQ(::symlink("/dev/zero", list.constData()), 0);
    EXPECT_FALSE(RecentDocuments::note(f.path("A.kavrelnembor"), projectType, ours, at(1), f.list()));
    EXPECT_TRUE(RecentDocuments::list(ours.name, 10, f.list()).empty());
    EXPECT_FALSE(RecentDocuments::forget(ours.name, f.list()));
    EXPECT_EQ(QFile::symLinkTarget(f.list()), u"/dev/zero"_qs);
    ASSERT_EQ(::unlink(list.constData()), 0);

    // A pipe: whoever opens it for reading waits for a writer. The writer here notices an opening
    // reader (and then gives it a list, so that nothing waits for ever).
    ASSERT_EQ(::mkfifo(list.constData(), 0600), 0);
    std::atomic<bool> done = false;
    std::atomic<bool> opened = false;
    std::thread writer([&] {
        while (!done) {
            const int descriptor = ::open(list.constData(), O_WRONLY | O_NONBLOCK);
            if (descriptor >= 0) {
                opened = true;
                const QByteArray bytes = listWith({});
                [[maybe_unused]] const auto written = ::write(descriptor, bytes.constData(), bytes.size());
                ::close(descriptor);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_FALSE(RecentDocuments::note(f.path("A.kavrelnembor"), projectType, ours, at(1), f.list()));
    EXPECT_TRUE(RecentDocuments::list(ours.name, 10, f.list()).empty());
    done = true;
    writer.join();
    EXPECT_FALSE(opened);
    struct stat status {};
    ASSERT_EQ(::lstat(list.constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST(RecentDocuments, AListInAnotherEncodingKeepsItsTextsWhenWrittenAgain) {
    Folder f;
    QDir().mkpath(QFileInfo(f.list()).absolutePath());
    // "Café résumé" in ISO-8859-1 bytes.
    write(f.list(), listWith(otherEntry("file:///home/u/cv.odt", "Caf\xe9 r\xe9sum\xe9"), "ISO-8859-1"));
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(RecentDocuments::note(f.path("A.kavrelnembor"), projectType, ours, at(1 + i), f.list()));
    const QByteArray bytes = read(f.list());
    QXmlStreamReader xml(bytes);
    QString title;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"title")
            title = xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(title, QStringLiteral("Caf\u00e9 r\u00e9sum\u00e9"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << bytes.toStdString();
    EXPECT_EQ(paths(RecentDocuments::list(ours.name, 10, f.list())), QStringList{u"A.kavrelnembor"_qs});
}

// Another program adds its entries as such programs do: it reads the list, adds one and renames
// its new file over the list, with nothing checked. None of them may be lost by what this
// application writes at the same time.
TEST(RecentDocuments, AnotherProgramWritingAtTheSameTimeLosesNoEntry) {
    Folder f;
    QDir().mkpath(QFileInfo(f.list()).absolutePath());
    QByteArray many;
    for (int i = 0; i < 3000; ++i)
        many += otherEntry("file:///home/u/old-" + QByteArray::number(i) + ".txt");
    write(f.list(), listWith(many));

    constexpr int added = 10;
    std::atomic<bool> finished = false;
    std::thread other([&] {
        for (int i = 0; i < added; ++i) {
            QByteArray bytes = read(f.list());
            bytes.insert(bytes.lastIndexOf("</xbel>"),
                         otherEntry("file:///home/u/new-" + QByteArray::number(i)));
            QSaveFile out(f.list());
            if (out.open(QIODevice::WriteOnly)) {
                out.write(bytes);
                out.commit();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        finished = true;
    });
    int minute = 0;
    while (!finished) {
        RecentDocuments::note(f.path("A.kavrelnembor"), projectType, ours, at(minute % 50), f.list());
        ++minute;
    }
    other.join();
    ASSERT_TRUE(RecentDocuments::note(f.path("B.kavrelguide"), projectType, ours, at(59), f.list()));

    const QByteArray bytes = read(f.list());
    for (int i = 0; i < added; ++i)
        EXPECT_TRUE(bytes.contains("href=\"file:///home/u/new-" + QByteArray::number(i) + "\"")) << i;
    // Ours may have been dropped by the other program, which checks nothing; the old entries stay.
    EXPECT_GE(bytes.count("<bookmark "), 3000 + added + 1);
    EXPECT_EQ(paths(RecentDocuments::list(ours.name, 1, f.list())), QStringList{u"B.kavrelguide"_qs});
}

} // namespace
} // namespace nembor
