#include "support/RecordingFigures.h"

#include "platform/capture/ScreenContent.h"
#include "recording/NemborRecorder.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>

namespace nembor {

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec) +
           (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) * 1e-6;
}

void printRecordingFigures(const QString& label, const ScreenDisplay& display, int fps, double seconds,
                           double wallSeconds, double cpuSeconds, NemborRecorder& recorder) {
    RecordingWriter& writer = recorder.writer();
    const ScreenStreamStatistics stream = recorder.streamStatistics();
    const std::int64_t dropped = stream.framesSkipped + writer.framesDropped();
    std::printf("%s%sdisplay %dx%d at %d fps for %.1f s (wall %.2f s)\n", qPrintable(label),
                label.isEmpty() ? "" : ": ", display.frame.width(), display.frame.height(), fps, seconds,
                wallSeconds);
    std::printf("cpu seconds per recorded second: %.3f\n", cpuSeconds / seconds);
    std::printf("frames written: %lld (of %lld ticks)\n", static_cast<long long>(writer.framesWritten()),
                static_cast<long long>(std::llround(seconds * fps)));
    std::printf(
        "frames dropped: %lld (ticks missed %lld, capture buffers all held %lld, encoder busy %lld)\n",
        static_cast<long long>(dropped), static_cast<long long>(stream.ticksMissed),
        static_cast<long long>(stream.buffersExhausted), static_cast<long long>(writer.framesDropped()));
    std::printf("capture ticks: %lld = %lld pictures + %lld unchanged + %lld changed but not taken\n",
                static_cast<long long>(stream.ticks()), static_cast<long long>(stream.framesDelivered),
                static_cast<long long>(stream.ticksUnchanged), static_cast<long long>(stream.framesSkipped));
}

int recordAndPrint(const char* program, const QString& label, const ScreenDisplay& display, int fps,
                   double seconds, const QString& path, pid_t child,
                   const std::function<void(double)>& wait) {
    const auto endChild = [child] {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    };
    const double cpuBefore = processCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    auto recorder = NemborRecorder::make(display, false, false, fps, path, false);
    if (!recorder) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(recorder.error().message));
        endChild();
        return 1;
    }
    wait(seconds);
    auto start = (*recorder)->stop();
    const double cpu = processCpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    endChild();
    if (!start) {
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(start.error().message));
        return 1;
    }
    printRecordingFigures(label, display, fps, seconds, wall, cpu, **recorder);
    return 0;
}

} // namespace nembor
