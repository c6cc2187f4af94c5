#include "support/RecordingFigures.h"

#include "platform/capture/ScreenContent.h"
#include "recording/NemborRecorder.h"

#include <cmath>
#include <cstdio>

#include <sys/resource.h>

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
}

} // namespace nembor
