#pragma once

// Values the whole application shows or sends: its names and version, whether it runs as a bare
// test host, its two accent colours and its small icon.
//
// Threads: main thread only (the icon cache is unguarded); the names and version may be read from
// any thread once the application object exists.

#include "platform/core/AppEnvironment.h"

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QString>

namespace nembor {

// appDisplayName(), appShortName() and alertTitle(): platform/core/AppEnvironment.h.
// The version the build gives ("2.3"); empty when it gives none.
QString appVersion();
// The build number the build gives ("41"); empty when it gives none.
QString appBuildNumber();

// The environment variable that marks a bare test host: with it (whatever its value) the
// application runs its event loop with no window and no start-up work.
inline constexpr char kTestHostVariable[] = "NEMBOR_TEST_HOST";
// Whether the process runs as a test host: isRunningTests() of platform/core/AppEnvironment.h,
// which reads the same variable.

// The accent colours in the appearance a palette stands for (light #E67928 / dark #C15D26, and the
// strong light #A85213 / dark #F39B48), from the theme table.
QColor appAccentColor(const QPalette& palette);
QColor appAccentStrongColor(const QPalette& palette);
QColor appAccentColor(bool dark);
QColor appAccentStrongColor(bool dark);

// The small application icon for a light (false) or dark (true) appearance: the resource
// ":/icons/SmallAppIcon-light.png" / "-dark.png", else the application's icon. Cached.
QIcon smallAppIcon(bool dark);

} // namespace nembor
