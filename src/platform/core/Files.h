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
    QString message;   // a sentence for the user, naming the file
    bool link = false; // refused because the file, or a folder on the way to it, is a symbolic link
};

// The most characters of a reason or a path that a text shown to the user quotes whole.
inline constexpr qsizetype quotedTextLimit = 300;

// A reason or a path as a shown text quotes it: whole up to `limit` characters, else its start and
// its end with "…" between them, `limit` characters in all (a character of two UTF-16 units is not
// split). So an alert, a panel or a note that quotes a file system's reason or a folder keeps the
// size of a screen, whatever a file held.
QString quotedText(const QString& text, qsizetype limit = quotedTextLimit);

// A failure's sentence as another sentence quotes it: trimmed, bounded as quotedText bounds it,
// and ended with a full stop when it ends with no mark of its own (the writers' sentences come both
// ways). An empty one stays empty.
QString quotedSentence(const QString& sentence);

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

// Files of a folder a person may have received from anyone (a project or guide package).
//
// `relative` names an entry below `folder`: one plain file name, or several joined by "/". The
// folder itself is taken as given (the person chose it); every entry below it on the way,
// the last one included, is opened without following a symbolic link, one at a time from the
// folder's own open descriptor, so that no link placed in the package, nor one swapped in while
// it is read, leads a reader or a writer to another of the person's files.

// Opens the entry with open(2) `flags` (O_NOFOLLOW and O_CLOEXEC are added). The caller owns the
// descriptor. A link on the way fails with `link` set and a sentence naming the entry.
std::expected<int, FileError> openInsideFolder(const QString& folder, const QString& relative, int flags);
// Reads a whole regular file opened as openInsideFolder does, with readWholeFile's limits.
std::expected<QByteArray, FileError> readFileInside(const QString& folder, const QString& relative,
                                                    qint64 maxBytes = qint64(512) << 20);

// What stands at `relative` below `folder`, no link followed: `link` when the entry itself or a
// folder on the way to it is a symbolic link.
enum class EntryKind { missing, file, folder, link, other };
EntryKind entryInsideFolder(const QString& folder, const QString& relative);

// True when `path` exists and, every symbolic link resolved, lies inside `folder` (itself
// resolved). For folders whose links are their owner's own (a synchronised settings folder); the
// files of a package are opened with openInsideFolder, which follows no link at all.
bool resolvesInside(const QString& folder, const QString& path);

// The path of the regular file named `name` (a plain file name, see isPlainFileName) in `folder`,
// when it exists and is not a link; otherwise nothing. For readers that take a path; one that can
// take a descriptor opens with openInsideFolder.
std::optional<QString> fileInsideFolder(const QString& folder, const QString& name);

} // namespace nembor
