#include "platform/gui/ClipboardPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

namespace nembor {

namespace {

// The local files the clipboard names, in order.
QStringList namedFiles(const QMimeData& data) {
    QStringList files;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

} // namespace

std::optional<QImage> clipboardPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return std::nullopt;
    if (data->hasImage()) {
        QImage picture = qvariant_cast<QImage>(data->imageData());
        if (!picture.isNull()) return picture;
    }
    for (const QString& file : namedFiles(*data)) {
        QImage picture(file);
        if (!picture.isNull()) return picture;
    }
    return std::nullopt;
}

bool clipboardHoldsPicture() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data) return false;
    if (data->hasImage()) return true;
    for (const QString& file : namedFiles(*data))
        if (QImageReader(file).canRead()) return true;
    return false;
}

} // namespace nembor
