// Start-up: from starting the program to the home window's first paint, and from starting it with
// the sample project on its command line to the first picture in that project's preview, each over
// 10 warm runs after one to warm the caches; prints every run and the medians. Each run has user
// folders of its own and a private message bus, so it is the first and only instance and no
// earlier settings apply. It uses the X display of the environment, or draws offscreen when there
// is none (said so).
//
//   build/bench/startup-bench [--runs N] [--project PACKAGE]
//
// Without --project, the full-size sample project is built in a temporary folder first.

#include <QElapsedTimer>
#include <QGuiApplication>
#include "../tests/support/PrivateBus.h"
#include "support/SampleWindow.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Milliseconds from start to the line `reported` on the program's output; none when it never
// came. `documents` go on the command line.
std::optional<double> oneRun(const QProcessEnvironment& environment, const QStringList& documents,
                             const QByteArray& reported) {
    QProcess program;
    program.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    // The welcome window is a first launch's; the home window alone is measured.
    program.start(QStringLiteral(NEMBOR_APP_PROGRAM),
                  QStringList{QStringLiteral("-welcomeGuideSeen"), QStringLiteral("YES")} + documents);
    std::optional<double> elapsed;
    while (program.waitForReadyRead(20000)) {
        bool seen = false;
        while (program.canReadLine())
            if (program.readLine().trimmed() == reported) seen = true;
        if (seen) {
            elapsed = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    program.kill();
    program.waitForFinished(5000);
    return elapsed;
}

// One warm-up run, then `runs` measured ones, each printed; the median, or none when a run never
// reported.
std::optional<double> medianOfRuns(const QProcessEnvironment& environment, const QStringList& documents,
                                   const QByteArray& reported, int runs, QTextStream& out) {
    if (!oneRun(environment, documents, reported)) {
        QTextStream(stderr) << "startup-bench: the program never reported \"" << reported << "\"\n";
        return std::nullopt;
    }
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const std::optional<double> ms = oneRun(environment, documents, reported);
        if (!ms) {
            QTextStream(stderr) << "startup-bench: run " << run + 1 << " never reported \"" << reported
                                << "\"\n";
            return std::nullopt;
        }
        times.push_back(*ms);
        out << "run " << run + 1 << ": " << QString::number(*ms, 'f', 1) << " ms\n";
        out.flush();
    }
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    // The programs measured get the environment as it was given; this one draws the sample's
    // pictures offscreen when there is no display.
    const QProcessEnvironment given = QProcessEnvironment::systemEnvironment();
    if (!given.contains(QStringLiteral("DISPLAY")) && !given.contains(QStringLiteral("QT_QPA_PLATFORM")))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int runs = 10;
    QString project;
    const QStringList arguments = QCoreApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--runs"));
        at >= 0 && at + 1 < arguments.size())
        runs = std::max(1, arguments.at(at + 1).toInt());
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--project"));
        at >= 0 && at + 1 < arguments.size())
        project = QFileInfo(arguments.at(at + 1)).absoluteFilePath();

    nembor::test::PrivateBus bus;
    QTemporaryDir home;
    if (bus.address().isEmpty() || !home.isValid()) {
        QTextStream(stderr) << "startup-bench: no private message bus (dbus-daemon) could be started\n";
        return 1;
    }
    QProcessEnvironment environment = given;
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

    const std::optional<double> homeWindow = medianOfRuns(environment, {}, "first paint", runs, out);
    if (!homeWindow) return 1;
    out << "start to home window's first paint: median " << QString::number(*homeWindow, 'f', 1)
        << " ms over " << runs << " warm runs (target 400 ms)\n";
    out.flush();

    QTemporaryDir sample;
    if (project.isEmpty()) {
        char* noArguments[] = {argv[0]};
        project = nembor::bench::benchPackage(1, noArguments, sample);
        if (project.isEmpty()) return 1;
    }
    const std::optional<double> preview =
        medianOfRuns(environment, {project}, "first preview picture", runs, out);
    if (!preview) return 1;
    out << "start with the sample project to its first preview picture: median "
        << QString::number(*preview, 'f', 1) << " ms over " << runs << " warm runs (target 1500 ms)\n";
    return 0;
}
