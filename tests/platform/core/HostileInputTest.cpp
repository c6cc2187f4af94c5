#include "platform/core/Files.h"
#include "platform/core/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nembor {
namespace {

// A record much larger than its stored form: room reserved per listed element, before any is
// read, would be gigabytes for a few megabytes of "{}".
struct Bulky {
    std::array<char, 16384> payload{};
    double size = 0;
};

JsonResult<Bulky> fromJson(const QJsonValue& v, std::type_identity<Bulky>) {
    JsonObjectReader r(v);
    Bulky b;
    b.size = r.required<double>("size");
    return r.result(std::move(b));
}
QJsonValue toJson(const Bulky& b) {
    return JsonObjectWriter().set("size", b.size);
}

QByteArray listOf(const QByteArray& element, int count) {
    QByteArray bytes("[");
    bytes.reserve(count * (element.size() + 1) + 2);
    for (int i = 0; i < count; ++i) {
        if (i) bytes += ',';
        bytes += element;
    }
    return bytes + ']';
}

TEST(HostileJson, ListsReserveNoMoreThanTheirElementsHold) {
    // A million unreadable elements: 2 MB of file, 16 GB if reserved up front.
    const QJsonArray array = parseJson(listOf("{}", 1'000'000))->toArray();
    const auto lossy = JsonObjectReader::lossyListOf<Bulky>(array);
    EXPECT_TRUE(lossy.empty());
    EXPECT_LE(lossy.capacity(), std::size_t(kJsonListReserve));

    // The strict list fails at its first element, having reserved no more.
    const auto strict = decodeJsonBytes<std::vector<Bulky>>(listOf("{\"size\":1}", 3) + "x");
    EXPECT_FALSE(strict.has_value());
    const auto failing = decodeJson<std::vector<Bulky>>(array);
    ASSERT_FALSE(failing.has_value());
    EXPECT_EQ(failing.error().message(), QStringLiteral("[0].size is missing"));

    // Readable elements still all arrive, past the first reservation.
    const auto many = decodeJsonBytes<std::vector<Bulky>>(listOf("{\"size\":2}", 3000));
    ASSERT_TRUE(many.has_value());
    EXPECT_EQ(many->size(), 3000u);
}

TEST(HostileJson, AReaderStopsAtItsFirstFailure) {
    JsonObjectReader r(QJsonObject{{"a", "text"}, {"b", 2}});
    EXPECT_EQ(r.required<double>("a"), 0.0);
    // After the first failure later reads give defaults and the first failure is the one told.
    EXPECT_EQ(r.required<double>("b"), 0.0);
    EXPECT_FALSE(r.optional<double>("b").has_value());
    EXPECT_EQ(r.error().message(), QStringLiteral("a is not a number"));
}

TEST(HostileFiles, OnlyRegularFilesAreReadAndTheCapCountsBytesRead) {
    QTemporaryDir dir;
    const QString fits = dir.filePath(QStringLiteral("fits"));
    ASSERT_TRUE(writeFileAtomically(fits, QByteArray(100, 'a')).has_value());
    EXPECT_EQ(readWholeFile(fits, 100).value().size(), 100);
    EXPECT_FALSE(readWholeFile(fits, 99).has_value());

    // A link to an endless device, a device, a pipe and a folder: refused at once.
    const QString endless = dir.filePath(QStringLiteral("pointer.json"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), endless));
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {endless, QStringLiteral("/dev/zero"), pipe, dir.path()}) {
        const auto read = readWholeFile(path, 1 << 20);
        ASSERT_FALSE(read.has_value()) << path.toStdString();
        EXPECT_TRUE(read.error().message.contains(QStringLiteral("not a regular file")));
    }
    EXPECT_FALSE(readWholeFile(dir.filePath(QStringLiteral("missing"))).has_value());
}

TEST(HostileFiles, APackageFileIsNeverALink) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("Demo.nembor/images")));
    const QString package = root.filePath(QStringLiteral("Demo.nembor"));
    const QString outside = root.filePath(QStringLiteral("secret.txt"));
    ASSERT_TRUE(writeFileAtomically(outside, "secret").has_value());
    ASSERT_TRUE(writeFileAtomically(package + QStringLiteral("/music.m4a"), "m").has_value());
    ASSERT_TRUE(QFile::link(outside, package + QStringLiteral("/linked-out.m4a")));
    ASSERT_TRUE(QFile::link(QStringLiteral("music.m4a"), package + QStringLiteral("/linked-in.m4a")));
    ASSERT_TRUE(
        QFile::link(package + QStringLiteral("/../secret.txt"), package + QStringLiteral("/dotted.m4a")));

    EXPECT_EQ(fileInsideFolder(package, QStringLiteral("music.m4a")), package + QStringLiteral("/music.m4a"));
    // Even a link to another file of the package: a package's entries are never links.
    for (const char* name :
         {"linked-in.m4a", "linked-out.m4a", "dotted.m4a", "../secret.txt", "missing.m4a", "images", ""})
        EXPECT_FALSE(fileInsideFolder(package, QString::fromUtf8(name)).has_value()) << name;
    // A folder named like the package but beside it is not inside it.
    EXPECT_FALSE(resolvesInside(package, package + QStringLiteral("x")));
}

// Reading or writing below a package follows no link on the way, whichever entry it is.
TEST(HostileFiles, NoLinkIsFollowedInsideAPackage) {
    QTemporaryDir dir;
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("Person")));
    ASSERT_TRUE(root.mkpath(QStringLiteral("Demo/Guide/Images")));
    const QString package = root.filePath(QStringLiteral("Demo"));
    ASSERT_TRUE(
        writeFileAtomically(root.filePath(QStringLiteral("Person/secret.txt")), "secret").has_value());
    ASSERT_TRUE(writeFileAtomically(package + QStringLiteral("/Guide/Images/own.txt"), "own").has_value());
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("Person/secret.txt")),
                            package + QStringLiteral("/style.json")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("Person")), package + QStringLiteral("/Linked")));
    ASSERT_TRUE(QFile::link(QStringLiteral("Guide"), package + QStringLiteral("/Inner")));

    EXPECT_EQ(readFileInside(package, QStringLiteral("Guide/Images/own.txt")).value(), QByteArray("own"));
    EXPECT_EQ(entryInsideFolder(package, QStringLiteral("Guide/Images/own.txt")), EntryKind::file);
    EXPECT_EQ(entryInsideFolder(package, QStringLiteral("Guide/Images")), EntryKind::folder);
    struct Case {
        const char* relative;
        EntryKind kind;
        bool link;
    };
    for (const Case& c :
         {Case{"style.json", EntryKind::link, true}, Case{"Linked/secret.txt", EntryKind::link, true},
          Case{"Linked", EntryKind::link, true}, Case{"Inner/Images/own.txt", EntryKind::link, true},
          Case{"missing.json", EntryKind::missing, false},
          Case{"Guide/../style.json", EntryKind::missing, false},
          Case{"Guide//Images/own.txt", EntryKind::missing, false}}) {
        const QString relative = QString::fromLatin1(c.relative);
        EXPECT_EQ(entryInsideFolder(package, relative), c.kind) << c.relative;
        const auto read = readFileInside(package, relative);
        ASSERT_FALSE(read.has_value()) << c.relative;
        EXPECT_EQ(read.error().link, c.link) << c.relative;
        // Opened for writing, a link on the way refuses too, and nothing is made through it.
        const auto written = openInsideFolder(package, relative, O_WRONLY | O_CREAT);
        if (written) ::close(*written);
        EXPECT_EQ(written.has_value(), c.kind == EntryKind::missing && !relative.contains(u'/'))
            << c.relative;
    }
    EXPECT_EQ(
        QDir(root.filePath(QStringLiteral("Person"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("secret.txt")});
    EXPECT_EQ(readWholeFile(root.filePath(QStringLiteral("Person/secret.txt"))).value(),
              QByteArray("secret"));
}

} // namespace
} // namespace nembor
