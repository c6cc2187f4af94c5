#pragma once

// File helpers over Qt Core and std::filesystem. Any thread may call them.

#include <QByteArray>
#include <QString>

#include <expected>

namespace nembor {

struct FileError {
    QString message; // a sentence for the user, naming the file
};

// Writes the bytes whole and atomically: the old file stays until the new one is complete.
std::expected<void, FileError> writeFileAtomically(const QString& path, const QByteArray& bytes);
// Reads a whole file; files above maxBytes fail rather than fill memory.
std::expected<QByteArray, FileError> readWholeFile(const QString& path, qint64 maxBytes = qint64(512) << 20);

// Moves a file or folder to the user's freedesktop trash. Fails, leaving the item where it is,
// when no trash can be used (Qt's own fallback would then move it into the working folder).
std::expected<void, FileError> moveToTrash(const QString& path);

// True when the name is one plain file name: not empty, not "." or "..", no "/" or "\\", no
// control characters. Names read from stored files must pass before they are joined to a folder.
bool isPlainFileName(const QString& name);

} // namespace nembor
