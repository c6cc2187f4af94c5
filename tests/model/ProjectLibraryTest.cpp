#include "model/ProjectLibrary.h"

#include "model/AudioAnalysis.h"
#include "model/PackageWindows.h"
#include "support/PersonsFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>

namespace nembor {
namespace {

QDateTime utc(int year, int month, int day) {
    return QDateTime(QDate(year, month, day), QTime(9, 30), Qt::UTC);
}

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

Project project(const QString& name, const QDateTime& created) {
    Project p;
    p.id = QUuid::createUuid();
    p.name = name;
    p.created = created;
    p.sourceName = QStringLiteral("Display 1");
    p.duration = 12.5;
    p.pixelWidth = 1920;
    p.pixelHeight = 1080;
    return p;
}

QString makeProjectPackage(const QDir& folder, const QString& fileName, const Project& p) {
    const QString package = folder.filePath(fileName);
    write(package + QStringLiteral("/project.json"), ProjectLibrary::encode(p));
    return package;
}

QByteArray guideJson(const QString& title, const QString& created, int steps) {
    QJsonArray list;
    for (int i = 0; i < steps; ++i)
        list.append(QJsonObject{{QStringLiteral("text"), QStringLiteral("step")}});
    return packageJsonBytes(QJsonObject{{QStringLiteral("title"), title},
                                        {QStringLiteral("created"), created},
                                        {QStringLiteral("steps"), list},
                                        {QStringLiteral("id"), uuidToJsonText(QUuid::createUuid())}});
}

TEST(ProjectLibrary, ScanListsPackagesNewestFirstAndSkipsEverythingElse) {
    QTemporaryDir root;
    const QDir dir(root.path());
    const QString older = makeProjectPackage(dir, QStringLiteral("Older.kavrelnembor"),
                                             project(QStringLiteral("Older"), utc(2030, 1, 2)));
    const QString withGuide = makeProjectPackage(dir, QStringLiteral("With guide.kavrelnembor"),
                                                 project(QStringLiteral("With guide"), utc(2031, 6, 1)));
    write(withGuide + QStringLiteral("/Guide/guide.json"),
          guideJson(QStringLiteral("Inner"), QStringLiteral("2025-06-01T09:00:00Z"), 2));
    const QString guide = dir.filePath(QStringLiteral("Steps.kavrelguide"));
    write(guide + QStringLiteral("/guide.json"),
          guideJson(QStringLiteral("  How to export\n"), QStringLiteral("2031-03-04T10:00:00Z"), 3));
    const QString brokenGuide = dir.filePath(QStringLiteral("Broken.kavrelguide"));
    QDir().mkpath(brokenGuide);
    // Left out: a package without its record, a hidden partial copy, staging, stray files and folders.
    QDir().mkpath(dir.filePath(QStringLiteral("No record.kavrelnembor")));
    makeProjectPackage(dir, QStringLiteral(".Copy.kavrelnembor.partial"),
                       project(QStringLiteral("Copy"), utc(2026, 1, 1)));
    makeProjectPackage(dir, QStringLiteral(".Hidden.kavrelnembor"),
                       project(QStringLiteral("Hidden"), utc(2026, 1, 1)));
    QDir().mkpath(dir.filePath(QStringLiteral("Staging/X.kavrelnembor")));
    write(dir.filePath(QStringLiteral("notes.txt")), "hello");
    makeProjectPackage(dir, QStringLiteral("Other folder"),
                       project(QStringLiteral("Other"), utc(2026, 1, 1)));
    write(dir.filePath(QStringLiteral("Garbled.kavrelnembor/project.json")), "{\"name\": 3}");

    const auto items = ProjectLibrary::scan(root.path());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].url, withGuide);
    EXPECT_TRUE(items[0].hasGuide);
    ASSERT_TRUE(items[0].file.has_value());
    EXPECT_EQ(items[0].file->project.name, QStringLiteral("With guide"));
    EXPECT_EQ(items[0].created, utc(2031, 6, 1));

    EXPECT_EQ(items[1].url, guide);
    ASSERT_TRUE(items[1].guide.has_value());
    EXPECT_EQ(*items[1].guide, (GuideSummary{QStringLiteral("How to export"), 3}));
    EXPECT_EQ(items[1].created, utc(2031, 3, 4).addSecs(30 * 60));
    EXPECT_FALSE(items[1].file.has_value());

    EXPECT_EQ(items[2].url, older);
    EXPECT_FALSE(items[2].hasGuide);

    // A guide package whose document is missing still shows, dated by its folder (today, or the
    // distant past where the file system keeps no creation dates).
    EXPECT_EQ(items[3].url, brokenGuide);
    EXPECT_FALSE(items[3].guide.has_value());
    EXPECT_FALSE(items[3].file.has_value());
    EXPECT_EQ(items[3].created, ProjectLibrary::creationDate(brokenGuide));
}

// The package's own writers replace a link to a file elsewhere and leave that file as it was.
TEST(ProjectLibrary, PackageWritersReplaceLinksOutOfThePackage) {
    QTemporaryDir dir;
    const QString outside = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile notes(outside);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("notes");
    }
    const QString package = dir.filePath(QStringLiteral("Demo.kavrelnembor"));
    ASSERT_TRUE(QDir().mkpath(package));
    for (const char* name : {"windows.json", "audio-levels.json"})
        ASSERT_TRUE(QFile::link(outside, QDir(package).filePath(QString::fromLatin1(name))));
    ASSERT_TRUE(ProjectLibrary::writeWindowLog(WindowLog{}, package).has_value());
    ASSERT_TRUE(ProjectLibrary::writeAudioLevels(AudioAnalysis{}, package).has_value());
    for (const char* name : {"windows.json", "audio-levels.json"})
        EXPECT_FALSE(QFileInfo(QDir(package).filePath(QString::fromLatin1(name))).isSymLink()) << name;
    QFile notes(outside);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("notes"));
}

// Packages whose entries link to a person's own files: the library reads none of them, and a
// project whose recording stands elsewhere does not open.
TEST(ProjectLibrary, NoEntryThatIsALinkIsRead) {
    test::PersonsFolder person;
    const Project record = project(QStringLiteral("Theirs"), utc(2030, 1, 2));
    person.add(QStringLiteral("project.json"), ProjectLibrary::encode(record));
    person.add(QStringLiteral("guide.json"),
               guideJson(QStringLiteral("Theirs"), QStringLiteral("2030-01-02T09:30:00Z"), 2));
    person.add(QStringLiteral("Guide/guide.json"),
               guideJson(QStringLiteral("Theirs"), QStringLiteral("2030-01-02T09:30:00Z"), 2));
    person.add(QStringLiteral("movie.mov"), "not a movie");
    QTemporaryDir root;
    const QDir dir(root.path());
    const auto linkTo = [&](const char* target, const QString& entry) {
        ASSERT_TRUE(QFile::link(person.filePath(QString::fromLatin1(target)), entry));
    };

    const QString linkedRecord = dir.filePath(QStringLiteral("Record.kavrelnembor"));
    ASSERT_TRUE(QDir().mkpath(linkedRecord));
    linkTo("project.json", linkedRecord + QStringLiteral("/project.json"));
    const QString linkedGuide = dir.filePath(QStringLiteral("Guide.kavrelguide"));
    ASSERT_TRUE(QDir().mkpath(linkedGuide));
    linkTo("guide.json", linkedGuide + QStringLiteral("/guide.json"));
    const QString linkedParts = makeProjectPackage(dir, QStringLiteral("Parts.kavrelnembor"),
                                                   project(QStringLiteral("Parts"), utc(2030, 1, 3)));
    linkTo("Guide", linkedParts + QStringLiteral("/Guide"));
    linkTo("movie.mov", linkedParts + QStringLiteral("/recording.mov"));
    person.settle();

    const auto items = ProjectLibrary::scan(root.path());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].url, linkedParts);
    EXPECT_FALSE(items[0].hasGuide);
    EXPECT_EQ(items[1].url, linkedGuide);
    EXPECT_FALSE(items[1].guide.has_value());
    EXPECT_FALSE(ProjectLibrary::readProject(linkedRecord).has_value());
    EXPECT_EQ(ProjectLibrary::linkedEntries(linkedParts), (QStringList{"Guide", "recording.mov"}));
    const auto opened = ProjectLibrary::readProject(linkedParts);
    ASSERT_FALSE(opened.has_value());
    EXPECT_TRUE(opened.error().message.contains(QStringLiteral("recording.mov")))
        << opened.error().message.toStdString();
    ProjectLibrary::makeThumbnail(linkedParts, 10);
    EXPECT_FALSE(QFileInfo::exists(linkedParts + QStringLiteral("/thumbnail.jpg")));
    EXPECT_EQ(person.touched(), "");
}

TEST(ProjectLibrary, EqualDatesKeepTheListingOrder) {
    QTemporaryDir root;
    const QDir dir(root.path());
    for (const char* name : {"a", "b", "c", "d", "e"})
        makeProjectPackage(dir, QString::fromLatin1(name) + QStringLiteral(".kavrelnembor"),
                           project(QString::fromLatin1(name), utc(2025, 1, 1)));
    QStringList listed;
    for (const auto& entry : std::filesystem::directory_iterator(root.path().toStdString()))
        listed.append(QString::fromStdString(entry.path().string()));
    QStringList scanned;
    for (const auto& item : ProjectLibrary::scan(root.path()))
        scanned.append(item.url);
    EXPECT_EQ(scanned, listed);
}

TEST(ProjectLibrary, UnreadableFolderListsEmpty) {
    EXPECT_TRUE(ProjectLibrary::scan(QStringLiteral("/nonexistent/folder")).empty());
    QTemporaryDir root;
    write(root.filePath(QStringLiteral("file")), "x");
    EXPECT_TRUE(ProjectLibrary::scan(root.filePath(QStringLiteral("file"))).empty());
}

TEST(GuideSummary, DisplayTitleAndDecoding) {
    EXPECT_EQ(guideDisplayTitle(QStringLiteral(" \n\t ")), QStringLiteral("Untitled Guide"));
    EXPECT_EQ(guideDisplayTitle(QStringLiteral("\n Setup \r\n")), QStringLiteral("Setup"));

    auto header =
        GuideHeader::decode(guideJson(QStringLiteral("   "), QStringLiteral("2025-03-04T10:00:00Z"), 0));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->summary(), (GuideSummary{QStringLiteral("Untitled Guide"), 0}));
    EXPECT_EQ(header->created, QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC));

    const char* unreadable[] = {
        "not json",
        "[]",
        R"({"created": "2025-03-04T10:00:00Z", "steps": []})",
        R"({"title": "T", "steps": []})",
        R"({"title": "T", "created": "2025-03-04 10:00", "steps": []})",
        R"({"title": "T", "created": "2025-03-04T10:00:00Z"})",
        R"({"title": "T", "created": "2025-03-04T10:00:00Z", "steps": {}})",
    };
    for (const char* bytes : unreadable)
        EXPECT_FALSE(GuideHeader::decode(bytes).has_value()) << bytes;
}

TEST(ProjectLibrary, OnlyTheNewestReloadPublishes) {
    QTemporaryDir first, second;
    makeProjectPackage(QDir(first.path()), QStringLiteral("One.kavrelnembor"),
                       project(QStringLiteral("One"), utc(2025, 1, 1)));
    makeProjectPackage(QDir(second.path()), QStringLiteral("Two.kavrelnembor"),
                       project(QStringLiteral("Two"), utc(2025, 1, 1)));
    makeProjectPackage(QDir(second.path()), QStringLiteral("Three.kavrelnembor"),
                       project(QStringLiteral("Three"), utc(2025, 1, 2)));

    ProjectLibrary library;
    int published = 0;
    QObject::connect(&library, &ProjectLibrary::itemsChanged, [&] {
        ++published;
        EXPECT_FALSE(library.loading());
    });
    library.reload(first.path());
    EXPECT_TRUE(library.loading());
    library.reload(second.path());
    while (library.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // Let a late list of the first reload arrive, too; it must be dropped.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(published, 1);
    ASSERT_EQ(library.items().size(), 2u);
    EXPECT_EQ(library.items()[0].file->project.name, QStringLiteral("Three"));
}

} // namespace
} // namespace nembor
