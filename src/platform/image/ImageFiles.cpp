#include "platform/image/ImageFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace nembor {

std::optional<QImage> loadImageFile(const QString& path, int maxPixels) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) return std::nullopt;
    QSize size = reader.size();
    if (size.isValid() && maxPixels > 0) {
        // The stored size is before the orientation turn; the longer side is the same either way.
        const int longer = std::max(size.width(), size.height());
        if (longer > maxPixels) {
            const double factor = double(maxPixels) / longer;
            reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * factor))),
                                       std::max(1, int(std::lround(size.height() * factor)))));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    // A reader that cannot scale while decoding, or no size known beforehand: scale afterwards.
    const int longer = std::max(image.width(), image.height());
    if (maxPixels > 0 && longer > maxPixels)
        image = image.scaled(QSize(maxPixels, maxPixels), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::expected<void, FileError> writeImageFile(const QImage& image, const QString& path,
                                              const QByteArray& format, int quality) {
    const QFileInfo target(path);
    const QString temporary =
        target.dir().filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".partial"));
    {
        QImageWriter writer(temporary, format);
        writer.setQuality(quality);
        if (!writer.write(image)) {
            QFile::remove(temporary);
            //: A picture file could not be written; %1 is the file's name
            return std::unexpected(
                FileError{QCoreApplication::translate("ImageFiles", "“%1” could not be written.")
                              .arg(target.fileName())});
        }
    }
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(path).toStdString(),
                            error);
    if (error) {
        QFile::remove(temporary);
        //: A picture file could not be put in place; %1 is the file's name, %2 the system's reason
        return std::unexpected(
            FileError{QCoreApplication::translate("ImageFiles", "“%1” could not be saved: %2")
                          .arg(target.fileName(), QString::fromStdString(error.message()))});
    }
    return {};
}

std::expected<QByteArray, FileError> pngData(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (picture.isNull() || !writer.write(picture)) {
        //: A picture could not be turned into a PNG file
        return std::unexpected(
            FileError{QCoreApplication::translate("ImageFiles", "The picture could not be saved as PNG.")});
    }
    return bytes;
}

} // namespace nembor
