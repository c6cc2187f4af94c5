#include "platform/core/Files.h"

#include "platform/core/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nembor {

namespace {

FileError writeFailed(const QString& path, const QString& why) {
    qCWarning(logPlatformCore) << "writing" << path << "failed:" << why;
    return FileError{QStringLiteral("%1 could not be written: %2").arg(path, why)};
}

QString temporaryPrefix(const QString& name) {
    return QLatin1Char('.') + name + QStringLiteral(".partial-");
}

QString randomTag() {
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tag;
    for (int i = 0; i < 8; ++i)
        tag += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))]);
    return tag;
}

} // namespace

QString quotedText(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return text;
    // The start gets the extra character of an uneven share; neither half ends or begins inside a pair.
    qsizetype tail = (limit - 1) / 2;
    qsizetype head = limit - 1 - tail;
    if (head > 0 && text.at(head - 1).isHighSurrogate()) --head;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate()) --tail;
    return text.first(head) + QChar(0x2026) + text.last(tail);
}

QString quotedSentence(const QString& sentence) {
    QString out = quotedText(sentence.trimmed());
    if (!out.isEmpty() && !out.endsWith(u'.') && !out.endsWith(u'!') && !out.endsWith(u'?')) out += u'.';
    return out;
}

std::expected<void, FileError> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    return writeFileAtomically(path, [&bytes](QIODevice& device) {
        // A write the file system takes only in part (a disk with a little room left) is followed by
        // one for the rest, which fails with the file system's reason.
        for (qint64 written = 0; written < bytes.size();) {
            const qint64 wrote = device.write(bytes.constData() + written, bytes.size() - written);
            if (wrote <= 0) return false;
            written += wrote;
        }
        return true;
    });
}

std::expected<void, FileError> writeFileAtomically(const QString& path,
                                                   const std::function<bool(QIODevice&)>& write) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QString name = target.fileName();
    if (!isPlainFileName(name))
        return std::unexpected(writeFailed(path, QStringLiteral("it is not a file name")));
    removeStaleTemporaries(folder, name);

    // A fresh name, made exclusively: whatever already stands under a name (a link included) is
    // never opened.
    const QString prefix = QDir(folder).filePath(temporaryPrefix(name));
    QString temporary;
    int descriptor = -1;
    for (int attempt = 0; attempt < 16 && descriptor < 0; ++attempt) {
        temporary = prefix + randomTag();
        descriptor = ::open(QFile::encodeName(temporary).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST)
            return std::unexpected(writeFailed(path, qt_error_string(errno)));
    }
    if (descriptor < 0) return std::unexpected(writeFailed(path, qt_error_string(EEXIST)));
    const QByteArray encodedTemporary = QFile::encodeName(temporary);
    const auto failed = [&](const QString& why) {
        ::unlink(encodedTemporary.constData());
        return std::unexpected(writeFailed(path, why));
    };

    // The permissions of the file being replaced (never of a link's target) carry over.
    struct stat existing {};
    if (::lstat(QFile::encodeName(path).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        (void)::fchmod(descriptor, existing.st_mode & 07777);

    {
        // Unbuffered: each write reaches the file system at once, which says why it refuses one;
        // a buffer flushed later that the file system took only in part would fail without a reason.
        QFile file;
        if (!file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered,
                       QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            return failed(file.errorString());
        }
        const bool wrote = write(file);
        if (!wrote || !file.flush()) {
            const QString why = file.error() != QFileDevice::NoError
                                    ? file.errorString()
                                    : QStringLiteral("the content could not be written");
            file.close();
            return failed(why);
        }
        if (::fdatasync(file.handle()) != 0) {
            const QString why = qt_error_string(errno);
            file.close();
            return failed(why);
        }
        file.close();
    }
    // rename() replaces the entry itself: a link at the path is replaced, not followed.
    if (::rename(encodedTemporary.constData(), QFile::encodeName(path).constData()) != 0)
        return failed(qt_error_string(errno));
    return {};
}

void removeStaleTemporaries(const QString& folder, const QString& name, std::chrono::seconds age) {
    const QString ours = temporaryPrefix(name);
    const QString fixed = QLatin1Char('.') + name + QStringLiteral(".partial");
    const QRegularExpression saveFile(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(name) +
        QStringLiteral("\\.(?=[A-Za-z]*[a-z])(?=[A-Za-z]*[A-Z])[A-Za-z]{6}")));
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    const auto now = std::chrono::system_clock::now();
    for (const QString& entry : entries) {
        if (!entry.startsWith(ours) && entry != fixed && !saveFile.match(entry).hasMatch()) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        struct stat status {};
        if (::lstat(path.constData(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        const auto modified = std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec);
        if (now - modified < age) continue;
        if (::unlink(path.constData()) == 0)
            qCInfo(logPlatformCore) << "removed the temporary of a save that did not finish:"
                                    << dir.filePath(entry);
    }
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

namespace {

// Reads the whole regular file open at `descriptor`, which it takes over; `path` names it in messages.
std::expected<QByteArray, FileError> readDescriptor(int descriptor, const QString& path, qint64 maxBytes) {
    const auto unreadable = [&](const QString& why) {
        qCWarning(logPlatformCore) << "reading" << path << "failed:" << why;
        return std::unexpected(FileError{QStringLiteral("%1 could not be read: %2").arg(path, why)});
    };
    const auto tooLarge = [&] {
        qCWarning(logPlatformCore) << "reading" << path << "stopped: more than" << maxBytes << "bytes";
        return std::unexpected(FileError{QStringLiteral("%1 is too large to read.").arg(path)});
    };
    // The check is made on the opened file, so the path cannot be swapped between it and the read.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return unreadable(QStringLiteral("it is not a regular file"));
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return unreadable(file.errorString());
    }
    if (file.size() > maxBytes) return tooLarge();
    try {
        QByteArray bytes;
        // The reported size sizes the first read (one byte more to see the end); a file that grows
        // or lies about its size is read on in blocks, up to one byte past the cap.
        qint64 block = file.size() + 1;
        for (;;) {
            const qint64 room = maxBytes + 1 - bytes.size();
            if (room <= 0) return tooLarge();
            const qsizetype before = bytes.size();
            bytes.resize(before + std::min(room, block));
            block = qint64(1) << 20;
            const qint64 got = file.read(bytes.data() + before, bytes.size() - before);
            if (got < 0) return unreadable(file.errorString());
            bytes.resize(before + got);
            if (got == 0) break;
        }
        if (bytes.size() > maxBytes) return tooLarge();
        if (bytes.capacity() > 2 * bytes.size() + 4096) bytes.squeeze();
        return bytes;
    } catch (const std::bad_alloc&) {
        return tooLarge();
    }
}

bool isLinkAt(int folder, const QByteArray& name) {
    struct stat status {};
    return ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

std::expected<QByteArray, FileError> readWholeFile(const QString& path, qint64 maxBytes) {
    // A device or a pipe reports no useful size and may never end: only regular files are read.
    // Opening does not wait for a pipe's writer.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        const QString why = qt_error_string(errno);
        qCWarning(logPlatformCore) << "reading" << path << "failed:" << why;
        return std::unexpected(FileError{QStringLiteral("%1 could not be read: %2").arg(path, why)});
    }
    return readDescriptor(descriptor, path, maxBytes);
}

std::expected<int, FileError> openInsideFolder(const QString& folder, const QString& relative, int flags) {
    const QString shown = QDir(folder).filePath(relative);
    const auto failed = [&](const QString& why) {
        qCWarning(logPlatformCore) << "opening" << shown << "failed:" << why;
        return std::unexpected(FileError{QStringLiteral("%1 could not be opened: %2").arg(shown, why)});
    };
    const auto throughLink = [&] {
        qCWarning(logPlatformCore) << "not opened, a link:" << shown;
        return std::unexpected(
            FileError{QStringLiteral("%1 is a link and was not opened.").arg(shown), true});
    };
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (!std::ranges::all_of(parts, isPlainFileName)) return failed(QStringLiteral("it is not a file name"));

    int current = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (current < 0) return failed(qt_error_string(errno));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        const QByteArray name = QFile::encodeName(parts[i]);
        const int next = ::openat(current, name.constData(),
                                  (last ? flags : O_RDONLY | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (next < 0) {
            const int error = errno;
            const bool link = error == ELOOP || isLinkAt(current, name);
            ::close(current);
            return link ? throughLink() : failed(qt_error_string(error));
        }
        ::close(current);
        current = next;
    }
    return current;
}

std::expected<QByteArray, FileError> readFileInside(const QString& folder, const QString& relative,
                                                    qint64 maxBytes) {
    auto descriptor = openInsideFolder(folder, relative, O_RDONLY | O_NONBLOCK);
    if (!descriptor) return std::unexpected(descriptor.error());
    return readDescriptor(*descriptor, QDir(folder).filePath(relative), maxBytes);
}

EntryKind entryInsideFolder(const QString& folder, const QString& relative) {
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (!std::ranges::all_of(parts, isPlainFileName)) return EntryKind::missing;
    QString path = folder;
    struct stat status {};
    for (const QString& part : parts) {
        path = QDir(path).filePath(part);
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0) return EntryKind::missing;
        if (S_ISLNK(status.st_mode)) return EntryKind::link;
        if (&part != &parts.back() && !S_ISDIR(status.st_mode)) return EntryKind::missing;
    }
    if (S_ISREG(status.st_mode)) return EntryKind::file;
    if (S_ISDIR(status.st_mode)) return EntryKind::folder;
    return EntryKind::other;
}

bool resolvesInside(const QString& folder, const QString& path) {
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (root.isEmpty() || resolved.isEmpty()) return false;
    return resolved.startsWith(root + QLatin1Char('/')) || (root == QLatin1String("/") && resolved != root);
}

std::optional<QString> fileInsideFolder(const QString& folder, const QString& name) {
    if (!isPlainFileName(name) || entryInsideFolder(folder, name) != EntryKind::file) return std::nullopt;
    return QDir(folder).filePath(name);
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
