#pragma once

// Names that users type (project names, guide titles) turned into names of files and packages.
// Plain functions; any thread may call them (the fallback reads the current translation).

#include "model/OutputPreset.h"

#include <QString>

namespace nembor {

// The longest name in bytes (UTF-8) that safeFileName gives: room is left for a free-name number
// (" 99") and the longest ending the application puts after a name (".kavrelnembor.partial",
// with the leading "." of a hidden sibling), within the 255 bytes that file systems allow.
inline constexpr qsizetype kSafeFileNameMaxBytes = 255 - 3 - 21 - 1;

// A name the file system accepts and the file manager does not hide: ":" becomes ".", each of
// / \ * ? " < > | becomes "-", a line break (CR LF counting as one) or a tab becomes one blank,
// any other control character becomes "-"; blanks and tabs are removed from both ends and full
// stops from the front; the name is cut, at a character boundary, to kSafeFileNameMaxBytes.
// Never empty: nothing left gives the localized "Untitled". Does not make the name unique.
QString safeFileName(const QString& text);

// `base` followed by `suffix`, the base cut at a character boundary so that the whole fits in
// kSafeFileNameMaxBytes: a label or version suffix added to a long safe name keeps the final name
// (with a free-name number and an extension) within the file system's limit. The suffix is kept
// whole.
QString withNameSuffix(const QString& base, const QString& suffix);

// The name of an export of the given size: safeFileName of the name followed by nothing (1080p),
// " (4K)", " (Vertical)" or " (Square 1x1)" (the square label with its colons made "x", after
// translation), the whole within kSafeFileNameMaxBytes. No extension is added and the name is not
// made unique.
QString fileName(const QString& name, OutputPreset preset);

// A file or folder name without the extension given (compared without regard to case): "Notes
// 14.14.05.md" without "md" gives "Notes 14.14.05". A name that does not end in that extension is
// given whole: a full stop inside a typed name never starts an extension.
QString withoutExtension(const QString& name, const QString& extension);

} // namespace nembor
