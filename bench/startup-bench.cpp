// Start-up: from starting the program to the home window's first paint, over 10 warm runs after
// one to warm the caches; prints every run and the median. Each run has user folders of its own
// and a private message bus, so it is the first and only instance and no earlier settings apply.
// It uses the X display of the environment, or draws offscreen when there is none (said so).
//
//   build/bench/startup-bench [--runs N]

#include <QCoreApplication>
#include <QElapsedTimer>
#include "../tests/support/PrivateBus.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Milliseconds from start to the reported first paint; none when it never came.
std::optional<double> oneRun(const QProcessEnvironment& environment) {
    QProcess program;
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    // The welcome window is a first launch's; the home window alone is measured.
    program.start(QStringLiteral(NEMBOR_APP_PROGRAM),
                  {QStringLiteral("-welcomeGuideSeen"), QStringLiteral("YES")});
    std::optional<double> elapsed;
    while (program.waitForReadyRead(20000)) {
        bool painted = false;
        while (program.canReadLine())
            if (program.readLine().trimmed() == "first paint") painted = true;
        if (painted) {
            elapsed = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    program.kill();
    program.waitForFinished(5000);
    return elapsed;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int runs = 10;
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs"));
        at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments.at(at + 1).toInt());

    nembor::test::PrivateBus bus;
    QTemporaryDir home;
    if (bus.address().isEmpty() || !home.isValid()) {
        QTextStream(stderr) << "startup-bench: no private message bus (dbus-daemon) could be started\n";
        return 1;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("NEMBOR_TEST_HOST"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("NEMBOR_REPORT_FIRST_PAINT"), QStringLiteral("1"));
    QTextStream out(stdout);
    if (!environment.contains(QStringLiteral("DISPLAY")) &&
        !environment.contains(QStringLiteral("QT_QPA_PLATFORM"))) {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        out << "no DISPLAY: measuring offscreen\n";
    }

    if (!oneRun(environment)) {
        QTextStream(stderr) << "startup-bench: the program never reported its first paint\n";
        return 1;
    }
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const std::optional<double> ms = oneRun(environment);
        if (!ms) {
            QTextStream(stderr) << "startup-bench: run " << run + 1 << " never painted\n";
            return 1;
        }
        times.push_back(*ms);
        out << "run " << run + 1 << ": " << QString::number(*ms, 'f', 1) << " ms\n";
    }
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    out << "start to home window's first paint: median " << QString::number(median, 'f', 1) << " ms over "
        << n << " warm runs (target 400 ms)\n";
    return 0;
}
