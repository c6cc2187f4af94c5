// What starting the application costs before it does anything, and what each back-end module
// costs the first time it is used:
//
//   startup-bench [--runs N] [PROGRAM [ARGUMENTS...]]
//
// Starts PROGRAM (default: the build folder's kavrel-nembor, which prints its name and version)
// N times (default 20) and prints the median time from start to exit, the shared objects it
// mapped (counted by the dynamic loader's own trace, so that objects opened at run time count
// too) and how many of those belong to the heavy back-ends. Then loads each back-end module in
// this process, as its first use does, and prints the time each one took.

#include "platform/camera/CameraModule.h"
#include "platform/image/ImageModule.h"
#include "platform/media/MediaModule.h"
#include "platform/ocr/OcrModule.h"
#include "platform/speech/SpeechModule.h"
#include "platform/vision/VisionModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double seconds = 0;
    bool ok = false;
};

Run runOnce(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    const auto start = Clock::now();
    process.start(program, arguments);
    const bool finished = process.waitForFinished(60'000);
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    return {took, finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0};
}

// The objects the dynamic loader mapped in one run, from its LD_DEBUG=files trace.
QStringList mappedObjects(const QString& program, const QStringList& arguments) {
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    environment.insert(QStringLiteral("LD_DEBUG_OUTPUT"), folder.filePath(QStringLiteral("trace")));
    runOnce(program, arguments, environment);
    QSet<QString> names;
    const QRegularExpression mapped(QStringLiteral("file=(\\S+) \\[\\d+\\];\\s+generating link map"));
    for (const QString& name : QDir(folder.path()).entryList(QDir::Files)) {
        QFile trace(folder.filePath(name));
        if (!trace.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromLocal8Bit(trace.readAll());
        for (auto match = mapped.globalMatch(text); match.hasNext();)
            names.insert(match.next().captured(1));
    }
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

template <class Load> double firstUse(Load load) {
    const auto start = Clock::now();
    load();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 20;
    if (args.size() >= 2 && args[0] == QStringLiteral("--runs")) {
        runs = std::max(1, args[1].toInt());
        args.remove(0, 2);
    }
    QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../src/kavrel-nembor"));
    if (!args.isEmpty()) program = args.takeFirst();

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    runOnce(program, args, environment); // the files into the page cache
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const Run run = runOnce(program, args, environment);
        if (!run.ok) {
            std::fprintf(stderr, "%s did not start and end cleanly\n", qPrintable(program));
            return 1;
        }
        times.push_back(run.seconds);
    }
    std::sort(times.begin(), times.end());
    const double median = runs % 2 ? times[runs / 2] : (times[runs / 2 - 1] + times[runs / 2]) / 2;
    const QStringList objects = mappedObjects(program, args);
    const QRegularExpression heavy(QStringLiteral(
        "(^|/"
        ")(libav(codec|format|util|filter|device)|libsw(scale|resample)|libpostproc|libopencv|libtesseract|"
        "liblept|libpocketsphinx|libsphinx|libpulse|libx26[45]|libtbb|libgdal|nembor-)"));
    const QStringList heavyObjects = objects.filter(heavy);
    std::printf("%s %s\n", qPrintable(program), qPrintable(args.join(u' ')));
    std::printf("start to exit: median %.1f ms of %d runs (fastest %.1f ms, slowest %.1f ms)\n",
                median * 1000, runs, times.front() * 1000, times.back() * 1000);
    std::printf("shared objects mapped: %lld, of which back-end libraries: %lld%s%s\n",
                static_cast<long long>(objects.size()), static_cast<long long>(heavyObjects.size()),
                heavyObjects.isEmpty() ? "" : " ", qPrintable(heavyObjects.join(u' ')));

    std::printf("first use of each back-end module (loading it and what it needs):\n");
    std::printf("  image  %6.1f ms\n", firstUse([] { nembor::module::image::table(); }));
    std::printf("  media  %6.1f ms\n", firstUse([] { nembor::module::media::table(); }));
    std::printf("  camera %6.1f ms\n", firstUse([] { nembor::module::camera::table(); }));
    std::printf("  vision %6.1f ms\n", firstUse([] { nembor::module::vision::table(); }));
    std::printf("  ocr    %6.1f ms\n", firstUse([] { nembor::module::ocr::table(); }));
    std::printf("  speech %6.1f ms\n", firstUse([] { nembor::module::speech::table(); }));
    return 0;
}
