#include "platform/image/ImageFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QFileDevice>
#include <QImageWriter>

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nembor {

namespace {

// Qt's image reader refuses any picture whose decoding would take more than its allocation limit
// (128 MB unless raised), a limit shared by every reader of the process.
constexpr int readerDefaultLimitMB = 128;
// What a pixel may take while decoding: 16-bit colour pictures decode to 64 bits a pixel.
constexpr qint64 bytesPerDecodedPixel = 8;
// The SVG text read to look for references; larger drawings are refused.
constexpr qint64 maxSvgBytes = qint64(16) << 20;

// Raising the shared limit for one large picture: one such read at a time, and the limit put back
// afterwards. Smaller pictures fit the default and read without waiting.
std::mutex& largePictureLock() {
    static std::mutex lock;
    return lock;
}

// How deep drawings may lie inside drawings as embedded data; deeper ones are refused.
constexpr int maxSvgNesting = 4;

bool svgReferencesOutside(const QByteArray& text, int depth);

// The bytes a "data:" URI holds (base64 or percent-encoded); nothing when it is not one.
std::optional<QByteArray> dataPayload(QStringView uri) {
    const QStringView v = uri.trimmed();
    if (!v.startsWith(u"data:", Qt::CaseInsensitive)) return std::nullopt;
    const qsizetype comma = v.indexOf(u',');
    if (comma < 0) return std::nullopt;
    const QStringView header = v.mid(5, comma - 5);
    const QByteArray data = v.mid(comma + 1).toLatin1();
    if (header.endsWith(u";base64", Qt::CaseInsensitive)) {
        QByteArray packed = data;
        packed.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; });
        auto decoded = QByteArray::fromBase64Encoding(packed, QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded) return std::nullopt;
        return std::move(decoded.decoded);
    }
    return QByteArray::fromPercentEncoding(data);
}

// Whether embedded data may be drawn: a picture in a format that names no other file, or a
// drawing that itself names nothing outside (checked to the nesting limit). Compressed data, which
// could hold a drawing, and anything unrecognised are refused.
bool embeddedDataIsSafe(const QByteArray& bytes, int depth) {
    const auto startsWith = [&](const char* magic, qsizetype at = 0) {
        return bytes.mid(at).startsWith(QByteArrayView(magic));
    };
    // A picture's signature followed by drawing text would still be taken for a drawing by Qt's
    // reader, which looks for such text near the start: that counts as a drawing.
    const QByteArray head = bytes.left(256).toLower();
    const bool drawingText = head.contains("<svg") || head.contains("<?xml") || head.contains("<!--") ||
                             head.contains("<!doctype");
    if (!drawingText &&
        (startsWith("\x89PNG\r\n\x1a\n") || startsWith("\xff\xd8\xff") || startsWith("GIF87a") ||
         startsWith("GIF89a") || startsWith("BM") || (startsWith("RIFF") && startsWith("WEBP", 8))))
        return true;
    if (depth >= maxSvgNesting) return false;
    return !svgReferencesOutside(bytes, depth + 1);
}

// Whether the drawing names anything outside itself: an href (on <image>, <use>, ...) or a CSS
// url() that is not a fragment of the drawing ("#id") or embedded data ("data:") that is itself
// safe to draw; or a style sheet that imports another. Text that is not well-formed XML counts as
// naming something.
bool svgReferencesOutside(const QByteArray& text, int depth) {
    const auto outside = [depth](QStringView value) {
        const QStringView v = value.trimmed();
        if (v.startsWith(u'#')) return false;
        const auto payload = dataPayload(v);
        return !payload || !embeddedDataIsSafe(*payload, depth);
    };
    static const QRegularExpression url(QStringLiteral("url\\s*\\(\\s*['\"]?\\s*([^)'\"\\s]*)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto urlsOutside = [&](const QString& value) {
        if (value.contains(QLatin1String("@import"), Qt::CaseInsensitive)) return true;
        for (auto match = url.globalMatch(value); match.hasNext();)
            if (outside(match.next().capturedView(1))) return true;
        return false;
    };
    QXmlStreamReader xml(text);
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // A picture element takes its href as a file name, a fragment too: only data is drawn.
            const bool picture =
                xml.name() == QLatin1String("image") || xml.name() == QLatin1String("feImage");
            for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                const QStringView value = attribute.value();
                if (attribute.name() == QLatin1String("href") &&
                    (outside(value) ||
                     (picture && !value.trimmed().startsWith(u"data:", Qt::CaseInsensitive))))
                    return true;
                if (urlsOutside(attribute.value().toString())) return true;
            }
        } else if (token == QXmlStreamReader::Characters && urlsOutside(xml.text().toString())) {
            return true; // a <style> sheet's url()
        }
    }
    return xml.hasError();
}

std::optional<QImage> readPicture(QImageReader& reader, int maxPixels) {
    reader.setAutoTransform(true);
    if (!reader.canRead()) return std::nullopt;
    const QSize size = reader.size();
    std::unique_lock<std::mutex> large;
    int restoreLimit = 0;
    if (size.isValid()) {
        const qint64 pixels = qint64(size.width()) * size.height();
        if (pixels > maxPicturePixels) return std::nullopt;
        // The limit this picture needs, from its own header; never more than the cap allows.
        const qint64 neededMB = (pixels * bytesPerDecodedPixel >> 20) + 1;
        if (neededMB > readerDefaultLimitMB) {
            large = std::unique_lock(largePictureLock());
            restoreLimit = QImageReader::allocationLimit();
            if (neededMB > restoreLimit)
                QImageReader::setAllocationLimit(int(neededMB));
            else
                restoreLimit = 0;
        }
        if (maxPixels > 0) {
            // The stored size is before the orientation turn; the longer side is the same either way.
            const int longer = std::max(size.width(), size.height());
            if (longer > maxPixels) {
                const double factor = double(maxPixels) / longer;
                reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * factor))),
                                           std::max(1, int(std::lround(size.height() * factor)))));
            }
        }
    }
    QImage image = reader.read();
    if (restoreLimit > 0) QImageReader::setAllocationLimit(restoreLimit);
    if (large.owns_lock()) large.unlock();
    if (image.isNull()) return std::nullopt;
    // A reader that cannot scale while decoding, or no size known beforehand: scale afterwards.
    const int longer = std::max(image.width(), image.height());
    if (maxPixels > 0 && longer > maxPixels)
        image = image.scaled(QSize(maxPixels, maxPixels), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The picture read from an open device (a file, or a file of a package opened without links).
std::optional<QImage> readPictureFrom(QIODevice& device, int maxPixels) {
    QImageReader reader(&device);
    const QByteArray format = reader.format();
    if (format == "svgz") return std::nullopt; // compressed: its references cannot be checked
    if (format != "svg") return readPicture(reader, maxPixels);
    // A drawing is read from memory once it is known to name nothing outside itself, so that a
    // picture from a package or a person's file never draws another file of theirs.
    if (!device.seek(0)) return std::nullopt;
    QByteArray text = device.read(maxSvgBytes + 1);
    if (text.size() > maxSvgBytes || svgReferencesOutside(text, 0)) return std::nullopt;
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    QImageReader drawing(&buffer, "svg");
    return readPicture(drawing, maxPixels);
}

// The picture in the format ("png", "jpg"), encoded in memory; nothing when it cannot be encoded.
// `quality` (0-100) is the lossy formats' quality, -1 the format's default.
std::optional<QByteArray> encodedImage(const QImage& image, const QByteArray& format, int quality) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image)) return std::nullopt;
    return bytes;
}

} // namespace

std::optional<QImage> loadImageFile(const QString& path, int maxPixels) {
    QFile file(path);
    // Only regular files: a device or a pipe may never end.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return readPictureFrom(file, maxPixels);
}

std::optional<QImage> loadImageFileInside(const QString& folder, const QString& relative, int maxPixels) {
    auto descriptor = openInsideFolder(folder, relative, O_RDONLY | O_NONBLOCK);
    if (!descriptor) return std::nullopt;
    struct stat status {};
    if (::fstat(*descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(*descriptor);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(*descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(*descriptor);
        return std::nullopt;
    }
    return readPictureFrom(file, maxPixels);
}

std::expected<void, FileError> writeImageFile(const QImage& image, const QString& path,
                                              const QByteArray& format, int quality) {
    // Encoded whole in memory first: the encoder never meets a file that refuses part of it (a full
    // disk), which it could only give up on without its reason, and the file system's own reason
    // for a refused write is the one told.
    const auto bytes = encodedImage(image, format, quality);
    if (!bytes) {
        //: A picture file could not be written; %1 is the file's name
        return std::unexpected(
            FileError{QCoreApplication::translate("ImageFiles", "“%1” could not be written.")
                          .arg(QFileInfo(path).fileName())});
    }
    return writeFileAtomically(path, *bytes);
}

std::expected<QByteArray, FileError> pngData(const QImage& picture) {
    auto bytes = encodedImage(picture, "png", -1);
    if (!bytes) {
        //: A picture could not be turned into a PNG file
        return std::unexpected(
            FileError{QCoreApplication::translate("ImageFiles", "The picture could not be saved as PNG.")});
    }
    return std::move(*bytes);
}

} // namespace nembor
