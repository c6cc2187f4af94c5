#include "composition/SoundBank.h"

#include "composition/CafFile.h"
#include "model/SoundEvent.h"
#include "model/EditMap.h"
#include "model/PointerLog.h"
#include "platform/core/AppEnvironment.h"
#include "platform/core/Files.h"
#include "platform/core/SettingsStore.h"
#include "platform/media/AudioReader.h"
#include "platform/media/MovieAsset.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>

namespace nembor {

namespace {

constexpr std::array clickPitches{1.0, 0.985, 1.015, 0.97, 1.03};
constexpr std::array keyPitches{1.0, 0.98, 1.02, 0.97, 1.03, 0.99, 1.01, 0.96};
constexpr std::array spacePitches{0.88, 0.86, 0.9};
constexpr std::array returnPitches{0.92, 0.9, 0.94};
constexpr std::array deletePitches{0.97, 0.95, 0.99};
constexpr std::array variantGains{1.0, 0.92, 1.05, 0.96, 1.02, 0.9, 1.0, 0.95};

// The application's own folder inside an XDG base folder.
QString applicationFolder(QStandardPaths::StandardLocation base) {
    return QDir(QStandardPaths::writableLocation(base)).filePath(QStringLiteral("KavrelNembor"));
}

QString customSoundKey(SoundBank::Group group) { return QStringLiteral("customSound.") + SoundBank::rawValue(group); }

SoundBank::Error error(SoundBank::Error::Code code, const QString& message) { return {code, message}; }

SoundBank::Error fromCaf(const CafFile::Error& e) {
    using C = CafFile::Error::Code;
    switch (e.code) {
    case C::noSuchFile: return error(SoundBank::Error::Code::noSuchFile, e.message);
    case C::unsupported: return error(SoundBank::Error::Code::readCorruptFile, e.message);
    case C::writeFailed: return error(SoundBank::Error::Code::writeUnknown, e.message);
    case C::unreadable: break;
    }
    return error(SoundBank::Error::Code::readUnknown, e.message);
}

// The first second of the first audio track of any file the media layer can decode (WAV, MP3,
// AAC, ...), at the track's own rate and channel count.
std::expected<CafFile, SoundBank::Error> readFirstSecondThroughMedia(const QString& path) {
    const auto asset = MovieAsset::open(path);
    if (!asset) return std::unexpected(error(SoundBank::Error::Code::readCorruptFile, asset.error().message));
    if (asset->audioTracks().empty())
        return std::unexpected(error(SoundBank::Error::Code::readCorruptFile,
                                     //: A chosen sound file has no audio in it; %1 is its name.
                                     QCoreApplication::translate("SoundBank", "%1 holds no audio.")
                                         .arg(QFileInfo(path).fileName())));
    const AudioTrackInfo& track = asset->audioTracks().front();
    AudioReaderSettings settings;
    // Rates outside what the reader accepts are converted to 48 kHz; more than 8 channels to stereo.
    settings.sampleRate = track.sampleRate >= 1000 && track.sampleRate <= 768000 ? track.sampleRate : 48000;
    settings.channelCount = track.channelCount >= 1 && track.channelCount <= 8 ? track.channelCount : 2;
    settings.tracks = {0};
    auto reader = AudioReader::open(path, settings);
    if (!reader) return std::unexpected(error(SoundBank::Error::Code::readCorruptFile, reader.error().message));

    CafFile sound;
    sound.sampleRate = settings.sampleRate;
    sound.channels = settings.channelCount;
    const std::size_t wanted = std::size_t(settings.sampleRate) * std::size_t(settings.channelCount);
    while (sound.samples.size() < wanted) {
        auto block = (*reader)->nextBlock();
        if (!block) return std::unexpected(error(SoundBank::Error::Code::readUnknown, block.error().message));
        if (!*block) break;
        const std::vector<float>& samples = (*block)->samples;
        const std::size_t take = std::min(samples.size(), wanted - sound.samples.size());
        sound.samples.insert(sound.samples.end(), samples.begin(), samples.begin() + std::ptrdiff_t(take));
    }
    return sound;
}

// The first second of a sound file, decoded. Files that are not linear-PCM caf files go through
// the media layer.
std::expected<CafFile, SoundBank::Error> readFirstSecond(const QString& path) {
    auto header = CafFile::readHeader(path);
    if (!header && header.error().code == CafFile::Error::Code::unsupported) return readFirstSecondThroughMedia(path);
    if (!header) return std::unexpected(fromCaf(header.error()));
    auto sound = CafFile::read(path, std::size_t(header->sampleRate));
    if (!sound) return std::unexpected(fromCaf(sound.error()));
    return std::move(*sound);
}

QString folderOfGroup(SoundBank::Group group) {
    return group == SoundBank::Group::click ? folderName(SoundBank::currentClickSound())
                                            : folderName(SoundBank::currentTypingSound());
}

} // namespace

SoundBank::Group SoundBank::group(Kind kind) { return kind == Kind::click ? Group::click : Group::typing; }

std::span<const double> SoundBank::pitchRatios(Kind kind) {
    switch (kind) {
    case Kind::click: return clickPitches;
    case Kind::key: return keyPitches;
    case Kind::space: return spacePitches;
    case Kind::returnKey: return returnPitches;
    case Kind::deleteKey: return deletePitches;
    }
    return clickPitches;
}

int SoundBank::variantCount(Kind kind) { return int(pitchRatios(kind).size()); }

double SoundBank::loudnessTarget(Kind kind) {
    switch (kind) {
    case Kind::click: return 0.08;
    case Kind::space:
    case Kind::returnKey: return 0.06;
    case Kind::key:
    case Kind::deleteKey: return 0.0504;
    }
    return 0.08;
}

double SoundBank::variantGain(int variant) { return variantGains[std::size_t(((variant % 8) + 8) % 8)]; }

QString SoundBank::rawValue(Group group) { return QString::fromLatin1(jsonText(group)); }
QString SoundBank::rawValue(Kind kind) { return QString::fromLatin1(jsonText(kind)); }

ClickSound SoundBank::currentClickSound() {
    const auto raw = SettingsStore::shared().textValue(QStringLiteral("clickSound"));
    return raw ? clickSoundNamed(*raw).value_or(ClickSound::classic) : ClickSound::classic;
}

TypingSound SoundBank::currentTypingSound() {
    const auto raw = SettingsStore::shared().textValue(QStringLiteral("typingSound"));
    return raw ? typingSoundNamed(*raw).value_or(TypingSound::mechanical) : TypingSound::mechanical;
}

std::vector<SoundEvent> SoundBank::makeEvents(const PointerLog& log, const EditMap& edits, bool clicks, bool typing) {
    const auto kept = [&](double t) {
        return std::any_of(edits.ranges.begin(), edits.ranges.end(),
                           [t](const EditMap::Range& r) { return r.start <= t && t <= r.end; });
    };
    // Key presses are silent where the range they start in plays faster than 2.001 times.
    const auto tooFast = [&](double t) {
        for (const EditMap::Range& r : edits.ranges)
            if (r.start <= t && t < r.end) return r.outputLength > 0 && (r.end - r.start) / r.outputLength > 2.001;
        return false;
    };
    std::vector<std::pair<double, Kind>> sounds;
    if (clicks)
        for (const Click& click : log.clicks)
            if (kept(click.time)) sounds.emplace_back(edits.outputTime(click.time), Kind::click);
    if (typing)
        for (const KeyPress& key : log.keys) {
            if (!kept(key.time) || tooFast(key.time)) continue;
            Kind kind = Kind::key;
            switch (key.kind) {
            case KeyPress::Kind::letter: kind = Kind::key; break;
            case KeyPress::Kind::space: kind = Kind::space; break;
            case KeyPress::Kind::returnKey: kind = Kind::returnKey; break;
            case KeyPress::Kind::deleteKey: kind = Kind::deleteKey; break;
            }
            sounds.emplace_back(edits.outputTime(key.time), kind);
        }
    std::stable_sort(sounds.begin(), sounds.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const QString set = signature();
    std::array<int, 5> counters{};
    std::vector<SoundEvent> events;
    events.reserve(sounds.size());
    for (const auto& [time, kind] : sounds) {
        int& n = counters[std::size_t(kind)];
        events.push_back({time, kind, (7 * n + 1) % variantCount(kind), set});
        ++n;
    }
    return events;
}

std::vector<std::vector<SoundEvent>> SoundBank::lanes(std::span<const SoundEvent> events, int count) {
    const std::size_t laneCount = std::size_t(std::max(count, 1));
    std::vector<std::vector<SoundEvent>> out(laneCount);
    std::vector<double> freeFrom(laneCount, -std::numeric_limits<double>::infinity());
    for (const SoundEvent& event : events) {
        std::optional<std::size_t> best;
        for (std::size_t lane = 0; lane < laneCount; ++lane)
            if (freeFrom[lane] <= event.time && (!best || freeFrom[lane] < freeFrom[*best])) best = lane;
        if (!best) continue;
        out[*best].push_back(event);
        freeFrom[*best] = event.time + 0.25;
    }
    return out;
}

QString SoundBank::signature() {
    QString s = QStringLiteral("v%1-%2-%3").arg(cacheVersion).arg(nembor::rawValue(currentClickSound()),
                                                                  nembor::rawValue(currentTypingSound()));
    for (Group g : {Group::click, Group::typing}) {
        const auto own = customSoundURL(g);
        s += QLatin1Char('-') + (own ? QFileInfo(*own).fileName() : QStringLiteral("built-in"));
    }
    return s;
}

QString SoundBank::cacheFolder() {
    const QString base = applicationFolder(QStandardPaths::GenericCacheLocation);
    const QString folder = QDir(base).filePath(QStringLiteral("Sounds-v%1").arg(cacheVersion));
    if (!QFileInfo(folder).isDir()) {
        // Variants of older rules; only inside the application's own cache folder.
        const QDir baseDir(base);
        for (const QString& name : baseDir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!name.startsWith(QLatin1String("Sounds-v"))) continue;
            const QString path = baseDir.filePath(name);
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
                QDir(path).removeRecursively();
            else
                QFile::remove(path);
        }
        QDir().mkpath(folder);
    }
    return folder;
}

QString SoundBank::customFolder() {
    const QString folder = QDir(applicationFolder(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("Sounds"));
    QDir().mkpath(folder);
    return folder;
}

QStringList SoundBank::sourceFiles(const QString& setFolder) {
    const QString resources = resourcesFolder();
    if (resources.isEmpty() || !isPlainFileName(setFolder)) return {};
    const QDir dir(QDir(resources).filePath(QStringLiteral("Sounds/") + setFolder));
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files))
        if (QFileInfo(name).suffix() == QLatin1String("caf")) names.append(name);
    QCollator collator;
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    QStringList paths;
    for (const QString& name : names) paths.append(dir.filePath(name));
    return paths;
}

std::optional<QString> SoundBank::customSoundURL(Group group) {
    const auto name = SettingsStore::shared().textValue(customSoundKey(group));
    if (!name || !isPlainFileName(*name)) return std::nullopt;
    const QString path = QDir(customFolder()).filePath(*name);
    if (!QFileInfo::exists(path)) return std::nullopt;
    return path;
}

std::optional<QString> SoundBank::customSoundName(Group group) {
    if (!customSoundURL(group)) return std::nullopt;
    return SettingsStore::shared().textValue(customSoundKey(group) + QStringLiteral(".name"));
}

std::expected<QString, SoundBank::Error> SoundBank::variantURL(Kind kind, int variant,
                                                               const std::optional<QString>& setFolder) {
    QStringList sources;
    QString prefix;
    if (setFolder) {
        sources = sourceFiles(*setFolder);
        prefix = *setFolder;
    } else if (const auto own = customSoundURL(group(kind))) {
        sources = {*own};
        prefix = QStringLiteral("custom-") + QFileInfo(*own).completeBaseName();
    } else {
        prefix = folderOfGroup(group(kind));
        sources = sourceFiles(prefix);
    }
    const QString name = QStringLiteral("%1-%2-%3.caf").arg(prefix, rawValue(kind)).arg(variant);
    if (!isPlainFileName(name))
        return std::unexpected(error(Error::Code::noSuchFile, QStringLiteral("No sound set is named %1.").arg(prefix)));
    const QString target = QDir(cacheFolder()).filePath(name);
    if (QFileInfo::exists(target)) return target;
    auto samples = makeVariant(sources, kind, variant);
    if (!samples) return std::unexpected(samples.error());
    if (auto written = writeVariant(*samples, target); !written) return std::unexpected(written.error());
    return target;
}

std::optional<std::vector<float>> SoundBank::variantSamples(Kind kind, int variant) {
    const auto url = variantURL(kind, variant);
    if (!url) return std::nullopt;
    const auto header = CafFile::readHeader(*url);
    if (!header || header->sampleRate != variantRate || header->channels != 1) return std::nullopt;
    auto file = CafFile::read(*url, std::size_t(maxVariantSamples));
    if (!file) return std::nullopt;
    return std::move(file->samples);
}

std::expected<std::vector<float>, SoundBank::Error> SoundBank::makeVariant(const QStringList& sources, Kind kind,
                                                                           int variant) {
    if (sources.isEmpty())
        return std::unexpected(error(Error::Code::noSuchFile,
                                     //: A built-in sound set has no sound files.
                                     QCoreApplication::translate("SoundBank", "The sounds of this set are missing.")));
    const QString& source = sources[qsizetype(std::size_t(std::max(variant, 0)) % std::size_t(sources.size()))];
    auto sound = readFirstSecond(source);
    if (!sound) return std::unexpected(sound.error());
    return makeVariant(sound->samples, sound->channels, sound->sampleRate, kind, variant);
}

std::vector<float> SoundBank::makeVariant(std::span<const float> interleaved, int channels, double sampleRate,
                                          Kind kind, int variant) {
    if (channels <= 0 || !(sampleRate > 0)) return {};
    const std::size_t available = interleaved.size() / std::size_t(channels);
    const std::size_t n = std::min(available, std::size_t(sampleRate));
    if (n == 0) return {};

    std::vector<float> mono(n);
    for (std::size_t i = 0; i < n; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) sum += interleaved[i * std::size_t(channels) + std::size_t(c)];
        mono[i] = sum / float(channels);
    }
    float peak = 0;
    for (float s : mono) peak = std::max(peak, std::abs(s));
    if (!(peak > 0)) return {};

    std::size_t onset = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(mono[i]) > 0.02f * peak) {
            onset = i;
            break;
        }
    const auto lead = std::size_t(std::floor(sampleRate * 0.001));
    const std::size_t start = onset > lead ? onset - lead : 0;

    const auto pitches = pitchRatios(kind);
    const double pitch = pitches[std::size_t(std::max(variant, 0)) % pitches.size()];
    const double step = sampleRate / variantRate * pitch;
    std::vector<float> out;
    out.reserve(std::size_t(maxVariantSamples));
    for (double p = double(start); p < double(n - 1) && out.size() < std::size_t(maxVariantSamples); p += step) {
        const auto i = std::size_t(p);
        const double f = p - double(i);
        out.push_back(float(mono[i] + (mono[i + 1] - mono[i]) * f));
    }
    if (out.empty()) return {};

    double gain = loudnessTarget(kind) * variantGain(variant) / std::max(loudness(out), 0.000001);
    float outPeak = 0;
    for (float s : out) outPeak = std::max(outPeak, std::abs(s));
    if (gain * outPeak > 0.9) gain = 0.9 / outPeak;
    const std::size_t count = out.size();
    const std::size_t fade = std::min<std::size_t>(480, count);
    for (std::size_t j = 0; j < count; ++j) {
        double g = gain;
        const std::size_t left = count - 1 - j;
        if (left < fade) g *= double(left) / double(fade);
        out[j] = float(out[j] * g);
    }
    return out;
}

double SoundBank::loudness(std::span<const float> x) {
    constexpr double alpha = 0.9744879647413086;
    constexpr std::size_t window = 480;
    std::vector<double> squares(x.size());
    double y = 0, previous = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        y = alpha * (y + double(x[i]) - previous);
        previous = x[i];
        squares[i] = y * y;
    }
    if (x.size() < window) {
        if (x.empty()) return 0;
        double sum = 0;
        for (double s : squares) sum += s;
        return std::sqrt(sum / double(x.size()));
    }
    double sum = 0;
    for (std::size_t i = 0; i < window; ++i) sum += squares[i];
    double best = sum;
    for (std::size_t i = window; i < squares.size(); ++i) {
        sum += squares[i] - squares[i - window];
        best = std::max(best, sum);
    }
    return std::sqrt(std::max(best, 0.0) / double(window));
}

std::expected<void, SoundBank::Error> SoundBank::writeVariant(std::span<const float> samples, const QString& target) {
    //: A short sound could not be saved in the cache.
    const QString failed = QCoreApplication::translate("SoundBank", "The sound could not be prepared.");
    if (samples.empty()) return std::unexpected(error(Error::Code::writeUnknown, failed));
    const QString folder = QFileInfo(target).absolutePath();
    const QString temporary =
        QDir(folder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".caf"));
    if (auto written = CafFile::write(temporary, samples, variantRate); !written) {
        QFile::remove(temporary);
        return std::unexpected(fromCaf(written.error()));
    }
    // rename() replaces any file at the target in one step.
    std::error_code ec;
    std::filesystem::rename(temporary.toStdString(), target.toStdString(), ec);
    if (ec) {
        QFile::remove(temporary);
        return std::unexpected(error(Error::Code::writeUnknown, failed));
    }
    return {};
}

void SoundBank::removeVariants(const QString& ownSoundFile) {
    const QString prefix = QStringLiteral("custom-") + QFileInfo(ownSoundFile).completeBaseName() + QLatin1Char('-');
    const QDir cache(cacheFolder());
    for (const QString& name : cache.entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(prefix)) QFile::remove(cache.filePath(name));
}

std::expected<void, SoundBank::Error> SoundBank::importCustomSound(const QString& file, Group g) {
    auto variant = makeVariant(QStringList{file}, g == Group::click ? Kind::click : Kind::key, 0);
    if (!variant) return std::unexpected(variant.error());
    if (variant->empty())
        return std::unexpected(error(Error::Code::readCorruptFile,
                                     //: A chosen sound file holds no usable sound.
                                     QCoreApplication::translate("SoundBank", "The file holds no sound.")));
    const QString suffix = QFileInfo(file).suffix();
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('.') +
                         (suffix.isEmpty() ? QStringLiteral("audio") : suffix);
    const QString copy = QDir(customFolder()).filePath(name);
    if (!QFile::copy(file, copy))
        return std::unexpected(error(Error::Code::writeUnknown,
                                     //: A chosen sound file could not be copied; %1 is its name.
                                     QCoreApplication::translate("SoundBank", "%1 could not be copied.")
                                         .arg(QFileInfo(file).fileName())));
    if (const auto previous = customSoundURL(g)) {
        QFile::remove(*previous);
        removeVariants(*previous);
    }
    SettingsStore& defaults = SettingsStore::shared();
    defaults.setText(customSoundKey(g), name);
    defaults.setText(customSoundKey(g) + QStringLiteral(".name"), QFileInfo(file).fileName());
    return {};
}

void SoundBank::removeCustomSound(Group g) {
    if (const auto own = customSoundURL(g)) {
        QFile::remove(*own);
        removeVariants(*own);
    }
    SettingsStore& defaults = SettingsStore::shared();
    defaults.remove(customSoundKey(g));
    defaults.remove(customSoundKey(g) + QStringLiteral(".name"));
}

} // namespace nembor
