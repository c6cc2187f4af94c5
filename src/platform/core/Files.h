#pragma once

// File helpers over Qt Core and std::filesystem. Any thread may call them.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QIODevice;

namespace nembor {

struct FileError {
    QString message; // a sentence for the user, naming the file
};

// Writes the bytes whole and atomically: the old file stays until the new one is complete.
//
// The bytes go into a new hidden sibling "." + name + ".partial-" + a random tag (made with
// O_EXCL, so a link planted under that name is never opened), which is then renamed over `path`.
// The entry at `path` itself is replaced: a symbolic link there gives way to the new file and its
// target is never written, so a link in a package a person received cannot lead a save to another
// of their files. An existing regular file's permissions carry over. Temporaries that killed
// saves of the same name left behind are removed first (see removeStaleTemporaries).
std::expected<void, FileError> writeFileAtomically(const QString& path, const QByteArray& bytes);
// The same with the content written by `write` into the open temporary; false from it fails the
// write (the device's own error, if any, is told).
std::expected<void, FileError> writeFileAtomically(const QString& path,
                                                   const std::function<bool(QIODevice&)>& write);

// How long a temporary of an atomic write must have gone untouched before it counts as left by a
// save that was killed: far longer than any save takes, which keeps writing as it goes.
inline constexpr std::chrono::minutes staleTemporaryAge{10};

// Removes the temporaries of atomic writes of `name` in `folder` (ours, the older fixed
// "." + name + ".partial", and Qt's save file's name + "." + six letters) that are regular files
// untouched for `age`; links and folders under those names are left alone.
void removeStaleTemporaries(const QString& folder, const QString& name,
                            std::chrono::seconds age = staleTemporaryAge);
// Reads a whole regular file (a link to one is followed); anything else, such as a device or a
// pipe, fails. A file that holds more than maxBytes fails rather than fill memory: the bytes
// actually read count, not the size the file reports.
std::expected<QByteArray, FileError> readWholeFile(const QString& path, qint64 maxBytes = qint64(512) << 20);

// Moves a file or folder to the user's freedesktop trash. Fails, leaving the item where it is,
// when no trash can be used (Qt's own fallback would then move it into the working folder).
std::expected<void, FileError> moveToTrash(const QString& path);

// True when the name is one plain file name: not empty, not "." or "..", no "/" or "\\", no
// control characters. Names read from stored files must pass before they are joined to a folder.
bool isPlainFileName(const QString& name);

// True when `path` exists and, every symbolic link resolved, lies inside `folder` (itself
// resolved). A file that a package or another shared folder names is opened only when this holds,
// so that a link placed in the folder cannot lead a reader to a file elsewhere on the computer.
bool resolvesInside(const QString& folder, const QString& path);

// The path of the regular file named `name` (a plain file name, see isPlainFileName) in `folder`,
// when it exists and resolves inside the folder; otherwise nothing.
std::optional<QString> fileInsideFolder(const QString& folder, const QString& name);

} // namespace nembor
