#pragma once

// What a screen recording of a benchmark cost, printed the same way by every recording benchmark
// (the scripts beside them read these lines).

#include <QString>

#include <functional>

#include <sys/types.h>

namespace nembor {

class NemborRecorder;
struct ScreenDisplay;

// CPU seconds (user and system) this process has used so far.
double processCpuSeconds();

// Prints the display, the CPU seconds per recorded second, the frames written and the frames
// dropped with their causes; `label` (when not empty) comes first on the first line.
void printRecordingFigures(const QString& label, const ScreenDisplay& display, int fps, double seconds,
                           double wallSeconds, double cpuSeconds, NemborRecorder& recorder);

// Records `display` to `path` for `seconds` (spent in `wait`), then ends the child process that
// animates the screen and prints the figures. Gives the program's exit code; errors go to stderr
// after `program`'s name.
int recordAndPrint(const char* program, const QString& label, const ScreenDisplay& display, int fps,
                   double seconds, const QString& path, pid_t child, const std::function<void(double)>& wait);

} // namespace nembor
