#include "platform/core/ItemPlacement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nembor {

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

void removeQuietly(const QString& path) {
    std::error_code ignored;
    fs::remove_all(toPath(path), ignored);
}

} // namespace

std::error_code renameWithoutReplacing(const QString& from, const QString& to) {
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0)
        return {};
    return std::error_code(errno, std::generic_category());
}

QString partialCopyPath(const QString& destination) {
    const QFileInfo target(destination);
    return QDir(target.absolutePath())
        .filePath(QLatin1Char('.') + target.fileName() + QStringLiteral(".partial"));
}

std::expected<bool, PlacementError> placeItem(const QString& source, const QString& destination) {
    const std::error_code renamed = renameWithoutReplacing(source, destination);
    if (!renamed) return false;
    if (renamed != std::errc::cross_device_link) return std::unexpected(PlacementError{renamed, false});
    const QString partial = partialCopyPath(destination);
    removeQuietly(partial);
    std::error_code error;
    fs::copy(toPath(source), toPath(partial), fs::copy_options::recursive | fs::copy_options::copy_symlinks,
             error);
    if (!error) error = renameWithoutReplacing(partial, destination);
    if (error) {
        removeQuietly(partial);
        return std::unexpected(PlacementError{error, true});
    }
    return true;
}

std::error_code folderRefusesEntries(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return std::error_code(errno, std::generic_category());
    if (!S_ISDIR(info.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    if (::access(path.constData(), W_OK | X_OK) != 0) return std::error_code(errno, std::generic_category());
    return {};
}

} // namespace nembor
