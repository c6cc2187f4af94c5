#pragma once

// Which window opens a document. Both documents are folders: a project package ("kavrelnembor")
// and a guide package ("kavrelguide"). A location whose extension is exactly "kavrelguide" opens in
// a guide window; every other location, whatever its extension, in a project window. Documents
// handed over from outside (the command line, a later launch, the file manager) are opened only
// when their extension is exactly one of the two; others are dropped without a message.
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

// The document arguments of a command line (the program first): every argument that is not part of
// a "-key value" launch argument nor a "--option". They are given as the program received them.
QStringList documentArguments(const QStringList& arguments);
// A document argument as an absolute, clean local path: a relative path is taken from
// workingFolder, a "file:" URL gives its local path; any other URL gives nothing.
std::optional<QString> documentLocation(const QString& argument, const QString& workingFolder);

} // namespace nembor
