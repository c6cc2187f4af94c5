#include "composition/AudioMix.h"

#include "composition/SoundBank.h"
#include "composition/VoiceProcessor.h"
#include "model/BackgroundMusic.h"
#include "platform/media/AudioReader.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/TempoFilter.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace nembor {
namespace {

constexpr std::int64_t framesPerTick = AudioMix::sampleRate / MediaTime::timescale; // 80, exact
constexpr std::int64_t chunkFrames = 4096;
constexpr std::int64_t seekDistance = AudioMix::sampleRate * 2; // nearer than this, decoding on is cheaper

std::int64_t toFrames(MediaTime time) {
    return time.value * framesPerTick;
}

// One audio track of a file decoded forward as 48 kHz stereo; going back or far ahead seeks.
class SourceStream {
public:
    SourceStream(QString file, std::optional<int> audioTrack) : path(std::move(file)), track(audioTrack) {}

    // Frames [from, from + count) of the track, silence past its end, appended to `out`.
    std::expected<void, MediaError> read(std::int64_t from, std::int64_t count, std::vector<float>& out) {
        if (!reader) {
            if (auto opened = reopen(); !opened) return opened;
        }
        if (from < position || from - position > seekDistance) {
            // Going back, or far ahead (a player starting mid-way): seek rather than decode there.
            if (auto sought = reader->seek(double(from) / AudioMix::sampleRate); !sought) return sought;
            position = from;
            pending.clear();
            pendingAt = 0;
            ended = false;
        }
        std::int64_t skip = from - position;
        std::int64_t left = count;
        while (left > 0) {
            const std::int64_t buffered = std::int64_t(pending.size()) / AudioMix::channels - pendingAt;
            if (buffered <= 0) {
                if (ended) break;
                auto block = reader->nextBlock();
                if (!block) return std::unexpected(block.error());
                if (!*block) {
                    ended = true;
                    break;
                }
                pending = std::move((*block)->samples);
                pendingAt = 0;
                continue;
            }
            const std::int64_t dropped = std::min(skip, buffered);
            pendingAt += dropped;
            position += dropped;
            skip -= dropped;
            if (skip > 0) continue;
            const std::int64_t taken = std::min(left, buffered - dropped);
            const auto begin = pending.begin() + pendingAt * AudioMix::channels;
            out.insert(out.end(), begin, begin + taken * AudioMix::channels);
            pendingAt += taken;
            position += taken;
            left -= taken;
        }
        out.insert(out.end(), std::size_t(left) * AudioMix::channels, 0.0f);
        position += left + std::max<std::int64_t>(skip, 0);
        return {};
    }

    std::expected<void, MediaError> reopen() {
        AudioReaderSettings settings;
        settings.sampleRate = AudioMix::sampleRate;
        settings.channelCount = AudioMix::channels;
        if (track) settings.tracks = {*track};
        settings.framesPerBlock = int(chunkFrames);
        auto opened = AudioReader::open(path, settings);
        if (!opened) return std::unexpected(opened.error());
        reader = std::move(*opened);
        position = 0;
        pending.clear();
        pendingAt = 0;
        ended = false;
        return {};
    }

private:
    QString path;
    std::optional<int> track;
    std::unique_ptr<AudioReader> reader;
    std::int64_t position = 0; // the frame the next read begins at
    std::vector<float> pending;
    std::int64_t pendingAt = 0; // frames of `pending` already used
    bool ended = false;
};

// One recording track laid out by the composition's segments, at its volume, maybe processed.
class RecordingTrack {
public:
    RecordingTrack(const CompositionTrack& track, float gain, std::optional<VoiceSettings> voice)
        : segments(track.segments), source(track.file, track.sourceTrack), volume(gain) {
        if (voice) {
            processor = std::make_unique<VoiceProcessor>(*voice);
            processor->prepare(AudioMix::channels, AudioMix::sampleRate);
        }
    }

    // Adds the next `count` frames of the track into `mix`.
    std::expected<void, MediaError> mixInto(std::vector<float>& mix, std::int64_t count) {
        block.clear();
        while (std::int64_t(block.size()) / AudioMix::channels < count) {
            const std::int64_t need = count - std::int64_t(block.size()) / AudioMix::channels;
            if (auto made = produce(need); !made) return made;
        }
        // The voice processing runs after the track's volume, as a tap after the mix's effects.
        for (float& sample : block)
            sample *= volume;
        if (processor) process();
        for (std::size_t i = 0; i < block.size(); ++i)
            mix[i] += block[i];
        return {};
    }

    // Moves on by `count` frames without reading anything now; the source is read from the new
    // place on the next mixInto().
    void skip(std::int64_t count) {
        if (count <= 0) return;
        while (count > 0 && index < segments.size()) {
            const std::int64_t length = toFrames(segments[index].outputLength);
            const std::int64_t take = std::min(count, length - emitted);
            emitted += take;
            count -= take;
            if (emitted >= length) {
                ++index;
                emitted = 0;
            }
        }
        tempo.reset(); // a scaled segment starts its filter again where the skip lands
        tempoOut.clear();
        tempoAt = 0;
    }

private:
    // Appends up to `need` frames of the current segment (silence after the last one).
    std::expected<void, MediaError> produce(std::int64_t need) {
        if (index >= segments.size()) {
            block.insert(block.end(), std::size_t(need) * AudioMix::channels, 0.0f);
            return {};
        }
        const CompositionSegment& segment = segments[index];
        const std::int64_t length = toFrames(segment.outputLength);
        const std::int64_t take = std::min(need, length - emitted);
        if (segment.isEmpty()) {
            block.insert(block.end(), std::size_t(take) * AudioMix::channels, 0.0f);
        } else if (!segment.isScaled()) {
            if (auto read = source.read(toFrames(*segment.sourceStart) + emitted, take, block); !read)
                return read;
        } else if (auto stretched = stretch(segment, take); !stretched) {
            return stretched;
        }
        emitted += take;
        if (emitted >= length) {
            ++index;
            emitted = 0;
            tempo.reset();
            tempoOut.clear();
        }
        return {};
    }

    // `take` frames of a scaled segment through the tempo filter.
    std::expected<void, MediaError> stretch(const CompositionSegment& segment, std::int64_t take) {
        if (!tempo) {
            const double rate = double(segment.sourceLength.value) / double(segment.outputLength.value);
            auto made = TempoFilter::create(rate, AudioMix::sampleRate, AudioMix::channels);
            if (!made) return std::unexpected(made.error());
            tempo = std::move(*made);
            sourceNext = toFrames(*segment.sourceStart) + std::llround(double(emitted) * rate);
            sourceEnd = sourceNext + toFrames(segment.sourceLength);
            flushed = false;
            tempoOut.clear();
            tempoAt = 0;
        }
        while (std::int64_t(tempoOut.size()) / AudioMix::channels - tempoAt < take && !flushed) {
            if (sourceNext < sourceEnd) {
                const std::int64_t chunk = std::min(chunkFrames, sourceEnd - sourceNext);
                scratch.clear();
                if (auto read = source.read(sourceNext, chunk, scratch); !read) return read;
                sourceNext += chunk;
                if (auto done = tempo->process(scratch, tempoOut); !done) return done;
            } else {
                if (auto done = tempo->finish(tempoOut); !done) return done;
                flushed = true;
            }
        }
        const std::int64_t available = std::int64_t(tempoOut.size()) / AudioMix::channels - tempoAt;
        const std::int64_t used = std::min(take, available);
        const auto begin = tempoOut.begin() + tempoAt * AudioMix::channels;
        block.insert(block.end(), begin, begin + used * AudioMix::channels);
        block.insert(block.end(), std::size_t(take - used) * AudioMix::channels, 0.0f);
        tempoAt += used;
        if (tempoAt > chunkFrames * 4) { // drop what has been used so the buffer stays small
            tempoOut.erase(tempoOut.begin(), tempoOut.begin() + tempoAt * AudioMix::channels);
            tempoAt = 0;
        }
        return {};
    }

    void process() {
        const int frames = int(block.size() / AudioMix::channels);
        left.resize(std::size_t(frames));
        right.resize(std::size_t(frames));
        for (int i = 0; i < frames; ++i) {
            left[std::size_t(i)] = block[std::size_t(2 * i)];
            right[std::size_t(i)] = block[std::size_t(2 * i + 1)];
        }
        float* planes[] = {left.data(), right.data()};
        processor->process(planes, frames);
        for (int i = 0; i < frames; ++i) {
            block[std::size_t(2 * i)] = left[std::size_t(i)];
            block[std::size_t(2 * i + 1)] = right[std::size_t(i)];
        }
    }

    std::vector<CompositionSegment> segments;
    SourceStream source;
    float volume = 1;
    std::unique_ptr<VoiceProcessor> processor;
    std::size_t index = 0;
    std::int64_t emitted = 0; // frames of the current segment already produced
    std::unique_ptr<TempoFilter> tempo;
    std::vector<float> tempoOut;
    std::int64_t tempoAt = 0;
    std::int64_t sourceNext = 0;
    std::int64_t sourceEnd = 0;
    bool flushed = false;
    std::vector<float> block, scratch, left, right;
};

// A click or key sound placed on the timeline.
struct PlacedSound {
    std::int64_t start = 0;                            // frame
    std::shared_ptr<const std::vector<float>> samples; // mono, cut to the end of the mix
};

} // namespace

struct AudioMix::State {
    std::int64_t total = 0;
    std::int64_t position = 0;
    std::vector<std::unique_ptr<RecordingTrack>> recording;
    std::vector<PlacedSound> sounds; // by start
    std::size_t firstSound = 0;      // sounds before it have ended
    float soundVolume = 1;
    std::unique_ptr<SourceStream> music;
    std::vector<BackgroundMusic::VolumePoint> envelope;
    std::int64_t musicAt = 0;     // frame of the music file the next read begins at
    std::int64_t musicLength = 0; // frames in one pass of the music

    double musicGain(double seconds) const {
        if (envelope.empty()) return 0;
        if (seconds <= envelope.front().time) return envelope.front().volume;
        for (std::size_t i = 1; i < envelope.size(); ++i) {
            const auto& p = envelope[i - 1];
            const auto& q = envelope[i];
            if (seconds < q.time)
                return q.time > p.time
                           ? p.volume + (q.volume - p.volume) * (seconds - p.time) / (q.time - p.time)
                           : q.volume;
        }
        return envelope.back().volume;
    }

    std::expected<void, MediaError> mixMusic(std::vector<float>& mix, std::int64_t count) {
        std::vector<float> piece;
        std::int64_t done = 0;
        while (done < count && music) {
            piece.clear();
            const std::int64_t want = count - done;
            const std::int64_t take = std::min(want, musicLength - musicAt);
            if (take <= 0) { // the music ends: start it over
                musicAt = 0;
                if (auto reopened = music->reopen(); !reopened) return reopened;
                continue;
            }
            if (auto read = music->read(musicAt, take, piece); !read) return read;
            for (std::int64_t i = 0; i < take; ++i) {
                const double gain = musicGain(double(position + done + i) / sampleRate);
                mix[std::size_t(2 * (done + i))] += float(piece[std::size_t(2 * i)] * gain);
                mix[std::size_t(2 * (done + i) + 1)] += float(piece[std::size_t(2 * i + 1)] * gain);
            }
            musicAt += take;
            done += take;
        }
        return {};
    }

    void mixSounds(std::vector<float>& mix, std::int64_t count) {
        const std::int64_t end = position + count;
        while (firstSound < sounds.size() &&
               sounds[firstSound].start + std::int64_t(sounds[firstSound].samples->size()) <= position)
            ++firstSound;
        for (std::size_t i = firstSound; i < sounds.size() && sounds[i].start < end; ++i) {
            const PlacedSound& sound = sounds[i];
            const std::int64_t from = std::max(position, sound.start);
            const std::int64_t to = std::min(end, sound.start + std::int64_t(sound.samples->size()));
            for (std::int64_t f = from; f < to; ++f) {
                const float value = (*sound.samples)[std::size_t(f - sound.start)] * soundVolume;
                mix[std::size_t(2 * (f - position))] += value;
                mix[std::size_t(2 * (f - position) + 1)] += value;
            }
        }
    }
};

AudioMix::AudioMix(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioMix::~AudioMix() = default;

AudioMix::VariantSamples AudioMix::readVariants(const RenderPlan& plan) {
    auto samples = std::make_shared<std::map<std::pair<int, int>, std::optional<std::vector<float>>>>();
    std::set<SoundKind> kinds;
    for (const SoundEvent& event : plan.sounds)
        kinds.insert(event.kind);
    for (const SoundKind kind : kinds)
        for (int variant = 0; variant < SoundBank::variantCount(kind); ++variant)
            samples->emplace(std::pair(int(kind), variant), SoundBank::variantSamples(kind, variant));
    return [samples](SoundKind kind, int variant) -> std::optional<std::vector<float>> {
        const auto found = samples->find(std::pair(int(kind), variant));
        return found == samples->end() ? std::nullopt : found->second;
    };
}

std::expected<std::unique_ptr<AudioMix>, MediaError>
AudioMix::open(const Composition& composition, const RenderPlan& plan, VariantSamples variants) {
    auto state = std::make_unique<State>();
    state->total = toFrames(composition.duration);
    const ProjectStyle& style = plan.style;

    const auto recording = composition.tracksOf(CompositionTrack::Kind::recordingAudio);
    for (std::size_t i = 0; i < recording.size(); ++i) {
        const std::optional<AudioSource> source =
            i < plan.audioSources.size() ? std::optional(plan.audioSources[i]) : std::nullopt;
        const bool isSystem = source == AudioSource::system;
        const float volume = float(isSystem ? style.systemVolume : style.microphoneVolume);
        std::optional<VoiceSettings> voice;
        if (!isSystem && (plan.voice.enhance || plan.voice.reduceNoise)) voice = plan.voice;
        auto track = std::make_unique<RecordingTrack>(*recording[i], volume, voice);
        state->recording.push_back(std::move(track));
    }

    // Click and typing sounds: events before the end, over five lanes, each variant read once.
    std::vector<SoundEvent> events;
    const double totalSeconds = composition.duration.seconds();
    for (const SoundEvent& event : plan.sounds)
        if (event.time < totalSeconds) events.push_back(event);
    if (!variants)
        variants = [](SoundKind kind, int variant) { return SoundBank::variantSamples(kind, variant); };
    std::map<std::pair<int, int>, std::shared_ptr<const std::vector<float>>> cache;
    for (const std::vector<SoundEvent>& lane : SoundBank::lanes(events, lanes)) {
        for (const SoundEvent& event : lane) {
            const auto key = std::pair(int(event.kind), event.variant);
            auto found = cache.find(key);
            if (found == cache.end()) {
                std::optional<std::vector<float>> samples = variants(event.kind, event.variant);
                found = cache
                            .emplace(key,
                                     samples ? std::make_shared<const std::vector<float>>(std::move(*samples))
                                             : nullptr)
                            .first;
            }
            if (!found->second) continue; // that one sound stays silent
            const std::int64_t start = std::llround(event.time * sampleRate);
            const std::int64_t length =
                std::min<std::int64_t>(std::int64_t(found->second->size()), state->total - start);
            if (length <= 0) continue;
            auto samples = found->second;
            if (length < std::int64_t(samples->size()))
                samples =
                    std::make_shared<const std::vector<float>>(samples->begin(), samples->begin() + length);
            state->sounds.push_back({start, std::move(samples)});
        }
    }
    std::ranges::stable_sort(state->sounds, {}, &PlacedSound::start);
    state->soundVolume = float(style.soundVolume);

    // Music from the start of the output, started over as often as needed.
    if (plan.music && plan.musicURL) {
        auto asset = MovieAsset::open(*plan.musicURL);
        const double length = asset && !asset->audioTracks().empty() ? asset->duration() : 0;
        auto music = std::make_unique<SourceStream>(*plan.musicURL, 0);
        if (length > 0 && music->reopen()) {
            state->musicLength = std::max<std::int64_t>(1, std::llround(length * sampleRate));
            state->music = std::move(music);
            state->envelope = BackgroundMusic::envelope(plan.heard, totalSeconds, plan.music->volume);
        }
    }
    return std::unique_ptr<AudioMix>(new AudioMix(std::move(state)));
}

bool AudioMix::hasSound() const {
    return !state_->recording.empty() || !state_->sounds.empty() || state_->music;
}

std::int64_t AudioMix::frameCount() const {
    return state_->total;
}

std::expected<std::vector<float>, MediaError> AudioMix::read(std::int64_t frames) {
    State& s = *state_;
    std::vector<float> mix(std::size_t(std::max<std::int64_t>(frames, 0)) * channels, 0.0f);
    const std::int64_t audible = std::clamp<std::int64_t>(s.total - s.position, 0, frames);
    if (audible > 0) {
        for (auto& track : s.recording)
            if (auto mixed = track->mixInto(mix, audible); !mixed) return std::unexpected(mixed.error());
        if (auto mixed = s.mixMusic(mix, audible); !mixed) return std::unexpected(mixed.error());
        s.mixSounds(mix, audible);
    }
    s.position += std::max<std::int64_t>(frames, 0);
    return mix;
}

void AudioMix::skip(std::int64_t frames) {
    State& s = *state_;
    if (frames <= 0) return;
    for (auto& track : s.recording)
        track->skip(std::min(frames, std::max<std::int64_t>(s.total - s.position, 0)));
    if (s.music && s.musicLength > 0) s.musicAt = (s.musicAt + frames) % s.musicLength;
    s.position += frames;
}

} // namespace nembor
