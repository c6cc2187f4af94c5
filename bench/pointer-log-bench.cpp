// Reads a large "pointer.json" the way the editor does and prints how long it took and how much
// memory the read needed beside the file's own size.
//
//     pointer-log-bench [SAMPLES]     (default 10,000,000 pointer samples, about 1.2 GB)
//
// The log is written first (samples at 1 kHz, so a recording of SAMPLES / 1000 seconds may hold it)
// and dropped; the peak resident memory is then reset, the file read and decoded with that duration,
// and the peak read again.
//
//     pointer-log-bench --pauses N     (assembles N samples of a recording paused N times)
//     pointer-log-bench --journal MB   (reads a session journal holding one line of MB megabytes)
//     pointer-log-bench --recovery RECORDS PAUSES
//
// The first times PointerLog::assemble; the second reads the journal as recovery does and prints
// the time and the peak memory above the start; the third times where recovery ends a recording
// whose journal holds RECORDS pointer samples and PAUSES pauses, beside the same records with no
// pause, and prints the ratio.

#include "model/PointerLog.h"
#include "platform/core/Files.h"
#include "recording/SessionJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// A memory figure of this process from /proc/self/status in bytes ("VmHWM:" the peak resident
// size, "VmRSS:" the present one), or -1.
long long statusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + key.size()) * 1024;
    return -1;
}

// Resets VmHWM to the present resident size.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int assemblePauses(long count) {
    std::vector<nembor::PauseTimeline::Pause> pauses;
    std::vector<nembor::PointerSample> samples;
    for (long i = 0; i < count; ++i) {
        pauses.push_back({double(i) + 0.5, double(i) + 1.0});
        samples.push_back({double(i) + 0.25, 0.5, 0.5});
    }
    const auto start = std::chrono::steady_clock::now();
    const auto log = nembor::PointerLog::assemble(samples, {}, {}, {}, {}, {}, {}, pauses, 0, double(count));
    std::printf("assemble: %ld samples, %ld pauses: %.3f s (%zu samples kept)\n", count, count,
                secondsSince(start), log.samples.size());
    return 0;
}

int readJournal(long megabytes) {
    QTemporaryDir folder;
    {
        auto journal = nembor::SessionJournal::create(folder.path());
        if (!journal) return 1;
        nembor::Project project;
        project.name = QStringLiteral("Bench");
        (*journal)->writeProject(project);
        (*journal)->writeScreenStart(0);
    }
    {
        std::ofstream out(QDir(folder.path()).filePath(nembor::sessionJournalFileName).toStdString(),
                          std::ios::app | std::ios::binary);
        const std::string block(1 << 20, ' ');
        out << "{\"records\":{\"samples\":[";
        for (long i = 0; i < megabytes; ++i)
            out << block;
        out << "]}}\n{\"records\":{\"samples\":[{\"time\":1,\"x\":0.5,\"y\":0.5}]}}\n";
    }
    malloc_trim(0);
    resetPeak();
    const long long before = statusBytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    const auto contents = nembor::SessionJournal::read(folder.path());
    const double seconds = secondsSince(start);
    const double peakMegabytes = double(statusBytes("VmHWM:") - before) / 1e6;
    if (!contents) return 1;
    std::printf("journal with a line of %ld MB: %.2f s, peak memory above the start %.1f MB, %zu samples\n",
                megabytes, seconds, peakMegabytes, contents->records.samples.size());
    return 0;
}

// Seconds that recordedUntil takes over the contents, the least of a few runs.
double recordedUntilSeconds(const nembor::SessionJournal::Contents& contents, double& until) {
    double least = 1e300;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        until = contents.recordedUntil(0);
        least = std::min(least, secondsSince(start));
    }
    return least;
}

int recovery(long records, long pauses) {
    // Records every 10 ms from the screen's start, a pause of 20 ms in every stretch of
    // records / pauses of them.
    nembor::SessionJournal::Contents contents;
    contents.screenStart = 1000;
    for (long i = 0; i < records; ++i)
        contents.records.samples.push_back({1000 + 0.01 * double(i), 0.5, 0.5});
    const double every = 0.01 * double(records) / double(std::max(1L, pauses));
    std::vector<nembor::PauseTimeline::Pause> paused;
    for (long i = 0; i < pauses; ++i)
        paused.push_back({1000 + every * double(i) + 0.005, 1000 + every * double(i) + 0.025});
    double without = 0;
    const double plain = recordedUntilSeconds(contents, without);
    contents.pauses = std::move(paused);
    double with = 0;
    const double seconds = recordedUntilSeconds(contents, with);
    std::printf("recovery's end of %ld records: %.4f s with %ld pauses (until %.2f s), %.4f s with none "
                "(until %.2f s): %.1fx\n",
                records, seconds, pauses, with, plain, without, seconds / plain);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "--pauses") return assemblePauses(std::atol(argv[2]));
    if (argc > 2 && std::string(argv[1]) == "--journal") return readJournal(std::atol(argv[2]));
    if (argc > 3 && std::string(argv[1]) == "--recovery")
        return recovery(std::atol(argv[2]), std::atol(argv[3]));
    const long samples = argc > 1 ? std::atol(argv[1]) : 10'000'000;
    if (samples <= 0) {
        std::fprintf(stderr, "usage: pointer-log-bench [SAMPLES]\n");
        return 2;
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pointer.json"));
    const double duration = double(samples) / nembor::PointerLog::highestSampleRate;
    {
        nembor::PointerLog log;
        log.samples.reserve(std::size_t(samples));
        for (long i = 0; i < samples; ++i)
            log.samples.push_back({double(i) / 1000.0, 0.25 + 0.5 * double(i % 997) / 997.0,
                                   0.75 - 0.5 * double(i % 991) / 991.0});
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(log.encoded()) < 0) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
    }
    const double fileMegabytes = double(QFile(path).size()) / 1e6;

    // Writing leaves gigabytes of freed small blocks resident in the heap, which the read would
    // reuse unseen: they go back to the system before the peak is reset.
    malloc_trim(0);
    resetPeak();
    const long long before = statusBytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    auto bytes = nembor::readWholeFile(path, qint64(4) << 30);
    if (!bytes) {
        std::fprintf(stderr, "%s\n", qPrintable(bytes.error().message));
        return 1;
    }
    auto log = nembor::PointerLog::decode(*bytes, duration);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peakMegabytes = double(statusBytes("VmHWM:") - before) / 1e6;
    if (!log) {
        std::fprintf(stderr, "decode failed: %s\n", qPrintable(log.error().message()));
        return 1;
    }
    std::printf("file: %.1f MB, %zu samples, a recording of %.0f s\n", fileMegabytes, log->samples.size(),
                duration);
    std::printf("read and decode: %.2f s, peak memory above the start %.1f MB (%.1fx the file)\n", seconds,
                peakMegabytes, peakMegabytes / fileMegabytes);
    return 0;
}
