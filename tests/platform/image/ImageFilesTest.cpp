#include "platform/image/ImageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
    struct Case {
        const char* name;
        QByteArray text;
        bool reads;
    };
    const Case cases[] = {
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
    };
    for (const Case& c : cases) {
        const auto read = loadImageFile(
            writeBytes(dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".svg")), c.text), 0);
        EXPECT_EQ(read.has_value(), c.reads) << c.name;
        if (read) {
            EXPECT_EQ(read->size(), QSize(40, 40)) << c.name;
        }
    }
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

} // namespace
} // namespace nembor
