#pragma once

// Which window opens a document. Both documents are folders: a project package ("kavrelnembor")
// and a guide package ("kavrelguide"). A location whose extension is exactly "kavrelguide" opens in
// a guide window; every other location, whatever its extension, in a project window. Documents
// handed over from outside (the command line, a later launch, the file manager) are opened only
// when their extension is exactly one of the two; others are dropped without a message. Of those,
// packages that do not exist are not given a window each: one message names them all.
//
// Threads: any.

#include <QString>
#include <QStringList>

#include <optional>

namespace nembor {

inline constexpr char kProjectPackageExtension[] = "kavrelnembor";
inline constexpr char kGuidePackageExtension[] = "kavrelguide";

enum class DocumentKind { project, guide };

// The extension of a location's last name ("" for none), as written; a trailing "/" is ignored.
QString packageExtension(const QString& location);
// The window kind a location opens in: guide only for exactly "kavrelguide".
DocumentKind documentKind(const QString& location);
// Whether a document handed over from outside may be opened: its extension is exactly one of the
// two package extensions.
bool isHandedOverDocument(const QString& location);

// A command line (the program first) read the usual way: "-key value" launch arguments (user
// defaults laid over the settings for the run; a key is a name of letters, digits, ".", "_" and
// "-" that does not itself name a package; a lone key at the end, or before "--", is taken too);
// "--" ends the options, so that every later argument is a document even when it starts with "-"; any other
// argument starting with "-" is an unknown option, reported and neither opened nor taking a value.
// The rest are documents, given as the program received them.
//
// A key never takes an existing package as its value (a package folder, relative paths read from
// workingFolder): the package is a document and the key, left without a value, is reported. Only
// "openProject", whose value names the package to open, takes one.
struct CommandLine {
    QStringList documents;
    QStringList unknownOptions;
    // Keys followed by a package, which was opened instead of becoming their value.
    QStringList keysWithoutValue;
    // The launch arguments taken, as a command line of their own: the program, then each key
    // and its value ("-key", "value", ...). The user defaults read these.
    QStringList launchArguments;
};
CommandLine readCommandLine(const QStringList& arguments, const QString& workingFolder);
// The sentence for the unknown options of a command line (one line), empty when there are none.
QString unknownOptionsMessage(const QStringList& unknownOptions);
// The sentence for the keys that were followed by a package (one line), empty when there are none.
QString keysWithoutValueMessage(const QStringList& keys);
// Whether a handed-over location names a package that can be opened: a folder that exists.
bool packageFolderExists(const QString& location);
// The most documents opened from outside (launch command lines, later launches, the file manager,
// any program calling Open) in any kHandedOverSeconds, counted across requests; the packages past
// them are named in one message.
inline constexpr int kMostHandedOverWindows = 20;
inline constexpr int kHandedOverSeconds = 10;
// The one message about handed-over documents that were not opened: the packages that cannot be
// opened (missing, or not a folder) and those left over once kMostHandedOverWindows were opened.
// Each list shows its first few paths and the count of the rest. Empty when both lists are empty.
QString unopenedDocumentsMessage(const QStringList& cannotOpen, const QStringList& leftOver);

// A document argument as an absolute, clean local path: a relative path is taken from
// workingFolder, a "file:" URL gives its local path; any other URL gives nothing.
std::optional<QString> documentLocation(const QString& argument, const QString& workingFolder);

} // namespace nembor
