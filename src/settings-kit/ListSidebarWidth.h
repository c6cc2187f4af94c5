#pragma once

// The width of a sidebar list that shows every title in full: the widest title measured in the
// sidebar's font, plus the row's extra width, the room of the icon and insets, at least 160.
//
// Pure function; main thread (font metrics).

#include <QFont>
#include <QStringList>

#include <vector>

namespace nembor {

// sizeMode: the sidebar icon size setting ("NSTableViewDefaultSizeMode"): 1 small (11 px text,
// 62 of room), 3 large (15 px, 70), anything else medium (13 px, 66). A missing extra counts as 0.
int listSidebarWidth(const QStringList& titles, const std::vector<double>& extras, int sizeMode,
                     const QFont& base = QFont());

} // namespace nembor
