#pragma once

// The texts of the export footer, worked out without widgets: the one-line summary of the
// format, the progress percentage, the line about several versions, and the texts about the
// export folder. Tested as tables.

#include "model/ProjectStyle.h"

#include <QString>

#include <functional>
#include <optional>

namespace nembor {

// "1920 x 1080, 60 fps, H.264": the output size, the frame rate, and HEVC only for a custom
// export that chose it.
QString exportSummary(const ProjectStyle& style, int frameRate);
// "46%" for 0.456.
QString exportPercentText(double progress);
// "Exporting 3 versions…" for two or more; empty for one.
QString exportVersionsText(int count);
// The line under the Export button and the button's help, for the export folder as shown
// (home written "~"), or none when no folder is set.
QString exportFolderLine(const std::optional<QString>& displayPath);
QString exportButtonHelp(const std::optional<QString>& displayPath);
// How the last-export block names the exported file: its name when it lies in the export folder
// (which the folder line above names), else its whole path as shown (home written "~"), so that a
// file saved elsewhere (Export As, Export GIF) is not taken for one in the export folder.
QString exportedFileText(const QString& file, const std::optional<QString>& exportFolder,
                         const std::function<QString(const QString&)>& displayPath);
// "24 fps".
QString frameRateText(int rate);

} // namespace nembor
