#include "composition/SoundVariant.h"

#include "composition/CafFile.h"
#include "platform/media/AudioReader.h"
#include "platform/media/MovieAsset.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>

namespace nembor {

namespace {

constexpr std::array clickPitches{1.0, 0.985, 1.015, 0.97, 1.03};
constexpr std::array keyPitches{1.0, 0.98, 1.02, 0.97, 1.03, 0.99, 1.01, 0.96};
constexpr std::array spacePitches{0.88, 0.86, 0.9};
constexpr std::array returnPitches{0.92, 0.9, 0.94};
constexpr std::array deletePitches{0.97, 0.95, 0.99};
constexpr std::array variantGains{1.0, 0.92, 1.05, 0.96, 1.02, 0.9, 1.0, 0.95};

SoundError error(SoundError::Code code, const QString& message) {
    return {code, message};
}

// The first second of the first audio track of any file the media layer can decode (WAV, MP3,
// AAC, ...), at the track's own rate and channel count.
std::expected<CafFile, SoundError> readFirstSecondThroughMedia(const QString& path) {
    const auto asset = MovieAsset::open(path);
    if (!asset) return std::unexpected(error(SoundError::Code::readCorruptFile, asset.error().message));
    if (asset->audioTracks().empty())
        return std::unexpected(error(
            SoundError::Code::readCorruptFile,
            //: A chosen sound file has no audio in it; %1 is its name.
            QCoreApplication::translate("SoundBank", "%1 holds no audio.").arg(QFileInfo(path).fileName())));
    const AudioTrackInfo& track = asset->audioTracks().front();
    AudioReaderSettings settings;
    // Rates outside what the reader accepts are converted to 48 kHz; more than 8 channels to stereo.
    settings.sampleRate = track.sampleRate >= 1000 && track.sampleRate <= 768000 ? track.sampleRate : 48000;
    settings.channelCount = track.channelCount >= 1 && track.channelCount <= 8 ? track.channelCount : 2;
    settings.tracks = {0};
    auto reader = AudioReader::open(path, settings);
    if (!reader) return std::unexpected(error(SoundError::Code::readCorruptFile, reader.error().message));

    CafFile sound;
    sound.sampleRate = settings.sampleRate;
    sound.channels = settings.channelCount;
    const std::size_t wanted = std::size_t(settings.sampleRate) * std::size_t(settings.channelCount);
    while (sound.samples.size() < wanted) {
        auto block = (*reader)->nextBlock();
        if (!block) return std::unexpected(error(SoundError::Code::readUnknown, block.error().message));
        if (!*block) break;
        const std::vector<float>& samples = (*block)->samples;
        const std::size_t take = std::min(samples.size(), wanted - sound.samples.size());
        sound.samples.insert(sound.samples.end(), samples.begin(), samples.begin() + std::ptrdiff_t(take));
    }
    return sound;
}

// The first second of a sound file, decoded. Files that are not linear-PCM caf files go through
// the media layer.
std::expected<CafFile, SoundError> readFirstSecond(const QString& path) {
    auto header = CafFile::readHeader(path);
    if (!header && header.error().code == CafFile::Error::Code::unsupported)
        return readFirstSecondThroughMedia(path);
    if (!header) return std::unexpected(soundErrorOf(header.error()));
    auto sound = CafFile::read(path, std::size_t(header->sampleRate));
    if (!sound) return std::unexpected(soundErrorOf(sound.error()));
    return std::move(*sound);
}

} // namespace

std::span<const double> SoundVariant::pitchRatios(SoundKind kind) {
    switch (kind) {
    case SoundKind::click:
        return clickPitches;
    case SoundKind::key:
        return keyPitches;
    case SoundKind::space:
        return spacePitches;
    case SoundKind::returnKey:
        return returnPitches;
    case SoundKind::deleteKey:
        return deletePitches;
    }
    return clickPitches;
}

int SoundVariant::count(SoundKind kind) {
    return int(pitchRatios(kind).size());
}

double SoundVariant::loudnessTarget(SoundKind kind) {
    switch (kind) {
    case SoundKind::click:
        return 0.08;
    case SoundKind::space:
    case SoundKind::returnKey:
        return 0.06;
    case SoundKind::key:
    case SoundKind::deleteKey:
        return 0.0504;
    }
    return 0.08;
}

double SoundVariant::gain(int variant) {
    return variantGains[std::size_t(((variant % 8) + 8) % 8)];
}

std::expected<std::vector<float>, SoundError> SoundVariant::make(const QStringList& sources, SoundKind kind,
                                                                 int variant) {
    if (sources.isEmpty())
        return std::unexpected(
            error(SoundError::Code::noSuchFile,
                  //: A built-in sound set has no sound files.
                  QCoreApplication::translate("SoundBank", "The sounds of this set are missing.")));
    const QString& source =
        sources[qsizetype(std::size_t(std::max(variant, 0)) % std::size_t(sources.size()))];
    auto sound = readFirstSecond(source);
    if (!sound) return std::unexpected(sound.error());
    return make(sound->samples, sound->channels, sound->sampleRate, kind, variant);
}

std::vector<float> SoundVariant::make(std::span<const float> interleaved, int channels, double sampleRate,
                                      SoundKind kind, int variant) {
    if (channels <= 0 || !(sampleRate > 0)) return {};
    const std::size_t available = interleaved.size() / std::size_t(channels);
    const std::size_t n = std::min(available, std::size_t(sampleRate));
    if (n == 0) return {};

    std::vector<float> mono(n);
    for (std::size_t i = 0; i < n; ++i) {
        float sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += interleaved[i * std::size_t(channels) + std::size_t(c)];
        mono[i] = sum / float(channels);
    }
    float peak = 0;
    for (float s : mono)
        peak = std::max(peak, std::abs(s));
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
    const double step = sampleRate / rate * pitch;
    std::vector<float> out;
    out.reserve(std::size_t(maxSamples));
    for (double p = double(start); p < double(n - 1) && out.size() < std::size_t(maxSamples); p += step) {
        const auto i = std::size_t(p);
        const double f = p - double(i);
        out.push_back(float(mono[i] + (mono[i + 1] - mono[i]) * f));
    }
    if (out.empty()) return {};

    double level = loudnessTarget(kind) * gain(variant) / std::max(loudness(out), 0.000001);
    float outPeak = 0;
    for (float s : out)
        outPeak = std::max(outPeak, std::abs(s));
    if (level * outPeak > 0.9) level = 0.9 / outPeak;
    const std::size_t count = out.size();
    const std::size_t fade = std::min<std::size_t>(480, count);
    for (std::size_t j = 0; j < count; ++j) {
        double g = level;
        const std::size_t left = count - 1 - j;
        if (left < fade) g *= double(left) / double(fade);
        out[j] = float(out[j] * g);
    }
    return out;
}

double SoundVariant::loudness(std::span<const float> x) {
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
        for (double s : squares)
            sum += s;
        return std::sqrt(sum / double(x.size()));
    }
    double sum = 0;
    for (std::size_t i = 0; i < window; ++i)
        sum += squares[i];
    double best = sum;
    for (std::size_t i = window; i < squares.size(); ++i) {
        sum += squares[i] - squares[i - window];
        best = std::max(best, sum);
    }
    return std::sqrt(std::max(best, 0.0) / double(window));
}

} // namespace nembor
