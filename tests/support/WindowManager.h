#pragma once

// Programs a test runs on its X display: a window manager (openbox) that is known to manage windows
// before the test shows its own, and other helpers (a compositing manager) for as long as they live.

#include "support/RootProperties.h"

#include <QProcess>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace nembor::test {

// A program run on the test's display until the object goes.
class DisplayProgram {
public:
    DisplayProgram(const QString& program, const QStringList& arguments) {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(program, arguments);
    }
    ~DisplayProgram() { end(); }
    // Asks the program to end, and ends it when it does not within three seconds.
    void end() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(3000);
    }
    bool running() const { return process_.state() == QProcess::Running; }

private:
    QProcess process_;
};

inline bool isManaged(std::uint32_t window) {
    const auto clients = rootWindowIds("_NET_CLIENT_LIST");
    return std::find(clients.begin(), clients.end(), window) != clients.end();
}

// openbox on the test's display. openbox marks the root window as managed before it reads the map
// requests that arrive meanwhile, and a window shown in that moment stays unmapped and unmanaged for
// good; so it counts as started only once it manages a window of the test's own, shown again until
// it does. At the end openbox is ended and every root window property that it (or the test) added
// is taken away: an ended openbox leaves its lists of windows behind, which the other tests on the
// display would take for a window manager's.
class WindowManager {
public:
    // Empty when openbox did not start or managed no window within the time.
    static std::unique_ptr<WindowManager> start() {
        // A window manager that went away may leave its mark behind.
        removeRootProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK"));
        std::unique_ptr<WindowManager> manager(new WindowManager(rootPropertyNames()));
        if (!QTest::qWaitFor([] { return !rootWindowIds("_NET_SUPPORTING_WM_CHECK").empty(); }, 5000))
            return nullptr;
        QWidget probe;
        probe.setWindowTitle(QStringLiteral("window manager probe"));
        probe.resize(64, 64);
        const auto id = std::uint32_t(probe.winId());
        bool managed = false;
        for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
            probe.show();
            managed = QTest::qWaitFor([&] { return isManaged(id); }, 500);
            if (!managed) probe.hide();
        }
        if (!managed) return nullptr;
        probe.close();
        if (!QTest::qWaitFor([&] { return !isManaged(id); }, 2000)) return nullptr;
        return manager;
    }

    ~WindowManager() {
        openbox_.end();
        for (const QString& name : rootPropertyNames())
            if (!found_.contains(name)) removeRootProperty(name);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

private:
    explicit WindowManager(QStringList found)
        : found_(std::move(found)), openbox_(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}) {}
    QStringList found_; // the root window's properties before openbox started
    DisplayProgram openbox_;
};

} // namespace nembor::test
