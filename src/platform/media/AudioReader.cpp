#include "platform/media/AudioReader.h"

#include "platform/media/FFmpegSupport.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

struct ChannelLayout {
    AVChannelLayout layout{};
    ChannelLayout() = default;
    ChannelLayout(const ChannelLayout&) = delete;
    ChannelLayout& operator=(const ChannelLayout&) = delete;
    ~ChannelLayout() { av_channel_layout_uninit(&layout); }
};

} // namespace

struct AudioReader::State {
    struct Track {
        AVStream* stream = nullptr;
        ffmpeg::CodecContext decoder;
        ffmpeg::ResampleContext resampler;
        int resamplerRate = 0;
        int resamplerFormat = -1;
        int resamplerChannels = 0;
        bool started = false;         // the first frame has been seen
        std::int64_t leadSilence = 0; // silent frames still to come before the decoded ones
        std::vector<float> samples;   // decoded and converted, interleaved
        std::size_t readFrame = 0;    // frames of `samples` already handed out
        bool finished = false;
        std::optional<std::int64_t> seekTarget; // after a seek: the output frame the track must start at
        std::int64_t dropFrames = 0;            // converted frames still to drop to reach it

        std::int64_t available(int channels) const {
            return leadSilence + std::int64_t(samples.size() / std::size_t(channels)) -
                   std::int64_t(readFrame);
        }
    };

    QString path;
    AudioReaderSettings settings;
    ffmpeg::InputContext input;
    ffmpeg::Packet packet = ffmpeg::makePacket();
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    std::vector<Track> tracks;
    ChannelLayout outputLayout;
    std::int64_t nextFrame = 0;
    bool endOfFile = false;

    MediaError error(const QString& reason) const {
        //: Decoding a movie's sound failed; %1 is the file name, %2 the reason.
        return MediaError{QCoreApplication::translate(
                              "nembor::Media", "The sound of the movie “%1” could not be decoded (%2).")
                              .arg(ffmpeg::displayName(path), reason)};
    }

    std::expected<void, MediaError> append(Track& track, const AVFrame* decoded) {
        if (track.seekTarget) {
            // The first picture after a seek: drop what lies before the target, or keep silence
            // for a track that starts after it.
            const std::int64_t stamp = decoded->best_effort_timestamp;
            if (stamp == AV_NOPTS_VALUE) return {};
            const std::int64_t at =
                std::llround(double(stamp) * av_q2d(track.stream->time_base) * settings.sampleRate);
            track.started = true;
            if (at >= *track.seekTarget)
                track.leadSilence =
                    std::min<std::int64_t>(at - *track.seekTarget, std::int64_t(86400) * settings.sampleRate);
            else
                track.dropFrames = *track.seekTarget - at;
            track.seekTarget.reset();
        }
        if (!track.started) {
            track.started = true;
            const std::int64_t stamp = decoded->best_effort_timestamp;
            if (stamp != AV_NOPTS_VALUE && stamp > 0) {
                // At most a day of leading silence; it is counted, never allocated.
                const double lead = std::min(double(stamp) * av_q2d(track.stream->time_base), 86400.0);
                track.leadSilence = std::int64_t(std::llround(lead * settings.sampleRate));
            }
            const std::int64_t silenceDropped = std::min(track.leadSilence, track.dropFrames);
            track.leadSilence -= silenceDropped;
            track.dropFrames -= silenceDropped;
        }
        const int channelCount = decoded->ch_layout.nb_channels;
        if (!track.resampler || track.resamplerRate != decoded->sample_rate ||
            track.resamplerFormat != decoded->format || track.resamplerChannels != channelCount) {
            ChannelLayout inputLayout;
            if (decoded->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
                av_channel_layout_default(&inputLayout.layout, channelCount);
            else
                av_channel_layout_copy(&inputLayout.layout, &decoded->ch_layout);
            SwrContext* raw = nullptr;
            int made = swr_alloc_set_opts2(&raw, &outputLayout.layout, AV_SAMPLE_FMT_FLT, settings.sampleRate,
                                           &inputLayout.layout, AVSampleFormat(decoded->format),
                                           decoded->sample_rate, 0, nullptr);
            track.resampler.reset(raw);
            if (made >= 0 && settings.channelCount == 1 && channelCount > 1) {
                // Mono is the average of the channels, so that a signal on every channel keeps its level.
                std::vector<double> average(std::size_t(channelCount), 1.0 / channelCount);
                made = swr_set_matrix(track.resampler.get(), average.data(), channelCount);
            }
            if (made >= 0) made = swr_init(track.resampler.get());
            if (made < 0) return std::unexpected(error(ffmpeg::errorText(made)));
            track.resamplerRate = decoded->sample_rate;
            track.resamplerFormat = decoded->format;
            track.resamplerChannels = channelCount;
        }
        return convert(track, const_cast<const uint8_t**>(decoded->extended_data), decoded->nb_samples);
    }

    // Runs the resampler on `count` input frames (none to flush it) and keeps what comes out.
    std::expected<void, MediaError> convert(Track& track, const uint8_t** source, int count) {
        if (!track.resampler) return {};
        const int room = swr_get_out_samples(track.resampler.get(), count);
        if (room <= 0) return {};
        const std::size_t start = track.samples.size();
        track.samples.resize(start + std::size_t(room) * std::size_t(settings.channelCount));
        uint8_t* output = reinterpret_cast<uint8_t*>(track.samples.data() + start);
        const int made = swr_convert(track.resampler.get(), &output, room, source, count);
        if (made < 0) {
            track.samples.resize(start);
            return std::unexpected(error(ffmpeg::errorText(made)));
        }
        track.samples.resize(start + std::size_t(made) * std::size_t(settings.channelCount));
        if (track.dropFrames > 0) {
            const std::int64_t dropped = std::min<std::int64_t>(track.dropFrames, std::int64_t(made));
            track.samples.erase(
                track.samples.begin() + std::ptrdiff_t(start),
                track.samples.begin() +
                    std::ptrdiff_t(start + std::size_t(dropped) * std::size_t(settings.channelCount)));
            track.dropFrames -= dropped;
        }
        return {};
    }

    std::expected<void, MediaError> receive(Track& track) {
        while (true) {
            const int received = avcodec_receive_frame(track.decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN)) return {};
            if (received == AVERROR_EOF) {
                track.finished = true;
                return convert(track, nullptr, 0);
            }
            if (received < 0) return std::unexpected(error(ffmpeg::errorText(received)));
            auto appended = append(track, frame.get());
            av_frame_unref(frame.get());
            if (!appended) return appended;
        }
    }

    std::expected<void, MediaError> readPacket() {
        const int read = av_read_frame(input.get(), packet.get());
        if (read < 0) {
            if (read != AVERROR_EOF && !avio_feof(input->pb))
                return std::unexpected(error(ffmpeg::errorText(read)));
            endOfFile = true;
            for (Track& track : tracks) {
                avcodec_send_packet(track.decoder.get(), nullptr);
                if (auto received = receive(track); !received) return received;
                track.finished = true;
            }
            return {};
        }
        for (Track& track : tracks) {
            if (track.stream->index != packet->stream_index) continue;
            avcodec_send_packet(track.decoder.get(), packet.get()); // a damaged packet is skipped
            av_packet_unref(packet.get());
            return receive(track);
        }
        av_packet_unref(packet.get());
        return {};
    }

    // Takes up to `count` frames of one track and adds them to `mix`.
    void mixInto(Track& track, float* mix, std::int64_t count) {
        const int channels = settings.channelCount;
        const std::int64_t silent = std::min(track.leadSilence, count);
        track.leadSilence -= silent;
        const std::int64_t done = silent;
        const auto decodedFrames = std::int64_t(track.samples.size() / std::size_t(channels));
        const std::int64_t fromSamples =
            std::min(count - done, decodedFrames - std::int64_t(track.readFrame));
        const float* source = track.samples.data() + track.readFrame * std::size_t(channels);
        float* target = mix + done * channels;
        for (std::int64_t i = 0; i < fromSamples * channels; ++i)
            target[i] += source[i];
        track.readFrame += std::size_t(fromSamples);
        if (std::int64_t(track.readFrame) * 2 > decodedFrames) {
            track.samples.erase(track.samples.begin(),
                                track.samples.begin() +
                                    std::ptrdiff_t(track.readFrame * std::size_t(channels)));
            track.readFrame = 0;
        }
    }
};

AudioReader::AudioReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
AudioReader::~AudioReader() = default;

int AudioReader::trackCount() const {
    return int(state_->tracks.size());
}

std::expected<std::unique_ptr<AudioReader>, MediaError> AudioReader::open(const QString& path,
                                                                          AudioReaderSettings settings) {
    if (settings.sampleRate < 1000 || settings.sampleRate > 768000 || settings.channelCount < 1 ||
        settings.channelCount > 8 || settings.framesPerBlock < 1) {
        //: A program error: the sound format asked of a movie reader is impossible; %1 is the file name.
        return std::unexpected(MediaError{
            QCoreApplication::translate("nembor::Media",
                                        "The sound of the movie “%1” cannot be read in the format asked for.")
                .arg(ffmpeg::displayName(path))});
    }
    auto input = ffmpeg::openInput(path);
    if (!input) return std::unexpected(input.error());
    auto state = std::make_unique<State>();
    state->path = path;
    state->settings = settings;
    state->input = std::move(*input);
    av_channel_layout_default(&state->outputLayout.layout, settings.channelCount);
    int position = 0;
    for (unsigned i = 0; i < state->input->nb_streams; ++i) {
        AVStream* stream = state->input->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
            stream->discard = AVDISCARD_ALL;
            continue;
        }
        const bool wanted =
            settings.tracks.empty() ||
            std::find(settings.tracks.begin(), settings.tracks.end(), position) != settings.tracks.end();
        ++position;
        if (!wanted) {
            stream->discard = AVDISCARD_ALL;
            continue;
        }
        auto decoder = ffmpeg::openDecoder(stream, path);
        if (!decoder) return std::unexpected(decoder.error());
        State::Track track;
        track.stream = stream;
        track.decoder = std::move(*decoder);
        state->tracks.push_back(std::move(track));
    }
    return std::unique_ptr<AudioReader>(new AudioReader(std::move(state)));
}

std::expected<void, MediaError> AudioReader::seek(double seconds) {
    const std::int64_t target =
        std::max<std::int64_t>(0, std::llround(seconds * state_->settings.sampleRate));
    // Start decoding a little earlier, so that the decoder has settled by the target.
    const double from = std::max(0.0, double(target) / state_->settings.sampleRate - 0.25);
    if (from <= 0) {
        // Near the start: read as a fresh reader does (its decoders leave the encoder's priming
        // out), dropping what comes before the target.
        auto fresh = open(state_->path, state_->settings);
        if (!fresh) return std::unexpected(fresh.error());
        state_ = std::move((*fresh)->state_);
        for (State::Track& track : state_->tracks)
            track.dropFrames = target;
        state_->nextFrame = target;
        return {};
    }
    State& s = *state_;
    const int sought = avformat_seek_file(s.input.get(), -1, INT64_MIN, std::int64_t(from * AV_TIME_BASE),
                                          std::int64_t(from * AV_TIME_BASE), 0);
    if (sought < 0) return std::unexpected(s.error(ffmpeg::errorText(sought)));
    for (State::Track& track : s.tracks) {
        avcodec_flush_buffers(track.decoder.get());
        track.resampler.reset();
        track.started = true;
        track.leadSilence = 0;
        track.samples.clear();
        track.readFrame = 0;
        track.finished = false;
        track.seekTarget = target;
        track.dropFrames = 0;
    }
    av_packet_unref(s.packet.get());
    s.endOfFile = false;
    s.nextFrame = target;
    return {};
}

std::expected<std::optional<AudioBuffer>, MediaError> AudioReader::nextBlock() {
    State& s = *state_;
    if (s.tracks.empty()) return std::optional<AudioBuffer>();
    const int channels = s.settings.channelCount;
    const std::int64_t wanted = s.settings.framesPerBlock;
    std::int64_t count = 0;
    while (true) {
        bool allFinished = true;
        std::int64_t fewest = wanted;
        std::int64_t most = 0;
        for (const auto& track : s.tracks) {
            const std::int64_t available = track.available(channels);
            most = std::max(most, available);
            if (!track.finished) {
                allFinished = false;
                fewest = std::min(fewest, available);
            }
        }
        if (allFinished) {
            count = std::min(wanted, most);
            break;
        }
        if (fewest >= wanted) {
            count = wanted;
            break;
        }
        if (auto read = s.readPacket(); !read) return std::unexpected(read.error());
    }
    if (count <= 0) return std::optional<AudioBuffer>();
    AudioBuffer block;
    block.sampleRate = s.settings.sampleRate;
    block.channelCount = channels;
    block.firstFrame = s.nextFrame;
    block.samples.assign(std::size_t(count) * std::size_t(channels), 0.0f);
    for (auto& track : s.tracks)
        s.mixInto(track, block.samples.data(), count);
    s.nextFrame += count;
    return std::optional<AudioBuffer>(std::move(block));
}

} // namespace nembor
