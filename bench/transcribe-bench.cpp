// Recognises the speech of a movie on one core and prints the words with their times and the
// real-time factor (seconds of audio per second of processor time; above 1 is faster than real
// time).
//
//   transcribe-bench MOVIE [LOCALE] [microphone|system,...]
//
// LOCALE defaults to "en-US"; the optional list names the movie's audio tracks in order, as a
// project's audio sources do (without it every audio track is mixed).

#include "platform/media/MovieAsset.h"
#include "speech/Transcriber.h"

#include <QCoreApplication>
#include <QStringList>

#include <sched.h>
#include <time.h>

#include <chrono>
#include <cstdio>

using namespace nembor;

namespace {

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Keeps this thread, and the threads it starts, on the processor it runs on now.
void pinToOneCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(sched_getcpu(), &set);
    sched_setaffinity(0, sizeof(set), &set);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: transcribe-bench MOVIE [LOCALE] [microphone|system,...]\n");
        return 2;
    }
    const QString movie = args[1];
    auto asset = MovieAsset::open(movie);
    if (!asset) {
        std::fprintf(stderr, "%s\n", qPrintable(asset.error().message));
        return 1;
    }
    Transcriber::Request request;
    request.locale = args.size() > 2 ? args[2] : QStringLiteral("en-US");
    request.project.duration = asset->duration();
    if (args.size() > 3) {
        std::vector<AudioSource> sources;
        for (const QString& name : args[3].split(QLatin1Char(',')))
            sources.push_back(name == QLatin1String("microphone") ? AudioSource::microphone
                                                                  : AudioSource::system);
        request.project.audioSources = sources;
    }

    pinToOneCore();
    std::atomic<bool> cancelled{false};
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = processSeconds();
    const auto result = Transcriber::runOnMovie(movie, request, {}, cancelled);
    const double cpu = processSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (!result) {
        std::fprintf(stderr, "%s\n", qPrintable(result.error().message()));
        return 1;
    }
    for (const CaptionWord& word : *result)
        std::printf("%8.2f %8.2f  %s\n", word.start, word.end, qPrintable(word.text));
    const double duration = request.project.duration;
    std::printf("\n%zu words in %.2f s of audio (%s, one core)\n", result->size(), duration,
                qPrintable(request.locale));
    std::printf("processor time %.2f s, wall time %.2f s (model loading included)\n", cpu, wall);
    std::printf("real-time factor %.2f x on processor time, %.2f x on wall time\n",
                cpu > 0 ? duration / cpu : 0.0, wall > 0 ? duration / wall : 0.0);
    return 0;
}
