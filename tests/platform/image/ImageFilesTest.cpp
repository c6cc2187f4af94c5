#include "platform/image/ImageFiles.h"

#include "support/OwnMounts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <span>

#include <sys/statvfs.h>

namespace nembor {
namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

QString writePng(const QTemporaryDir& dir, const char* name, const QImage& picture) {
    const QString path = dir.filePath(QString::fromLatin1(name) + QStringLiteral(".png"));
    QImageWriter writer(path, "png");
    writer.setCompression(1);
    EXPECT_TRUE(writer.write(picture)) << name;
    return path;
}

// Pictures just beyond Qt's default decoding allowance (128 MB, about 33.5 million pixels as Qt
// counts them) that a recording or a person's picture may well be: the recorder's largest capture
// read at full size, and PNGs in grey, 16-bit grey and palette form read with a size limit (one
// scaled down while read; Qt's smooth scaling of the others would only make the test slow).
TEST(ImageFiles, LargeAndUnusualPicturesRead) {
    QTemporaryDir dir;
    constexpr int side = 5800; // 33.6 million pixels
    QImage grey(side, side, QImage::Format_Grayscale8);
    grey.fill(200);
    QImage grey16(side, side, QImage::Format_Grayscale16);
    grey16.fill(Qt::gray);
    QImage palette(side, side, QImage::Format_Indexed8);
    palette.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
    palette.fill(1);
    QImage capture(8192, 4320, QImage::Format_RGB32);
    capture.fill(Qt::darkCyan);

    struct Case {
        const char* name;
        const QImage* picture;
        const char* format;
        int limit;
        QSize expected;
    };
    const Case cases[] = {
        {"capture", &capture, "ppm", 0, {8192, 4320}},
        {"grey", &grey, "png", 580, {580, 580}},
        {"grey16", &grey16, "png", 6000, {side, side}},
        {"palette", &palette, "png", 6000, {side, side}},
    };
    for (const Case& c : cases) {
        const QString path =
            dir.filePath(QString::fromLatin1(c.name) + QLatin1Char('.') + QLatin1String(c.format));
        QImageWriter writer(path, c.format);
        writer.setCompression(0); // stored: quick to write and to read
        ASSERT_TRUE(writer.write(*c.picture)) << c.name;
        const auto read = loadImageFile(path, c.limit);
        ASSERT_TRUE(read.has_value()) << c.name;
        EXPECT_EQ(read->size(), c.expected) << c.name;
        if (c.picture == &palette) {
            EXPECT_EQ(read->pixel(10, 10), qRgb(255, 0, 0));
        }
    }
    // The shared allowance is back at Qt's own once the large pictures are read.
    EXPECT_EQ(QImageReader::allocationLimit(), 128);
}

TEST(ImageFiles, APictureOverTheCapIsRefusedFromItsHeader) {
    QTemporaryDir dir;
    // A portable pixmap whose header claims 20000×20000 pixels (400 million) and holds a few bytes.
    const QString path = writeBytes(dir.filePath(QStringLiteral("huge.ppm")),
                                    QByteArray("P6\n20000 20000\n255\n") + QByteArray(300, '\x7f'));
    EXPECT_FALSE(loadImageFile(path, 0).has_value());
    EXPECT_FALSE(loadImageFile(path, 640).has_value());
}

// A drawing written to a file of its own, and whether it reads (as a 40 × 40 picture).
struct DrawingCase {
    const char* name;
    QByteArray text;
    bool reads;
};

void expectDrawingsRead(const QTemporaryDir& dir, std::span<const DrawingCase> cases) {
    for (const DrawingCase& c : cases) {
        const auto read = loadImageFile(
            writeBytes(dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".svg")), c.text), 0);
        EXPECT_EQ(read.has_value(), c.reads) << c.name;
        if (read) {
            EXPECT_EQ(read->size(), QSize(40, 40)) << c.name;
        }
    }
}

// A drawing from a package or a person's file draws nothing from elsewhere on the computer.
TEST(ImageFiles, DrawingsThatNameOtherFilesAreRefused) {
    QTemporaryDir dir;
    QImage secret(40, 40, QImage::Format_RGB32);
    secret.fill(Qt::red);
    const QString secretPath = writePng(dir, "secret", secret);

    const QByteArray shapes = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">
        <defs><linearGradient id="g"><stop offset="0" stop-color="#00f"/></linearGradient></defs>
        <rect width="40" height="40" fill="url(#g)"/></svg>)svg";
    const QByteArray embedded = R"svg(<svg xmlns="http://www.w3.org/2000/svg"
        xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">
        <image width="40" height="40" xlink:href="data:image/png;base64,)svg" +
                                fileBytes(secretPath).toBase64() + R"svg("/></svg>)svg";
    const auto linking = [&](const QString& reference) {
        return QByteArray(
                   R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
            width="40" height="40"><image width="40" height="40" xlink:href=")svg") +
               reference.toUtf8() + QByteArray(R"svg("/></svg>)svg");
    };
    const DrawingCase cases[] = {
        {"shapes", shapes, true},
        {"embedded", embedded, true},
        {"absolute", linking(secretPath), false},
        {"file-url", linking(QStringLiteral("file://") + secretPath), false},
        {"relative", linking(QStringLiteral("secret.png")), false},
        {"href2",
         QByteArray(shapes).replace("<rect", "<image href=\"secret.png\" width=\"9\" height=\"9\"/><rect"),
         false},
        {"style", QByteArray(shapes).replace("<rect", "<style>rect{fill:url(secret.png)}</style><rect"),
         false},
        {"broken", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\"", false},
        {"fragment-picture", linking(QStringLiteral("#secret.png")), false},
    };
    expectDrawingsRead(dir, cases);
}

QByteArray gzipped(const QByteArray& data) {
    const QByteArray zlib = qCompress(data); // its length, then a zlib stream: header, deflate, Adler-32
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    out += zlib.mid(6, zlib.size() - 10);
    quint32 crc = 0xffffffffu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    for (const quint32 value : {crc, quint32(data.size())})
        for (int k = 0; k < 4; ++k)
            out += char((value >> (8 * k)) & 0xff);
    return out;
}

// A drawing embedded in a drawing (at any depth, compressed or not) is checked like the outer one.
TEST(ImageFiles, DrawingsInsideDrawingsNameNothingOutside) {
    QTemporaryDir dir;
    QImage secret(40, 40, QImage::Format_RGB32);
    secret.fill(Qt::red);
    const QString secretPath = writePng(dir, "secret", secret);
    const auto drawing = [](const QByteArray& inside) {
        return QByteArray(
                   R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"
            width="40" height="40">)svg") +
               inside + QByteArray("</svg>");
    };
    const auto image = [](const QByteArray& reference) {
        return QByteArray(R"svg(<image width="40" height="40" xlink:href=")svg") + reference +
               QByteArray("\"/>");
    };
    const auto base64 = [](const char* type, const QByteArray& bytes) {
        return QByteArray("data:") + type + ";base64," + bytes.toBase64();
    };
    const QByteArray shapes = drawing(R"svg(<rect width="40" height="40" fill="#00f"/>)svg");
    const QByteArray naming = drawing(image(QFile::encodeName(secretPath)));
    const DrawingCase cases[] = {
        {"inner-shapes", drawing(image(base64("image/svg+xml", shapes))), true},
        {"inner-png", drawing(image(base64("image/png", fileBytes(secretPath)))), true},
        {"inner-names-a-file", drawing(image(base64("image/svg+xml", naming))), false},
        {"inner-as-png", drawing(image(base64("image/png", naming))), false},
        {"inner-behind-a-signature", drawing(image(base64("image/bmp", "BM" + naming))), false},
        {"inner-percent", drawing(image("data:image/svg+xml," + naming.toPercentEncoding())), false},
        {"inner-gzip", drawing(image(base64("image/svg+xml", gzipped(naming)))), false},
        {"inner-gzip-shapes", drawing(image(base64("image/svg+xml", gzipped(shapes)))), false},
        {"two-deep", drawing(image(base64("image/svg+xml", drawing(image(base64("image/svg+xml", naming)))))),
         false},
        {"css-url",
         drawing(R"svg(<rect width="40" height="40" style="fill:url()svg" + base64("image/svg+xml", naming) +
                 ")\"/>"),
         false},
        {"import", drawing("<style>@import \"other.css\";</style>" + image(base64("image/svg+xml", shapes))),
         false},
    };
    expectDrawingsRead(dir, cases);
}

// A package's picture is read only when neither it nor a folder on the way to it is a link.
TEST(ImageFiles, APackagePictureIsNeverReadThroughALink) {
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString outside = writePng(dir, "outside", picture);
    const QDir package(dir.filePath(QStringLiteral("Demo")));
    ASSERT_TRUE(QDir().mkpath(package.filePath(QStringLiteral("Images"))));
    ASSERT_TRUE(QFile::copy(outside, package.filePath(QStringLiteral("Images/own.png"))));
    ASSERT_TRUE(QFile::link(outside, package.filePath(QStringLiteral("Images/linked.png"))));
    ASSERT_TRUE(QFile::link(dir.path(), package.filePath(QStringLiteral("Linked"))));
    // A drawing by the package's own hand that would draw the picture beside it.
    writeBytes(package.filePath(QStringLiteral("Images/drawing.svg")),
               R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10"><image width="20"
                   height="10" href="own.png"/></svg>)svg");

    EXPECT_EQ(loadImageFileInside(package.path(), QStringLiteral("Images/own.png"), 0)->size(),
              QSize(20, 10));
    for (const char* refused : {"Images/linked.png", "Linked/outside.png", "Images/drawing.svg",
                                "Images/../Images/own.png", "Images/missing.png", "Images"})
        EXPECT_FALSE(loadImageFileInside(package.path(), QString::fromLatin1(refused), 0)) << refused;
}

// A picture written over a link in a package replaces the link; the file it pointed to is untouched.
TEST(ImageFiles, WritingOverALinkReplacesTheLink) {
    QTemporaryDir dir;
    const QString outside = writeBytes(dir.filePath(QStringLiteral("outside.txt")), "keep me");
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Demo"))));
    const QString target = dir.filePath(QStringLiteral("Demo/thumbnail.jpg"));
    ASSERT_TRUE(QFile::link(outside, target));
    // The temporary name the writer once used, planted as a link too.
    ASSERT_TRUE(QFile::link(outside, dir.filePath(QStringLiteral("Demo/.thumbnail.jpg.partial"))));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(writeImageFile(picture, target, "jpg").has_value());
    EXPECT_EQ(fileBytes(outside), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo(target).isSymLink());
    EXPECT_EQ(loadImageFile(target, 0)->size(), QSize(16, 16));
}

// A picture written where the file system has a little room left, less than the picture needs
// (12-16 KB, as a full disk leaves): the write fails with the file system's own reason, the old
// picture at the path stays whole and no temporary is left beside it.
TEST(ImageFiles, APictureThatDoesNotFitSaysWhyAndLeavesTheOldOneWhole) {
    if (!test::inOwnMountNamespace()) return;
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    test::SmallFileSystem disk(root.filePath(QStringLiteral("Images")), 256 * 1024);
    ASSERT_TRUE(disk.mounted) << "a tmpfs cannot be mounted here: " << disk.error.toStdString();
    const auto freeBytes = [&] {
        struct statvfs status {};
        return ::statvfs(QFile::encodeName(disk.path).constData(), &status) == 0
                   ? qint64(status.f_bavail) * qint64(status.f_frsize)
                   : qint64(-1);
    };
    // A picture of 1080 rows of noise: far more than the room left, however it is compressed.
    QImage noise(96, 1080, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    QImage old(8, 8, QImage::Format_RGB32);
    old.fill(Qt::green);

    for (const char* format : {"png", "jpg"}) {
        SCOPED_TRACE(format);
        const QString target = QDir(disk.path).filePath(QStringLiteral("picture.") + QLatin1String(format));
        ASSERT_TRUE(writeImageFile(old, target, format).has_value());
        const QByteArray before = fileBytes(target);
        QFile filler(QDir(disk.path).filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        while (freeBytes() > 16 * 1024)
            ASSERT_EQ(filler.write(QByteArray(4096, 'x')), 4096);
        filler.close();
        ASSERT_GE(freeBytes(), 12 * 1024);

        auto written = writeImageFile(noise, target, format);
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().message.toStdString(),
                  (target + QStringLiteral(" could not be written: No space left on device")).toStdString());
        EXPECT_EQ(fileBytes(target), before);
        EXPECT_EQ(
            QDir(disk.path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{QStringLiteral("filler"), QStringLiteral("picture.") + QLatin1String(format)}));
        ASSERT_TRUE(filler.remove());
        ASSERT_TRUE(QFile::remove(target));
    }
}

} // namespace
} // namespace nembor
