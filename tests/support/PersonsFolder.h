#pragma once

// A folder of a person's own files that a crafted package links to, and the check that a program
// neither changed nor read anything in it.
//
// settle() records every entry (a file by its SHA-256, a link by its target) and then dates every
// entry's times long ago; the file system (mounted relatime or strictatime) then moves a file's or
// folder's access time on its next read or listing. touched() names what was read, listed,
// changed, added or removed since.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace nembor::test {

class PersonsFolder {
public:
    QString path() const { return dir_.path(); }
    QString filePath(const QString& relative) const { return dir_.filePath(relative); }

    // Writes a file (its folders made when missing) and gives its path.
    QString add(const QString& relative, const QByteArray& bytes) const {
        const QString file = dir_.filePath(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (out.open(QIODevice::WriteOnly)) out.write(bytes);
        return file;
    }

    // Records the folder as it is and dates every entry long ago (the folder itself included).
    void settle() {
        settled_ = entries();
        timespec longAgo[2] = {{946684800, 0}, {946684800, 0}}; // 2000-01-01
        for (const auto& [relative, what] : settled_)
            ::utimensat(AT_FDCWD, QFile::encodeName(dir_.filePath(relative)).constData(), longAgo,
                        AT_SYMLINK_NOFOLLOW);
        ::utimensat(AT_FDCWD, QFile::encodeName(dir_.path()).constData(), longAgo, 0);
    }

    // What was read or listed ("read: <entry>") and what changed ("changed: <entry>") since
    // settle(), one a line; "." is the folder itself. Empty when nothing was touched.
    std::string touched() const {
        QStringList found;
        // Access times first: hashing the files below reads them.
        for (const auto& [relative, what] : settled_) {
            if (what.startsWith("link:")) continue;
            if (wasRead(dir_.filePath(relative))) found << QStringLiteral("read: ") + relative;
        }
        if (wasRead(dir_.path())) found << QStringLiteral("read: .");
        const auto now = entries();
        for (const auto& [relative, what] : settled_) {
            const auto it = now.find(relative);
            if (it == now.end() || it->second != what) found << QStringLiteral("changed: ") + relative;
        }
        for (const auto& [relative, what] : now)
            if (!settled_.contains(relative)) found << QStringLiteral("changed: ") + relative;
        return found.join(QLatin1Char('\n')).toStdString();
    }

private:
    static bool wasRead(const QString& path) {
        struct stat status {};
        return ::lstat(QFile::encodeName(path).constData(), &status) == 0 &&
               status.st_atim.tv_sec > 946684800 + 86400;
    }

    std::map<QString, QByteArray> entries() const {
        std::map<QString, QByteArray> found;
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry = it.nextFileInfo();
            const QString relative = QDir(dir_.path()).relativeFilePath(entry.filePath());
            if (entry.isSymLink()) {
                found[relative] = "link:" + QFile::encodeName(entry.symLinkTarget());
            } else if (entry.isDir()) {
                found[relative] = "folder";
            } else {
                QFile file(entry.filePath());
                QCryptographicHash hash(QCryptographicHash::Sha256);
                if (file.open(QIODevice::ReadOnly)) hash.addData(&file);
                found[relative] = "file:" + hash.result().toHex();
            }
        }
        return found;
    }

    QTemporaryDir dir_;
    std::map<QString, QByteArray> settled_;
};

} // namespace nembor::test
