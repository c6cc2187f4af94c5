#pragma once

// A prepared guide as a Markdown folder: "<name>.md" and "images/" with the logo and the step
// pictures ("step-01.png", ...). Everything the user typed is escaped so that Markdown readers
// show it as typed.
//
// Writes only inside the folder it is given; any thread.

#include "guides/PreparedGuide.h"

#include "platform/core/Files.h"

#include <QString>

#include <expected>

namespace nembor {

// Makes the folder and its "images" (with missing parents) and writes the pictures and the text
// file, named safeFileName(name) + ".md". Stops at the first file that cannot be written.
std::expected<void, FileError> writeGuideMarkdown(const PreparedGuide& prepared, const QString& folder,
                                                  const QString& name);

// The text of the Markdown file.
QString guideMarkdown(const PreparedGuide& prepared);

// One line of user text made safe: a backslash before each of \ ` * _ [ ] < > | ~ & !, and
// before what would start a heading, list, rule or numbered item (after leading blanks) or end
// a heading ("#" at the end).
QString escapeMarkdown(const QString& line);

// escapeMarkdown line by line, keeping the line feeds.
QString escapeMarkdownBlock(const QString& text);

// "step-01.png" ... "step-101.png".
QString markdownStepPictureName(qint64 number);

} // namespace nembor
