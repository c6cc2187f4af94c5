#pragma once

#include <QString>

namespace nembor {

// The application's display name from the build, "Kavrel Nembor" when none is set.
QString appDisplayName();
// The short name that menus and messages use: the display name without "Kavrel ".
QString appShortName();
// The application's version, such as "0.1.0".
QString appVersion();

} // namespace nembor
