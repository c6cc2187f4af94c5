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

// The application's display name: the application object's name when one was given, else
// "Kavrel Nembor".
QString appDisplayName();
// The display name without a leading "Kavrel " (exactly those seven characters); the whole name
// when it does not begin with them. Menus, titles and messages name the application this way.
QString appShortName();
QString appShortName(const QString& displayName);
// The title of every alert that speaks for the application as a whole (the update, sync, recovery
// and quitting questions, start-up and general failures): appShortName(), "Nembor". Alerts about
// one subject ("Recording", "Export", a project's name) keep their subject as their title.
QString alertTitle();

// The name of the system this edition runs on, wherever a stored or sent format names it (the
// settings file's writer, the update path, the installation count and reviews). Other editions
// write their own name; readers accept any.
inline constexpr char kSystemName[] = "linux";
inline QString systemName() {
    return QString::fromLatin1(kSystemName);
}

} // namespace nembor
