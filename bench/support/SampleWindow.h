#pragma once

// What the window benchmarks share: the package to open (the one named on the command line, else
// the full-size sample built in a temporary folder) and its project window once it shows its
// first picture.

#include <QString>

class QTemporaryDir;

namespace nembor {

class EditorWindow;

namespace bench {

// The package named by argv[1], else a full-size sample built under `root`; empty on failure
// (with the reason on standard error).
QString benchPackage(int argc, char** argv, const QTemporaryDir& root);
// The package's project window at 1280 × 820 once its preview shows a picture; null when it does
// not open within a minute.
EditorWindow* openBenchWindow(const QString& package);

} // namespace bench
} // namespace nembor
