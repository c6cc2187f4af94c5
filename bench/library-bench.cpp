// The home window's library with a projects folder of 500 packages, each with its thumbnail:
// the time from the window shown to every card in view painted with its picture, and the time
// of each frame while the grid scrolls through the whole library at 60 frames a second (the
// frame's painting on the main thread, and how many cards in view still wait for their picture).
//
//   library-bench [--packages N] [--frames N]
#include "../tests/home/LibraryFixture.h"
#include "home/HomeWindow.h"
#include "home/ProjectGrid.h"
#include "model/Preferences.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "recording/RecordingController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QListView>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace nembor;

namespace {

int argument(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

void runEvents(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

// The rows whose card is in view, and how many of them have their picture decoded.
std::pair<int, int> visibleCards(HomeWindow& window) {
    ProjectGrid* grid = window.grid();
    QListView* view = grid->view();
    int visible = 0;
    int ready = 0;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (!view->visualRect(view->model()->index(row, 0)).intersects(view->viewport()->rect())) continue;
        ++visible;
        const QString thumbnail =
            QDir(grid->items()[std::size_t(row)].url).filePath(QStringLiteral("thumbnail.jpg"));
        if (const auto image = grid->thumbnails().thumbnail(thumbnail); image && !image->isNull()) ++ready;
    }
    return {visible, ready};
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    const QString projects = QDir(root.path()).filePath(QStringLiteral("Projects"));
    qputenv("KAVREL_NEMBOR_PROJECTS", projects.toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(root.path()).filePath(QStringLiteral("config")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);
    QApplication::setFont(font);
    const QStringList args = QCoreApplication::arguments();
    const int packages = argument(args, QStringLiteral("--packages"), 500);
    const int frames = argument(args, QStringLiteral("--frames"), 600);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < packages; ++i) {
        const QDateTime created = QDateTime(QDate(2030, 1, 1), QTime(9, 0), Qt::UTC).addSecs(3600ll * i);
        const QString name = QStringLiteral("Recording %1").arg(i + 1, 3, 10, QLatin1Char('0'));
        const QString package =
            i % 10 == 9 ? test::writeGuidePackage(projects, name, created, 1 + i % 7)
                        : test::writeProjectPackage(projects, name, created, 20.0 + i,
                                                    QStringLiteral("Built-in Display"), i % 4 == 0);
        test::writeThumbnail(package, QColor::fromHsv((i * 37) % 360, 160, 170), QSize(640, 400));
    }
    std::printf("packages written: %d in %lld ms\n", packages, timer.elapsed());

    SettingsStore defaults(QDir(root.path()).filePath(QStringLiteral("settings.ini")));
    Preferences preferences(defaults);
    StorageLocations storage(defaults);
    ProjectLibrary library;
    RecordingController::Services controllerServices;
    controllerServices.preferences = &preferences;
    controllerServices.storage = &storage;
    controllerServices.library = &library;
    controllerServices.watchesSession = false;
    RecordingController controller(defaults, controllerServices);
    HomeWindow::Services services;
    services.recording = &controller;
    services.library = &library;
    services.storage = &storage;
    services.defaults = &defaults;
    services.screenAccess = [] { return ScreenAccess{true, false, {}}; };
    services.loadDisplays = [] { return std::vector<DisplayChoice>{}; };

    timer.restart();
    library.reload(projects);
    while (library.loading() || library.items().empty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::printf("library listed: %zu items in %lld ms\n", library.items().size(), timer.elapsed());

    HomeWindow window(services);
    window.resize(960, 640);
    timer.restart();
    window.show();
    int visible = 0;
    while (true) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const auto [shown, ready] = visibleCards(window);
        if (shown > 0 && shown == ready) {
            visible = shown;
            break;
        }
        if (timer.elapsed() > 20000) break;
    }
    window.grid()->view()->viewport()->repaint();
    const qint64 firstScreen = timer.elapsed();
    std::printf("first screen: %d cards with their pictures painted %lld ms after show (target <= 300 ms)\n",
                visible, firstScreen);

    // Scrolling: a frame every 16 ms, moving 24 points, through the whole library and back.
    QListView* view = window.grid()->view();
    QScrollBar* bar = view->verticalScrollBar();
    std::vector<double> paint;
    int waitingCards = 0;
    int framesWithWaiting = 0;
    int direction = 1;
    QElapsedTimer frameTimer;
    for (int frame = 0; frame < frames; ++frame) {
        if (bar->value() >= bar->maximum()) direction = -1;
        if (bar->value() <= bar->minimum()) direction = 1;
        bar->setValue(bar->value() + direction * 24);
        frameTimer.restart();
        view->viewport()->repaint();
        paint.push_back(double(frameTimer.nsecsElapsed()) / 1e6);
        const auto [shown, ready] = visibleCards(window);
        if (ready < shown) {
            ++framesWithWaiting;
            waitingCards += shown - ready;
        }
        runEvents(16);
    }
    const double mean =
        std::accumulate(paint.begin(), paint.end(), 0.0) / double(std::max<std::size_t>(1, paint.size()));
    std::printf(
        "scroll: %d frames, paint per frame mean %.2f ms, p95 %.2f ms, max %.2f ms (target <= 16 ms)\n",
        frames, mean, percentile(paint, 0.95), percentile(paint, 1.0));
    std::printf("scroll: %d frames showed %d cards still waiting for their picture\n", framesWithWaiting,
                waitingCards);
    return 0;
}
