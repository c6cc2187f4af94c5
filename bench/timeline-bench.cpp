// The project window's editing gestures on the sample project, under X (xvfb-run):
// - a zoom bar's end dragged on the strip: time from a pointer move to the lane painted anew;
// - a hidden-area bar dragged on the strip: time from a pointer move to the new preview picture;
// - a hidden area following what is in it, tracked from the sheet over the whole recording: the
//   time it takes against the recording's length, and the longest the window's event loop went
//   without turning meanwhile.
// Run it under `taskset -c 0-3` for the figure on four cores.
//
// Usage: timeline-bench [PACKAGE]   (without one, the full-size sample is built in a temporary folder)

#include "editor-ui/AreaCanvas.h"
#include "editor-ui/BlurEditor.h"
#include "editor-ui/EditorView.h"
#include "editor-ui/EditorWindowController.h"
#include "editor-ui/PreviewView.h"
#include "editor-ui/ZoomStrip.h"
#include "support/SampleWindow.h"
#include "window-kit/TimeScale.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

using namespace nembor;
using bench::percentile;
using bench::waitUntil;

namespace {

void mouse(QWidget& widget, QEvent::Type type, QPointF at) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// The longest gap between turns of the event loop while it runs, in milliseconds.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double now = double(clock_.nsecsElapsed()) / 1e6;
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
        clock_.start();
        timer_.start();
    }
    double longest() const { return longest_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double last_ = 0;
    double longest_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bench::BenchRoot root;
    const QString package = bench::benchPackage(argc, argv, root.folder());
    if (package.isEmpty()) return 1;
    EditorWindow* window = bench::openBenchWindow(package);
    if (!window) return 1;
    EditorModel& model = *window->session().model();
    PreviewView& preview = window->editorView()->preview();
    ZoomStrip& strip = window->editorView()->strip();
    const TimeScale& scale = strip.timeScale();
    const double duration = model.file().project.duration;
    waitUntil([&] { return !model.isBuildingComposition(); }, 30000);

    // A zoom's end dragged across a third of the strip, one point at a time.
    model.editZooms([&](std::vector<ZoomEdit>& zooms) {
        zooms = {ZoomEdit{QUuid::createUuid(), duration * 0.1, duration * 0.3, std::nullopt, std::nullopt}};
    });
    QApplication::processEvents();
    const double laneY = strip.layout().zooms + 10;
    const double endX = scale.x(duration * 0.3) - 2;
    std::vector<double> lane;
    mouse(strip, QEvent::MouseButtonPress, {endX, laneY});
    for (int i = 1; i <= 300; ++i) {
        QElapsedTimer timer;
        timer.start();
        mouse(strip, QEvent::MouseMove, {endX + i, laneY});
        strip.repaint();
        lane.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    mouse(strip, QEvent::MouseButtonRelease, {endX + 300, laneY});
    std::printf("zoom drag, pointer move to lane painted: p50 %.2f ms, p95 %.2f ms\n", percentile(lane, 0.5),
                percentile(lane, 0.95));

    // A hidden area's bar dragged: each move changes the area and the preview shows it.
    BlurRegion area;
    area.id = QUuid::createUuid();
    area.x = 0.3;
    area.y = 0.3;
    area.width = 0.2;
    area.height = 0.2;
    area.start = duration * 0.2;
    area.end = duration * 0.6;
    model.saveBlur(area);
    model.seek(duration * 0.4);
    waitUntil([&] { return !model.isBuildingComposition(); }, 30000);
    QApplication::processEvents();
    const double barY = *strip.layout().hiddenAreas + 5;
    const double barX = scale.x(duration * 0.4);
    const double step = std::max(4.0, 0.1 / scale.secondsPerPoint());
    std::vector<double> toPicture;
    mouse(strip, QEvent::MouseButtonPress, {barX, barY});
    for (int i = 1; i <= 20; ++i) {
        const std::uint64_t before = preview.framesShown();
        QElapsedTimer timer;
        timer.start();
        mouse(strip, QEvent::MouseMove, {barX + (i % 2 ? step : -step) * ((i + 1) / 2), barY});
        if (waitUntil([&] { return preview.framesShown() > before; }, 5000))
            toPicture.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    mouse(strip, QEvent::MouseButtonRelease, {barX, barY});
    std::printf("hidden-area bar drag, pointer move to picture: p50 %.1f ms, p95 %.1f ms (%zu of 20 shown)\n",
                percentile(toPicture, 0.5), percentile(toPicture, 0.95), toPicture.size());

    // Tracking from the sheet: the area follows what is in it over the whole recording.
    area.start = 0;
    area.end = duration;
    model.seek(duration * 0.5);
    waitUntil([&] { return std::abs(model.currentTime() - duration * 0.5) < 0.05; }, 5000);
    auto* sheet = new BlurEditor(model, area, false, {}, window);
    sheet->show();
    sheet->setChoice(FollowChoice::area);
    std::optional<StallMeter> stalls;
    stalls.emplace();
    QElapsedTimer tracking;
    tracking.start();
    sheet->done();
    double whileTracking = 0;
    waitUntil(
        [&] {
            if (sheet->progress()) whileTracking = stalls->longest();
            return !sheet->progress();
        },
        600000);
    const double seconds = double(tracking.nsecsElapsed()) / 1e9;
    const bool stored = !sheet->failure() && model.style().blurs.front().follow.has_value();
    std::printf("tracking %.1f s of recording from the sheet: %.2f s, %.1f × real time, %s; longest "
                "event-loop stall %.1f ms while tracking, %.1f ms with the store (%u hardware threads)\n",
                duration, seconds, duration / std::max(seconds, 1e-9), stored ? "stored" : "failed",
                whileTracking, stalls->longest(), std::thread::hardware_concurrency());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
