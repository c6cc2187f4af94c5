#pragma once

// The windows that show a package, as far as package operations need them: before a package goes
// to the Trash its guide window and its project window are closed. The window subsystems register
// their closers here when they start (the project windows' closer and the guide windows'); until
// they do, closing does nothing.
//
// Threads: main thread only.

#include <QString>

#include <functional>

namespace nembor {

class PackageWindows {
public:
    // Receives the standardized path of a package; closes the window shown for it, if one is open.
    // False when that window stays open (its user was asked first and has not let it close).
    using Closer = std::function<bool(const QString& standardizedPath)>;

    static void setEditorWindowCloser(Closer closer);
    static void setGuideWindowCloser(Closer closer);

    // Closes the project window registered under the package's standardized path, if any; false
    // when it stays open.
    static bool closeEditorWindow(const QString& packagePath);
    // Closes the guide window registered under the package's standardized path, if any; false
    // when it stays open.
    static bool closeGuideWindow(const QString& packagePath);

    // The path by which windows are registered: absolute, cleaned, without a trailing "/".
    static QString standardizedPath(const QString& path);
};

} // namespace nembor
