// Fuzzes every reader of a stored or received file with mutations of real seed files.
//
//     reader-fuzz [--seconds N] [--batch N] [--only NAME[,NAME...]] [--seeds DIR] [--out DIR]
//                 [--seed N]
//     reader-fuzz --only NAME --replay FILE    (reads one saved input once and times it)
//
// For each reader, for N seconds (default 600), batches of mutated inputs run in a child process
// (fork) so that a crash or a hang is caught with the input that caused it: the child copies each
// input into memory shared with the parent before reading it, the parent watches the time each
// input takes and kills the child after two seconds of processor time (or twenty by the clock;
// four times as long under the sanitizer) on one input. Crashing and hanging inputs are saved
// under --out (default ./reader-fuzz-findings) as <reader>-crash-<n>.json or
// <reader>-hang-<n>.json. The child's memory is bounded at 2 GiB, so a runaway allocation shows as
// an allocation failure (which the readers must turn into an error) rather than a stalled machine:
// by its address space in a plain build; under the address sanitizer, which reserves terabytes of
// address space for its shadow memory, by the sanitizer's own limits on one allocation and on the
// resident memory (an input that goes past the resident limit counts as a crash). At the end one
// line per reader: inputs tried, crashes, hangs, peak memory.
//
// Seeds are made here with the application's own writers from realistic records (the sample
// project's pointer track, the built-in looks, ...); --seeds DIR adds files from a package or a
// settings folder, each used for the reader whose file name it has (project.json, style.json,
// pointer.json, windows.json, audio-levels.json, guide.json, looks.json, manifest.json,
// nembor.json for the settings sync file).
//
// Exit status: 0 when nothing crashed or hung, 1 otherwise.

#include "model/AudioAnalysis.h"
#include "model/BlurRegion.h"
#include "model/CaptionCue.h"
#include "model/Guide.h"
#include "model/GuideSummary.h"
#include "model/Look.h"
#include "model/PointerLog.h"
#include "model/Preferences.h"
#include "model/Project.h"
#include "model/ProjectStyle.h"
#include "model/SampleProject.h"
#include "model/WindowLog.h"
#include "platform/core/Json.h"
#include "services/UpdateManifest.h"
#include "settings/NemborSettingsSync.h"
#include "settings/SettingsSync.h"
#include "settings/SettingsSyncFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace nembor;

namespace {

constexpr qsizetype maxInputBytes = qsizetype(8) << 20;
// An input that holds a reader for 2 s of processor time is a hang (8 s under the sanitizer). Processor time,
// not the clock: on a shared machine the clock also counts the time other programs had the processor. An
// input that keeps a reader waiting (a read that never returns) is caught by the clock after 20 s. Under the
// address sanitizer every read runs several times slower (a large input that a plain build reads in 0.4-1.8 s
// took 2.2-4.5 s), so both limits are four times as long there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int slowdown = 4;
#else
constexpr int slowdown = 1;
#endif
constexpr auto hangLimit = std::chrono::seconds(2) * slowdown;
constexpr auto waitLimit = std::chrono::seconds(20) * slowdown;
constexpr rlim_t childAddressSpace = rlim_t(2) << 30;

#if defined(__SANITIZE_ADDRESS__)
// The same 2 GiB bound where an address-space limit cannot work: an allocation above it fails
// (malloc returns null), the allocator stops handing out memory once the process holds it, and the
// sanitizer ends a process that holds half as much again (its own quarantine included).
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:max_allocation_size_mb=2048:soft_rss_limit_mb=2048:"
           "hard_rss_limit_mb=3072";
}
extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
constexpr bool limitAddressSpace = false;
#else
constexpr bool limitAddressSpace = true;
#endif

// What the parent and the child share: the input being read and when its reading began.
struct Shared {
    std::atomic<std::int64_t> startedNs{0};    // by the clock; 0: between inputs
    std::atomic<std::int64_t> startedCpuNs{0}; // the child's processor time then
    std::atomic<std::uint64_t> tried{0};
    std::atomic<qsizetype> length{0};
    char input[maxInputBytes];
};

std::int64_t cpuNs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Reader {
    const char* name;
    const char* fileName; // the name a seed file for it has
    std::function<void(const QByteArray&)> read;
    std::vector<QByteArray> seeds;
};

// Keeps the optimiser from dropping a result.
std::atomic<std::uint64_t> readable{0};
template <class T> void consume(const T& result) {
    if (result.has_value()) readable.fetch_add(1, std::memory_order_relaxed);
}

// User defaults and a sync engine configured as the application's, over a temporary folder.
struct SyncComputer {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("settings.conf"))};
    SettingsSync engine{store};

    SyncComputer() {
        NemborSettingsSync::configure(engine, store, [] {});
    }
};

SyncComputer& syncComputer() {
    static SyncComputer computer;
    return computer;
}

std::vector<Reader> makeReaders() {
    std::vector<Reader> readers;
    readers.push_back(
        {"project", "project.json", [](const QByteArray& b) { consume(decodeJsonBytes<Project>(b)); }, {}});
    readers.push_back(
        {"style", "style.json", [](const QByteArray& b) { consume(decodeJsonBytes<ProjectStyle>(b)); }, {}});
    readers.push_back(
        {"pointer-log", "pointer.json", [](const QByteArray& b) { consume(PointerLog::decode(b, 60)); }, {}});
    readers.push_back(
        {"window-log", "windows.json", [](const QByteArray& b) { consume(WindowLog::decode(b, 60)); }, {}});
    readers.push_back({"audio-levels",
                       "audio-levels.json",
                       [](const QByteArray& b) { consume(decodeJsonBytes<AudioAnalysis>(b)); },
                       {}});
    readers.push_back({"looks",
                       "looks.json",
                       [](const QByteArray& b) {
                           const auto json = parseJson(b);
                           if (json && json->isArray())
                               consume(std::optional(JsonObjectReader::lossyListOf<Look>(json->toArray())));
                       },
                       {}});
    readers.push_back({"hidden-areas",
                       "hidden-areas.json",
                       [](const QByteArray& b) {
                           const auto json = parseJson(b);
                           if (json && json->isArray())
                               consume(
                                   std::optional(JsonObjectReader::lossyListOf<BlurRegion>(json->toArray())));
                       },
                       {}});
    readers.push_back({"captions",
                       "captions.json",
                       [](const QByteArray& b) {
                           const auto json = parseJson(b);
                           if (json && json->isArray())
                               consume(
                                   std::optional(JsonObjectReader::lossyListOf<CaptionCue>(json->toArray())));
                       },
                       {}});
    readers.push_back({"guide",
                       "guide.json",
                       [](const QByteArray& b) {
                           consume(decodeGuide(b));
                           consume(GuideHeader::decode(b));
                       },
                       {}});
    readers.push_back({"new-project-style",
                       "new-project-style.json",
                       [](const QByteArray& b) { consume(NewProjectStyle::decode(b)); },
                       {}});
    // The shared settings file is read and then applied to user defaults of its own (an INI file in
    // a temporary folder), so every synced setting's acceptance rule meets the mutated values.
    readers.push_back({"settings-sync",
                       "nembor.json",
                       [](const QByteArray& b) {
                           const auto contents =
                               SettingsSyncFile::read(b, QLatin1String(NemborSettingsSync::appID));
                           if (!contents) return;
                           syncComputer().engine.apply(contents->root);
                           readable.fetch_add(1, std::memory_order_relaxed);
                       },
                       {}});
    readers.push_back({"update-manifest",
                       "manifest.json",
                       [](const QByteArray& b) { consume(UpdateManifest::decode(b)); },
                       {}});
    return readers;
}

// The seeds: real records written by the application's own writers.
void addBuiltInSeeds(std::vector<Reader>& readers) {
    const auto seedsOf = [&](const char* name) -> std::vector<QByteArray>& {
        for (Reader& r : readers)
            if (std::strcmp(r.name, name) == 0) return r.seeds;
        std::abort();
    };

    Project project;
    project.id = QUuid::createUuid();
    project.name = QStringLiteral("Sample recording");
    project.created = QDateTime::fromSecsSinceEpoch(1740821400, Qt::UTC);
    project.sourceName = QStringLiteral("Display 1");
    project.duration = 9;
    project.pixelWidth = 2880;
    project.pixelHeight = 1800;
    project.scale = 2;
    project.audioSources = std::vector{AudioSource::microphone, AudioSource::system};
    project.cameraLead = 0.25;
    project.framesPerSecond = 60;
    seedsOf("project").push_back(encodePackageJson(project));

    const auto [samples, clicks] = SampleProject::pointerTrack();
    PointerLog log;
    log.samples = samples;
    log.clicks = clicks;
    log.shapes = {{QStringLiteral("cursor-0.png"), 16, 16, 1, 1}};
    log.shapeChanges = {{0, 0}, {3, -1}};
    log.keys = {{1, KeyPress::Kind::letter}, {1.2, KeyPress::Kind::space}};
    log.shortcuts = {{2, QStringLiteral("⌃C")}};
    log.scrolls = {4, 4.5};
    seedsOf("pointer-log").push_back(log.encoded());

    WindowLog windows;
    windows.snapshots = {{0, {{1, {0.1, 0.1, 0.5, 0.5}}, {2, {0.3, 0.2, 0.4, 0.6}}}},
                         {2.5, {{2, {0, 0, 1, 1}}}}};
    seedsOf("window-log").push_back(windows.encoded());

    AudioAnalysis analysis;
    analysis.mixed.levels = {-60, -30, -12, -6, -20};
    analysis.microphone = analysis.mixed;
    seedsOf("audio-levels").push_back(encodePackageJson(analysis));

    QJsonArray looks;
    for (const Look& look : Look::builtIn()) {
        looks.append(encodeJson(look));
        if (auto style = encodeStyleJson(look.style, JsonForm::package)) {
            seedsOf("style").push_back(*style);
            seedsOf("new-project-style").push_back(*encodeStyleJson(look.style, JsonForm::compact));
        }
    }
    seedsOf("looks").push_back(compactJsonBytes(looks));

    ProjectStyle full = Look::builtIn().front().style;
    full.blurs.resize(2);
    full.texts.resize(2);
    full.captions.resize(3);
    full.chapters.resize(2);
    full.callouts.resize(1);
    full.edits.splits = {2, 5};
    full.edits.removed = {2};
    if (auto style = encodeStyleJson(full, JsonForm::package)) {
        seedsOf("style").push_back(*style);
        const QJsonObject object = parseJson(*style)->toObject();
        seedsOf("hidden-areas").push_back(compactJsonBytes(object.value(QLatin1String("blurs"))));
        seedsOf("captions").push_back(compactJsonBytes(object.value(QLatin1String("captions"))));
    }

    Guide guide;
    guide.id = QUuid::createUuid();
    guide.title = QStringLiteral("How to share a project");
    guide.created = project.created;
    guide.steps.resize(3);
    for (std::size_t i = 0; i < guide.steps.size(); ++i) {
        guide.steps[i].id = QUuid::createUuid();
        guide.steps[i].title = QStringLiteral("Step %1").arg(i + 1);
        guide.steps[i].image = QStringLiteral("%1.png").arg(guide.steps[i].id.toString(QUuid::WithoutBraces));
        guide.steps[i].pixelWidth = 1440;
        guide.steps[i].pixelHeight = 900;
    }
    if (auto bytes = encodeGuide(guide)) seedsOf("guide").push_back(*bytes);

    // The settings sync file as this computer would write it, with saved looks and a new-project
    // style that differ from the defaults.
    {
        SyncComputer& computer = syncComputer();
        computer.store.setBytes(QStringLiteral("looks"), compactJsonBytes(looks));
        NewProjectStyle::save(computer.store, full);
        QJsonObject sharedValues;
        QJsonObject systemValues;
        for (const auto& setting : computer.engine.settings()) {
            const auto value = setting.read ? setting.read() : std::nullopt;
            if (!value) continue;
            (setting.scope == SyncedSetting::Scope::shared ? sharedValues : systemValues)
                .insert(setting.key, *value);
        }
        const QJsonObject root =
            SettingsSyncFile::write({}, QLatin1String(NemborSettingsSync::appID), sharedValues, systemValues,
                                    QDateTime::fromSecsSinceEpoch(1740821400, Qt::UTC), QStringLiteral("1.0"),
                                    QUuid::createUuid().toString(QUuid::WithoutBraces));
        seedsOf("settings-sync").push_back(SettingsSyncFile::encode(root));
    }

    seedsOf("update-manifest")
        .push_back(
            R"({"version":"2.5","build":121,"download":"https://example.com/nembor-2.5.tar.xz",)"
            R"("file":"https://example.com/f","notes":"https://example.com/notes","minimumOS":"12","critical":false})");
}

void addSeedFolder(std::vector<Reader>& readers, const QString& folder) {
    for (Reader& r : readers) {
        QFile file(QDir(folder).filePath(QString::fromLatin1(r.fileName)));
        if (QFileInfo(file.fileName()).isFile() && file.open(QIODevice::ReadOnly))
            r.seeds.push_back(file.read(maxInputBytes));
    }
}

// Mutations that find reader faults: bytes changed, ranges cut, copied and repeated (lists that
// grow to millions of elements), numbers made absurd, inputs cut short or spliced together.
class Mutator {
public:
    explicit Mutator(std::uint64_t seed) : random_(seed) {}

    QByteArray mutate(const std::vector<QByteArray>& seeds) {
        QByteArray bytes = seeds[pick(seeds.size())];
        const int rounds = 1 + int(pick(4));
        for (int i = 0; i < rounds && bytes.size() < maxInputBytes; ++i)
            mutateOnce(bytes, seeds);
        if (bytes.size() > maxInputBytes) bytes.truncate(maxInputBytes);
        return bytes;
    }

private:
    std::size_t pick(std::size_t n) { return n ? std::size_t(random_() % n) : 0; }
    qsizetype at(const QByteArray& b) { return qsizetype(pick(std::size_t(b.size()) + 1)); }

    void mutateOnce(QByteArray& b, const std::vector<QByteArray>& seeds) {
        static const char* const absurd[] = {"1e308",
                                             "-1e308",
                                             "0",
                                             "-1",
                                             "1e9",
                                             "-0",
                                             "NaN",
                                             "1e-320",
                                             "2147483648",
                                             "9.3e18",
                                             "-5",
                                             "\"\"",
                                             "null",
                                             "[]",
                                             "{}",
                                             "true",
                                             "\"../../etc/passwd\""};
        switch (pick(9)) {
        case 0: // flip bytes
            for (int n = 0; n < 1 + int(pick(8)) && !b.isEmpty(); ++n)
                b[qsizetype(pick(std::size_t(b.size())))] = char(random_());
            break;
        case 1: { // cut a range
            const qsizetype from = at(b);
            b.remove(from, qsizetype(pick(64)));
            break;
        }
        case 2: { // cut the end
            b.truncate(at(b));
            break;
        }
        case 3: { // a number made absurd
            const qsizetype from = at(b);
            qsizetype i = from;
            while (i < b.size() && !(std::isdigit(uchar(b[i])) || b[i] == '-'))
                ++i;
            qsizetype end = i;
            while (end < b.size() &&
                   (std::isdigit(uchar(b[end])) || QByteArrayView(".eE+-").contains(b[end])))
                ++end;
            if (i < b.size()) b.replace(i, end - i, absurd[pick(std::size(absurd))]);
            break;
        }
        case 4: { // a value replaced by another kind
            const qsizetype colon = b.indexOf(':', at(b));
            if (colon < 0) break;
            qsizetype end = colon + 1;
            while (end < b.size() && b[end] != ',' && b[end] != '}' && b[end] != ']')
                ++end;
            b.replace(colon + 1, end - colon - 1, absurd[pick(std::size(absurd))]);
            break;
        }
        case 5: { // a list element repeated many times
            const qsizetype open = b.indexOf('[', at(b));
            if (open < 0) break;
            qsizetype end = open + 1;
            int depth = 0;
            while (end < b.size() && !(depth == 0 && (b[end] == ',' || b[end] == ']'))) {
                if (b[end] == '[' || b[end] == '{') ++depth;
                if (b[end] == ']' || b[end] == '}') --depth;
                ++end;
            }
            const QByteArray element = b.mid(open + 1, end - open - 1);
            if (element.trimmed().isEmpty()) break;
            const qsizetype copies =
                std::min<qsizetype>(qsizetype(1) << pick(21), maxInputBytes / (element.size() + 1) - 1);
            if (copies <= 0) break;
            QByteArray repeated;
            repeated.reserve((element.size() + 1) * copies);
            for (qsizetype i = 0; i < copies; ++i)
                repeated.append(element).append(',');
            b.insert(open + 1, repeated);
            break;
        }
        case 6: { // a range copied elsewhere
            const qsizetype from = at(b);
            const QByteArray chunk = b.mid(from, qsizetype(pick(256)));
            b.insert(at(b), chunk);
            break;
        }
        case 7: { // spliced with another seed
            const QByteArray& other = seeds[pick(seeds.size())];
            b = b.left(at(b)) + other.mid(qsizetype(pick(std::size_t(other.size()) + 1)));
            break;
        }
        case 8: { // deep nesting
            const qsizetype depth = qsizetype(1) << pick(16);
            const qsizetype where = at(b);
            b.insert(where, QByteArray(depth, '['));
            break;
        }
        }
    }

    std::mt19937_64 random_;
};

struct Tally {
    std::uint64_t tried = 0;
    int crashes = 0;
    int hangs = 0;
    long peakKiB = 0;
};

void saveFinding(const QString& out, const Reader& reader, const char* kind, int number,
                 const Shared& shared) {
    QDir().mkpath(out);
    QFile file(QDir(out).filePath(
        QStringLiteral("%1-%2-%3.json").arg(QLatin1String(reader.name), QLatin1String(kind)).arg(number)));
    if (file.open(QIODevice::WriteOnly)) file.write(shared.input, shared.length.load());
}

// Runs one batch in a child, which stops early at the deadline; a crash or a hang is counted and
// its input saved.
void runBatch(const Reader& reader, std::uint64_t seed, int batch,
              std::chrono::steady_clock::time_point deadline, Shared& shared, Tally& tally,
              const QString& out) {
    shared.startedNs = 0;
    shared.tried = 0;
    shared.length = 0;
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (child == 0) {
        if (limitAddressSpace) {
            const rlimit limit{childAddressSpace, childAddressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        Mutator mutator(seed);
        for (int i = 0; i < batch && std::chrono::steady_clock::now() < deadline; ++i) {
            const QByteArray input = mutator.mutate(reader.seeds);
            std::memcpy(shared.input, input.constData(), std::size_t(input.size()));
            shared.length = input.size();
            shared.startedCpuNs = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
            shared.startedNs = nowNs();
            reader.read(input);
            shared.startedNs = 0;
            shared.tried.fetch_add(1);
        }
        _exit(0);
    }

    int status = 0;
    rusage usage{};
    std::optional<clockid_t> childClock;
    if (clockid_t clock{}; clock_getcpuclockid(child, &clock) == 0) childClock = clock;
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        const std::int64_t started = shared.startedNs.load();
        const std::int64_t startedCpu = shared.startedCpuNs.load();
        const bool busy = started && childClock &&
                          cpuNs(*childClock) - startedCpu > std::chrono::nanoseconds(hangLimit).count();
        const bool waiting = started && nowNs() - started > std::chrono::nanoseconds(waitLimit).count();
        if (busy || waiting) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
            ++tally.hangs;
            saveFinding(out, reader, "hang", tally.hangs, shared);
            std::fprintf(stderr, "%s: an input held the reader over %s (saved)\n", reader.name,
                         busy ? "2 s of processor time" : "20 s");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    tally.tried += shared.tried.load();
    tally.peakKiB = std::max(tally.peakKiB, usage.ru_maxrss);
    const bool crashed = (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL) ||
                         (WIFEXITED(status) && WEXITSTATUS(status) != 0);
    if (crashed) {
        ++tally.crashes;
        saveFinding(out, reader, "crash", tally.crashes, shared);
        std::fprintf(stderr, "%s: the reader crashed (%s %d; input saved)\n", reader.name,
                     WIFSIGNALED(status) ? "signal" : "exit",
                     WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    }
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 600;
    int batch = 500;
    std::uint64_t seed = 1;
    QString only;
    QString seedFolder;
    QString out = QStringLiteral("reader-fuzz-findings");
    QString replay; // a saved input, read once by the --only reader and timed
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (key == "--seconds")
            seconds = value.toDouble();
        else if (key == "--batch")
            batch = std::max(1, value.toInt());
        else if (key == "--only")
            only = value;
        else if (key == "--seeds")
            seedFolder = value;
        else if (key == "--out")
            out = value;
        else if (key == "--seed")
            seed = value.toULongLong();
        else if (key == "--replay")
            replay = value;
        else {
            std::fprintf(stderr, "unknown option %s\n", key.c_str());
            return 2;
        }
    }
    QCoreApplication app(argc, argv);

    std::vector<Reader> readers = makeReaders();
    addBuiltInSeeds(readers);
    if (!seedFolder.isEmpty()) addSeedFolder(readers, seedFolder);

    if (!replay.isEmpty()) {
        QFile file(replay);
        if (!file.open(QIODevice::ReadOnly)) return 2;
        const QByteArray input = file.readAll();
        for (const Reader& reader : readers) {
            if (!only.split(u',').contains(QLatin1String(reader.name))) continue;
            const auto start = std::chrono::steady_clock::now();
            reader.read(input);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            std::printf("%s: %lld bytes read in %.3f s, peak %.1f MiB\n", reader.name,
                        static_cast<long long>(input.size()), took.count(), usage.ru_maxrss / 1024.0);
        }
        return 0;
    }

    void* memory = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        std::perror("mmap");
        return 2;
    }
    Shared& shared = *new (memory) Shared;

    bool clean = true;
    std::printf("%-18s %12s %8s %6s %12s\n", "reader", "inputs", "crashes", "hangs", "peak MiB");
    for (const Reader& reader : readers) {
        if (!only.isEmpty() && !only.split(u',').contains(QLatin1String(reader.name))) continue;
        if (reader.seeds.empty()) {
            std::printf("%-18s no seeds\n", reader.name);
            continue;
        }
        Tally tally;
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(seconds));
        int batchNumber = 0;
        while (std::chrono::steady_clock::now() < end)
            runBatch(reader, seed * 1'000'003 + std::uint64_t(batchNumber++), batch, end, shared, tally, out);
        std::printf("%-18s %12llu %8d %6d %12.1f\n", reader.name,
                    static_cast<unsigned long long>(tally.tried), tally.crashes, tally.hangs,
                    tally.peakKiB / 1024.0);
        std::fflush(stdout);
        clean = clean && tally.crashes == 0 && tally.hangs == 0;
    }
    return clean ? 0 : 1;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own operator new ends the process when an allocation fails, even where malloc
// may return null; the readers turn a failed allocation into an error, as they do in a plain
// build, only when new throws. So new takes its memory from malloc (which the sanitizer still
// checks) and throws when it gets none.
void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
#endif
