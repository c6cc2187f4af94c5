#pragma once

// Where the application's own files are, and whether it runs under a test program.
// Any thread may call these.

#include <QString>

namespace nembor {

// The folder holding the application's resources ("Sounds", pictures, texts): the folder named by
// the environment variable NEMBOR_RESOURCES when set; else the first folder named "resources"
// beside the program or beside one of its parent folders (a build tree keeps a copy at its top);
// else the installed "share/kavrel-nembor/resources" next to the program's prefix. Empty when
// none exists.
QString resourcesFolder();

// The application's own folder ("KavrelNembor") inside the XDG data and cache folders. Not made
// here; callers make what they write into.
QString applicationDataFolder();
QString applicationCacheFolder();

// True when the process runs under a test program: the environment holds NEMBOR_TEST_HOST.
// Decided once, on first use. Nothing that plays sound or opens devices starts then.
bool isRunningTests();

// The name of the system this edition runs on, wherever a stored or sent format names it (the
// settings file's writer, the update path, the installation count and reviews). Other editions
// write their own name; readers accept any.
inline constexpr char kSystemName[] = "linux";
inline QString systemName() {
    return QString::fromLatin1(kSystemName);
}

} // namespace nembor
