// Opening crafted packages in their windows, under X (xvfb-run): the longest time the window's
// event loop goes without turning (a timer pings every 10 ms) from the moment the window is asked
// to open until it shows the package or its failure, how long that takes, and the process's peak
// memory. Each case runs in a child process of its own, so each peak is that case's alone.
//
// The cases, built over the small sample project:
//   steps-Nk                a guide package whose "guide.json" holds N thousand steps (10, 20, 200);
//   project-guide-200k      the sample project with a guide of 200,000 steps in its "Guide" folder;
//   style-NMB               the sample project with an N MB "style.json" (a list of empty objects);
//   day-pointer-Nm          the sample project claiming a day-long recording, with a pointer log of
//                           N million samples (6, 10);
//   sample                  the sample project as it is, for comparison.
//
// Usage: package-open-bench [CASE...]   (no case: every case)

#include "editor-ui/EditorSession.h"
#include "editor-ui/EditorWindowController.h"
#include "guide-editor-ui/GuideSession.h"
#include "guide-editor-ui/GuideWindowController.h"
#include "guides/GuidePackage.h"
#include "model/Guide.h"
#include "model/PackageLayout.h"
#include "model/Project.h"
#include "model/ProjectLibrary.h"
#include "support/ChildRuns.h"
#include "support/SampleWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QTimeZone>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace nembor;
using bench::peakResidentMebibytes;

namespace {

// A copy of the package folder (files only, one level of folders).
bool copyPackage(const QString& from, const QString& to) {
    QDir().mkpath(to);
    for (const QFileInfo& entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            if (!copyPackage(entry.filePath(), target)) return false;
        } else if (!QFile::copy(entry.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// Writes "guide.json" with `count` steps into `folder`.
bool writeGuide(const QString& folder, int count) {
    Guide guide;
    guide.title = QStringLiteral("Many steps");
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    guide.created = created;
    guide.steps.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        GuideStep step;
        step.id = QUuid::createUuid();
        step.title = QStringLiteral("Step %1").arg(i + 1);
        step.text = QStringLiteral("Click the button.");
        step.created = created;
        guide.steps.push_back(std::move(step));
    }
    return bool(saveGuide(guide, folder));
}

// Writes text in pieces to a file.
class Writer {
public:
    explicit Writer(const QString& path) : file(path) {
        ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void put(const QByteArray& bytes) { ok = ok && file.write(bytes) == bytes.size(); }
    bool ok = false;

private:
    QFile file;
};

bool writeLargeStyle(const QString& package, qint64 bytes) {
    Writer out(QDir(package).filePath(QLatin1String(PackageLayout::styleFile)));
    out.put("{\"texts\": [{}");
    QByteArray block;
    for (int i = 0; i < 4096; ++i)
        block += ",{}";
    for (qint64 written = 0; written < bytes && out.ok; written += block.size())
        out.put(block);
    out.put("]}");
    return out.ok;
}

bool writeDayLongClaim(const QString& package, int samples) {
    const QString projectPath = QDir(package).filePath(QLatin1String(PackageLayout::projectFile));
    QFile projectFile(projectPath);
    if (!projectFile.open(QIODevice::ReadOnly)) return false;
    auto project = ProjectLibrary::decode<Project>(projectFile.readAll());
    projectFile.close();
    if (!project) return false;
    project->duration = 24 * 3600;
    if (!projectFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    projectFile.write(encodePackageJson(*project));
    projectFile.close();

    Writer out(QDir(package).filePath(QLatin1String(PackageLayout::pointerFile)));
    out.put("{\"samples\": [");
    QByteArray block;
    for (int i = 0; i < samples && out.ok; ++i) {
        const double t = double(i) * (24 * 3600.0 / samples);
        block += (i ? ",{\"time\":" : "{\"time\":") + QByteArray::number(t, 'f', 4) +
                 ",\"x\":" + QByteArray::number(0.3 + 0.2 * double(i % 100) / 100, 'f', 4) + ",\"y\":0.5}";
        if (block.size() > (1 << 20)) {
            out.put(block);
            block.clear();
        }
    }
    out.put(block);
    out.put("], \"clicks\": [], \"shapes\": [], \"shapeChanges\": [], \"keys\": [], \"shortcuts\": [], "
            "\"scrolls\": []}");
    return out.ok;
}

struct Figures {
    double longestGapMs = 0;
    double openMs = 0;
    QString outcome;
};

// Opens the package in its window and turns the event loop until the window shows it or its
// failure, timing the gaps between the timer's pings.
template <class Window, class Session>
Figures openAndTime(Window* window, const std::function<Session&()>& session) {
    Figures figures;
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QTimer ping;
    ping.setInterval(10);
    QObject::connect(&ping, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        figures.longestGapMs = std::max(figures.longestGapMs, double(now - last) / 1e6);
        last = now;
    });
    ping.start();
    while (session().state() == Session::State::loading || session().state() == Session::State::downloading) {
        if (clock.elapsed() > 600000) break;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        const qint64 now = clock.nsecsElapsed();
        figures.longestGapMs = std::max(figures.longestGapMs, double(now - last) / 1e6);
    }
    // The first paint of what shows counts too.
    bench::waitUntil([] { return false; }, 300);
    figures.openMs = double(clock.nsecsElapsed()) / 1e6;
    figures.outcome = session().state() == Session::State::ready
                          ? QStringLiteral("opened")
                          : QStringLiteral("refused: ") + session().failure();
    (void)window;
    return figures;
}

int runCase(const QString& name, const QTemporaryDir& root) {
    const QString sample = bench::smallSamplePackage(root);
    if (sample.isEmpty()) return 1;
    const QString package = root.filePath(name + QStringLiteral(".kavrelnembor"));
    bool made = true;
    bool guidePackage = false;
    QString opened = package;
    if (name.startsWith(QLatin1String("steps-"))) {
        guidePackage = true;
        opened = root.filePath(name + QStringLiteral(".kavrelguide"));
        made = writeGuide(opened, name.mid(6).chopped(1).toInt() * 1000);
    } else {
        made = copyPackage(sample, package);
        if (made && name == QLatin1String("project-guide-200k"))
            made = writeGuide(QDir(package).filePath(QStringLiteral("Guide")), 200000);
        else if (made && name.startsWith(QLatin1String("style-")))
            made = writeLargeStyle(package, qint64(name.mid(6).chopped(2).toInt()) << 20);
        else if (made && name.startsWith(QLatin1String("day-pointer-")))
            made = writeDayLongClaim(package, name.mid(12).chopped(1).toInt() * 1'000'000);
    }
    if (!made) {
        std::fprintf(stderr, "%s: the package could not be made\n", qPrintable(name));
        return 1;
    }
    const double peakBefore = peakResidentMebibytes();
    Figures figures;
    if (guidePackage) {
        GuideWindow* window = GuideWindowController::open(opened);
        figures = openAndTime<GuideWindow, GuideSession>(
            window, [window]() -> GuideSession& { return window->session(); });
    } else {
        EditorWindow* window = EditorWindowController::open(opened);
        figures = openAndTime<EditorWindow, EditorSession>(
            window, [window]() -> EditorSession& { return window->session(); });
    }
    std::printf("%-20s longest pause %8.1f ms   shown after %8.1f ms   peak %7.0f MiB (%.0f before)   %s\n",
                qPrintable(name), figures.longestGapMs, figures.openMs, peakResidentMebibytes(), peakBefore,
                qPrintable(figures.outcome.left(120)));
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--one")) {
        bench::BenchRoot root;
        return runCase(arguments[1], root.folder());
    }
    QStringList cases = arguments;
    if (cases.isEmpty())
        cases = {QStringLiteral("sample"),
                 QStringLiteral("steps-10k"),
                 QStringLiteral("steps-20k"),
                 QStringLiteral("steps-200k"),
                 QStringLiteral("project-guide-200k"),
                 QStringLiteral("style-30mb"),
                 QStringLiteral("style-100mb"),
                 QStringLiteral("day-pointer-6m"),
                 QStringLiteral("day-pointer-10m")};
    int failures = 0;
    for (const QString& name : cases) {
        if (!bench::runThisProgram({QStringLiteral("--one"), name})) {
            std::printf("%-20s failed\n", qPrintable(name));
            ++failures;
        }
    }
    return failures ? 1 : 0;
}
