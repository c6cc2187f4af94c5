// The zoom-area picture for a new moment: a 2880 × 1800 H.264 recording at 60 fps with a key frame
// every 2 s (otherwise written as the recorder writes), as the selected-zoom section loads it
// (ZoomFrameLoader: the exact frame, at most 640 pixels, decoded on a worker from the key frame before it).
// Figures: the time from asking for a new moment to the picture arriving on the GUI thread, for single
// moments and for the last of a burst of moments 16 ms apart (an edge of the zoom dragged on the timeline);
// and the longest the GUI thread went without serving its 2 ms heartbeat meanwhile.
//   zoom-picker-bench [moments]   (default 60)

#include "inspector/ZoomAreaPicker.h"
#include "platform/media/MovieWriter.h"
#include "support/BusyPicture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int width = 2880;
constexpr int height = 1800;
constexpr int frameRate = 60;
constexpr double seconds = 12;

// A screen-like recording: a busy still background with a window and a pointer moving over it.
bool writeRecording(const QString& path) {
    nembor::MovieWriterSettings settings;
    settings.container = nembor::MovieContainer::quickTime;
    settings.video.width = width;
    settings.video.height = height;
    settings.video.frameRate = frameRate;
    settings.video.maxKeyFrameInterval = 2 * frameRate;
    // As the recorder writes them: no reordered frames, the real-time encoder.
    settings.video.allowFrameReordering = false;
    settings.video.speed = nembor::VideoEncoding::Speed::realtime;
    auto writer = nembor::MovieWriter::create(path, settings);
    if (!writer) return false;
    const QImage background =
        nembor::busyPicture(width, height).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int frames = int(seconds * frameRate);
    for (int i = 0; i < frames; ++i) {
        QImage frame = background;
        QPainter painter(&frame);
        const double t = double(i) / frameRate;
        painter.fillRect(QRectF(300 + 80 * t, 200 + 40 * t, 1200, 800), QColor(245, 245, 247));
        painter.setPen(Qt::black);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
        painter.drawText(QPointF(360 + 80 * t, 300 + 40 * t), QStringLiteral("Frame %1").arg(i));
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(1400 + 600 * std::sin(t), 900 + 400 * std::cos(t * 1.3)), 18, 18);
        painter.end();
        if (!(*writer)->appendPicture(frame, nembor::MediaTime::ofFrame(i, frameRate))) return false;
    }
    return bool((*writer)->finish());
}

// Processor time the whole process has used so far, ms (the decoder runs on several threads).
double processorMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1e3 +
           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e3;
}

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::ranges::sort(values);
    return values[std::min(values.size() - 1, std::size_t(p * double(values.size() - 1) + 0.5))];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int moments = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    QTemporaryDir folder;
    const QString recording = folder.filePath(QStringLiteral("recording.mov"));
    std::printf("writing a %d x %d recording, %g s at %d fps, a key frame every 2 s...\n", width, height,
                seconds, frameRate);
    std::fflush(stdout);
    if (!writeRecording(recording)) {
        std::fprintf(stderr, "the recording could not be written\n");
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    double lastBeat = 0;
    double longestGap = 0;
    QTimer heartbeat;
    heartbeat.setInterval(2);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        longestGap = std::max(longestGap, now - lastBeat);
        lastBeat = now;
    });
    double longestHandler = 0;
    bool arrived = false;
    bool failed = false;
    QImage shown(268, 168, QImage::Format_ARGB32_Premultiplied);
    const auto connectLoader = [&](nembor::ZoomFrameLoader& loader) {
        QObject::connect(
            &loader, &nembor::ZoomFrameLoader::loaded, [&](double, const std::optional<QImage>& image) {
                const double start = clock.nsecsElapsed() / 1e6;
                if (image) { // what the picker does with it: draw it stretched over its rectangle
                    QPainter painter(&shown);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    painter.drawImage(QRectF(shown.rect()), *image);
                } else {
                    failed = true;
                }
                arrived = true;
                longestHandler = std::max(longestHandler, clock.nsecsElapsed() / 1e6 - start);
            });
    };
    const auto waitForPicture = [&] {
        while (!arrived)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };

    std::mt19937 random(7);
    std::uniform_real_distribution<double> anywhere(0.1, seconds - 0.2);
    // The first picture opens the decoder; a loader made later for the same recording (the section
    // made again for another selection) takes it over.
    const auto firstPicture = [&](nembor::ZoomFrameLoader& first, double at) {
        bool came = false;
        const auto heard = QObject::connect(&first, &nembor::ZoomFrameLoader::loaded, [&] { came = true; });
        const double askedAt = clock.nsecsElapsed() / 1e6;
        first.request(at);
        while (!came)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(heard);
        return clock.nsecsElapsed() / 1e6 - askedAt;
    };
    double opening = 0;
    {
        nembor::ZoomFrameLoader first(recording, 640);
        opening = firstPicture(first, 1.0);
    }
    nembor::ZoomFrameLoader loader(recording, 640);
    const double reopening = firstPicture(loader, 5.0);
    connectLoader(loader);

    heartbeat.start();
    lastBeat = clock.nsecsElapsed() / 1e6;
    longestGap = 0;
    std::vector<double> single;
    std::vector<double> work;
    for (int i = 0; i < moments; ++i) {
        arrived = false;
        const double asked = clock.nsecsElapsed() / 1e6;
        const double used = processorMs();
        loader.request(anywhere(random));
        waitForPicture();
        single.push_back(clock.nsecsElapsed() / 1e6 - asked);
        work.push_back(processorMs() - used);
    }
    std::vector<double> bursts;
    for (int i = 0; i < std::max(1, moments / 6); ++i) {
        double t = anywhere(random);
        double lastAsked = 0;
        arrived = false;
        for (int step = 0; step < 10; ++step) {
            arrived = false;
            lastAsked = clock.nsecsElapsed() / 1e6;
            loader.request(std::min(t += 0.05, seconds - 0.1));
            QElapsedTimer spacing;
            spacing.start();
            while (spacing.elapsed() < 16)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        waitForPicture();
        bursts.push_back(clock.nsecsElapsed() / 1e6 - lastAsked);
    }
    heartbeat.stop();

    std::printf("first picture (decoder opened): %.1f ms; a later loader's first picture: %.1f ms\n", opening,
                reopening);
    std::printf("new moment, single (%zu): p50 %.1f ms, p95 %.1f ms, max %.1f ms (limit p95 100 ms)\n",
                single.size(), percentile(single, 0.5), percentile(single, 0.95), percentile(single, 1));
    std::printf(
        "processor time per new moment, all threads: p50 %.1f ms, p95 %.1f ms (an idle machine with %d "
        "threads shows it in about this divided by their number)\n",
        percentile(work, 0.5), percentile(work, 0.95), QThread::idealThreadCount());
    std::printf("last moment of a burst 16 ms apart (%zu): p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                bursts.size(), percentile(bursts, 0.5), percentile(bursts, 0.95), percentile(bursts, 1));
    std::printf("GUI thread: longest heartbeat gap %.1f ms, longest picture handler %.2f ms (limit 16 ms)\n",
                longestGap, longestHandler);
    if (failed) std::printf("some pictures could not be made\n");
    return failed ? 1 : 0;
}
