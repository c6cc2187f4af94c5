#pragma once

// What the window benchmarks share: the package to open (the one named on the command line, else
// the full-size sample built in a temporary folder), its project window once it shows its first
// picture, waiting on the event loop and percentiles.

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace nembor {

class EditorWindow;
class SettingsStore;

namespace bench {

// A temporary folder for a bench's packages, with user defaults of its own that are the shared
// ones while it lives.
class BenchRoot {
public:
    BenchRoot();
    ~BenchRoot();
    const QTemporaryDir& folder() const { return folder_; }

private:
    QTemporaryDir folder_;
    std::unique_ptr<SettingsStore> defaults_;
};

// The package named by argv[1], else a full-size sample built under `root`; empty on failure
// (with the reason on standard error).
QString benchPackage(int argc, char** argv, const QTemporaryDir& root);
// A small sample (720 × 450, two seconds) built under `root`, for figures that need a package but
// not its pictures; empty on failure.
QString smallSamplePackage(const QTemporaryDir& root);
// The package's project window at 1280 × 820 once its preview shows a picture; null when it does
// not open within a minute.
EditorWindow* openBenchWindow(const QString& package);

// Turns the event loop until `condition` holds; false when it did not within the time.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);
// The value at fraction p (0–1) of the sorted values, nearest rank; 0 for none.
double percentile(std::vector<double> values, double p);

} // namespace bench
} // namespace nembor
