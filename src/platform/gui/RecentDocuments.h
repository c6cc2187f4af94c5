#pragma once

// The desktop's list of recently used documents: the freedesktop recently-used file
// ("recently-used.xbel" in the user's data folder), which file managers, launchers and the file
// choosers of other programs read and write. A document is noted as a bookmark with this
// application among its applications; the entries of other programs, and anything in the file
// this code does not know, stay as they are.
//
// The file is read only when it is a regular file (a link to one counts) of at most 32 MB, with a
// streaming reader, and not at all when it nests deeper than a bookmark list does: a device, a
// pipe or a hostile file in its place is left alone and never waited on. It is replaced
// atomically (written beside it, then renamed over it), so a reader never sees half a file, and
// is written as UTF-8 under a declaration that says so, whatever encoding it declared. The file
// has no lock: a change is made on what was read just before, and made again from the start when
// another program replaced or wrote the file in between, so that what it wrote is kept. A file
// that cannot be read as a bookmark list is left alone and nothing is noted.
//
// Threads: any thread but the GUI thread (a long list takes a moment); the calls of this process
// run one at a time.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace nembor {

struct RecentApplication {
    QString name; // the application's name in the file, such as its desktop entry's id
    QString exec; // its command line, such as "'kavrel-nembor %u'"
};

struct RecentDocument {
    QString path;    // the local path
    QDateTime noted; // when this application last noted it
};

class RecentDocuments {
public:
    // The file in the user's data folder (XDG_DATA_HOME, else ~/.local/share).
    static QString defaultFile();

    // Notes a local document (a file or a package folder) for the application, with its MIME
    // type, at `when`. False (and the file untouched) when the file cannot be read as a bookmark
    // list or cannot be written.
    static bool note(const QString& path, const QString& mimeType, const RecentApplication& application,
                     const QDateTime& when = QDateTime::currentDateTimeUtc(),
                     const QString& file = defaultFile());

    // The local documents noted for the application, most recently noted first, at most `limit`;
    // those that no longer exist are left out.
    static std::vector<RecentDocument> list(const QString& applicationName, int limit = 10,
                                            const QString& file = defaultFile());

    // Takes the application off every document it noted (a bookmark left with no application
    // goes). False when the file cannot be read or written.
    static bool forget(const QString& applicationName, const QString& file = defaultFile());
};

} // namespace nembor
