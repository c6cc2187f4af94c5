#include "platform/core/Files.h"

#include "platform/core/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace nembor {

namespace {

FileError writeFailed(const QString& path, const QString& why) {
    qCWarning(logPlatformCore) << "writing" << path << "failed:" << why;
    return FileError{QStringLiteral("%1 could not be written: %2").arg(path, why)};
}

} // namespace

std::expected<void, FileError> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return std::unexpected(writeFailed(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return std::unexpected(writeFailed(path, why));
    }
    if (!file.commit()) return std::unexpected(writeFailed(path, file.errorString()));
    return {};
}

std::expected<void, FileError> moveToTrash(const QString& path) {
    const auto refused = [&] {
        return std::unexpected(FileError{QStringLiteral("%1 could not be moved to the trash.").arg(path)});
    };
    // The trash in the data folder is where every item goes when its own volume has none; when it
    // cannot be made, QFile::moveToTrash moves the item into the working folder instead.
    const QString homeTrash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    if (!QDir().mkpath(homeTrash + QStringLiteral("/files")) ||
        !QDir().mkpath(homeTrash + QStringLiteral("/info")))
        return refused();
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash)) return refused();
    if (QFileInfo(inTrash).isRelative()) {
        // No trash after all: put the item back and drop what was written beside it.
        const QFileInfo moved(QDir::current().absoluteFilePath(inTrash));
        QDir().rename(moved.absoluteFilePath(), path);
        QFile::remove(moved.dir().filePath(QStringLiteral("../info/") + moved.fileName() +
                                           QStringLiteral(".trashinfo")));
        return refused();
    }
    return {};
}

std::expected<QByteArray, FileError> readWholeFile(const QString& path, qint64 maxBytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(
            FileError{QStringLiteral("%1 could not be read: %2").arg(path, file.errorString())});
    if (file.size() > maxBytes)
        return std::unexpected(FileError{QStringLiteral("%1 is too large to read.").arg(path)});
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::unexpected(
            FileError{QStringLiteral("%1 could not be read: %2").arg(path, file.errorString())});
    return bytes;
}

bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'/' || u == u'\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

} // namespace nembor
