#include "platform/media/MovieWriter.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/SliceScaler.h"
#include "platform/core/LargeMemory.h"
#include "platform/core/Logging.h"
#include "platform/core/SerialQueue.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace nembor {

namespace {

// The memory of converted pictures, used again picture after picture: fresh memory for every
// frame costs page faults on its first touch, several megabytes a frame. One pool for the size
// last asked for; a pool left behind is freed once its last picture is.
bool takePictureMemory(AVFrame* frame, int width, int height) {
    constexpr AVPixelFormat format = AV_PIX_FMT_YUV420P;
    constexpr int align = 64;
    // Lines of whole multiples of 64 bytes, and spare bytes after the last plane as FFmpeg's own
    // frames have them.
    const int imageBytes = av_image_get_buffer_size(format, width, height, align);
    if (imageBytes <= 0 || imageBytes > std::numeric_limits<int>::max() - AV_INPUT_BUFFER_PADDING_SIZE)
        return false;
    const int bytes = imageBytes + AV_INPUT_BUFFER_PADDING_SIZE;
    static std::mutex lock;
    static AVBufferPool* pool = nullptr; // of `poolBytes` buffers; lives as long as the process
    static int poolBytes = 0;
    AVBufferRef* memory = nullptr;
    {
        const std::lock_guard guard(lock);
        if (!pool || poolBytes != bytes) {
            if (pool) av_buffer_pool_uninit(&pool);
            pool = av_buffer_pool_init(std::size_t(bytes), nullptr);
            poolBytes = pool ? bytes : 0;
        }
        if (pool) memory = av_buffer_pool_get(pool);
    }
    if (!memory) return false;
    frame->buf[0] = memory;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    return av_image_fill_arrays(frame->data, frame->linesize, memory->data, format, width, height, align) >=
           0;
}

// The video encoder takes its frames' buffers advised for huge pages (libx264: each buffer of
// 1.75 MB or more, the part past its last whole huge page left unadvised) and writes many of them
// only in part at first: the half-pel planes of a frame that has served only as a non-reference
// B-frame stay untouched, and the encoder's pool of frames hands out its most recently returned
// frame first, so a frame deep in the pool is used only when demand peaks, minutes into a long
// export. Each first touch made the export's resident memory climb, about 2 MiB a minute of video
// at 1080p, up to what the encoder holds. With steadyMemory the writer makes the encoder's buffers
// resident once it has made them (after the 64th, 128th … 4096th picture and every 4096th after),
// so memory levels off in the first seconds at what a long export ends up holding anyway, and the
// encoder keeps the huge pages that make it fast. By the 64th picture the encoder has made its pool
// of frames, and the export's other threads have made their memory and seldom map more. Made
// resident earlier, while every thread still maps memory, the encoder's few hundred MB held up the
// others: the kernel maps memory for one thread only while no thread is making memory resident, so
// a decoder growing its heap waited on each part, and the first frame came 0.3-0.6 s later. It
// runs on a queue of its own: going through the process's memory map takes about 20 ms each time,
// which the encoding need not wait for.
//
// Whether the encoder's memory is made resident after `pictures` pictures.
bool populatesAfter(std::int64_t pictures) {
    return pictures >= 64 && ((pictures & (pictures - 1)) == 0 || pictures % 4096 == 0);
}

// The memory of the video encoder's packets, used again packet after packet. A packet's size
// differs from frame to frame; taken from the heap each time, packets settled in one free gap of
// the heap after another and touched fresh pages there for minutes. Buffers come in power-of-two
// sizes, each size from a pool that keeps what the packets in flight at once have used.
class PacketBuffers {
public:
    PacketBuffers() = default;
    PacketBuffers(const PacketBuffers&) = delete;
    PacketBuffers& operator=(const PacketBuffers&) = delete;
    ~PacketBuffers() {
        // Buffers still held by packets go back to the system when those are dropped.
        for (AVBufferPool*& pool : pools)
            av_buffer_pool_uninit(&pool);
    }

    // The encoder's get_encode_buffer, with `context->opaque` the encoder's PacketBuffers.
    static int packet(AVCodecContext* context, AVPacket* packet, int) {
        auto* buffers = static_cast<PacketBuffers*>(context->opaque);
        const std::size_t bytes = std::size_t(std::max(packet->size, 0)) + AV_INPUT_BUFFER_PADDING_SIZE;
        AVBufferRef* buffer = buffers ? buffers->take(bytes) : nullptr;
        if (!buffer) return AVERROR(ENOMEM);
        packet->buf = buffer;
        packet->data = buffer->data;
        std::fill_n(packet->data + packet->size, AV_INPUT_BUFFER_PADDING_SIZE, std::uint8_t(0));
        return 0;
    }

private:
    AVBufferRef* take(std::size_t bytes) {
        constexpr unsigned smallest = 16; // 64 KB
        const unsigned sizeClass = std::max(smallest, unsigned(std::bit_width(bytes - 1)));
        if (sizeClass >= pools.size()) return nullptr;
        AVBufferPool*& pool = pools[sizeClass];
        if (!pool) pool = av_buffer_pool_init(std::size_t(1) << sizeClass, nullptr);
        return pool ? av_buffer_pool_get(pool) : nullptr;
    }

    std::array<AVBufferPool*, 31> pools{}; // by the power of two of their buffers' size
};

// Encodes a movie's sound on a thread of its own, so that the writer's thread, which feeds the
// video encoder, spends no time on it (encoding AAC costs 20 to 100 ms of processor time per second of
// sound). The writer's thread hands over samples and writes the packets that are ready into the
// file; the thread only encodes. Samples not yet taken by the thread stay under a second's worth:
// give() waits for room beyond that, so that memory does not grow with the movie's length.
class SoundThread {
public:
    explicit SoundThread(AVCodecContext* opened)
        : encoder(opened), channels(opened->ch_layout.nb_channels),
          frameSize(opened->frame_size > 0 ? opened->frame_size : 1024),
          roomFor(std::size_t(std::max(opened->sample_rate, frameSize)) * std::size_t(channels)),
          worker([this] { run(); }) {}
    ~SoundThread() {
        {
            const std::lock_guard guard(lock);
            stopping = true;
        }
        changed.notify_all();
        worker.join();
    }
    SoundThread(const SoundThread&) = delete;
    SoundThread& operator=(const SoundThread&) = delete;

    // Queues interleaved samples (a whole number of sample frames); false once encoding failed.
    bool give(std::span<const float> interleaved) {
        std::unique_lock guard(lock);
        while (!interleaved.empty()) {
            changed.wait(guard, [&] { return failure || input.size() < roomFor; });
            if (failure) return false;
            const std::size_t taken = std::min(interleaved.size(), roomFor - input.size());
            input.insert(input.end(), interleaved.begin(), interleaved.begin() + std::ptrdiff_t(taken));
            interleaved = interleaved.subspan(taken);
            changed.notify_all();
        }
        return !failure;
    }

    // Encodes what is left (a short last frame where the encoder takes one, else padded with
    // silence), drains the encoder and waits until every packet is ready; false when encoding failed.
    bool finish() {
        std::unique_lock guard(lock);
        finishing = true;
        changed.notify_all();
        changed.wait(guard, [&] { return done || failure; });
        return !failure;
    }

    // The packets ready, in order, moved into `out`.
    void takePackets(std::vector<ffmpeg::Packet>& out) {
        const std::lock_guard guard(lock);
        for (ffmpeg::Packet& packet : ready)
            out.push_back(std::move(packet));
        ready.clear();
    }

    // FFmpeg's reason when encoding failed.
    std::optional<QString> error() const {
        const std::lock_guard guard(lock);
        return failure;
    }

private:
    void run() {
        std::vector<float> pending; // interleaved, taken from `input`
        std::size_t from = 0;       // the first sample of `pending` not yet encoded
        while (true) {
            bool last = false;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return stopping || finishing || !input.empty(); });
                if (stopping) return;
                pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(from));
                from = 0;
                pending.insert(pending.end(), input.begin(), input.end());
                input.clear();
                last = finishing;
                changed.notify_all();
            }
            const std::size_t whole = std::size_t(frameSize) * std::size_t(channels);
            std::optional<QString> failed;
            while (!failed && pending.size() - from >= whole) {
                failed = encode(std::span(pending).subspan(from, whole), frameSize);
                from += whole;
            }
            if (!failed && last) {
                const int left = int((pending.size() - from) / std::size_t(channels));
                if (left > 0) {
                    const bool small = encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
                    failed = encode(std::span(pending).subspan(from), small ? left : frameSize);
                }
                if (!failed) failed = send(nullptr);
            }
            const std::lock_guard guard(lock);
            if (failed) failure = failed;
            if (last) done = true;
            if (failed || last) {
                changed.notify_all();
                return;
            }
        }
    }

    // One frame of `frames` samples from `samples` (fewer given: the rest is silence).
    std::optional<QString> encode(std::span<const float> samples, int frames) {
        AVFrame* frame = audioFrame.get();
        if (const int made = ffmpeg::readySoundFrame(frame, encoder, frames); made < 0)
            return ffmpeg::errorText(made);
        // The AAC encoder takes planar floats.
        const int given = int(samples.size() / std::size_t(channels));
        for (int c = 0; c < channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
            for (int i = 0; i < given; ++i)
                plane[i] = samples[std::size_t(i * channels + c)];
            std::fill(plane + given, plane + frames, 0.0f);
        }
        frame->pts = sent;
        sent += frames;
        return send(frame);
    }

    // Sends `frame` (nullptr: the end) and keeps the packets the encoder has ready.
    std::optional<QString> send(const AVFrame* frame) {
        if (const int given = avcodec_send_frame(encoder, frame); given < 0) return ffmpeg::errorText(given);
        while (true) {
            ffmpeg::Packet packet = ffmpeg::makePacket();
            const int received = avcodec_receive_packet(encoder, packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return std::nullopt;
            if (received < 0) return ffmpeg::errorText(received);
            const std::lock_guard guard(lock);
            ready.push_back(std::move(packet));
        }
    }

    AVCodecContext* const encoder; // used by the thread alone while it runs
    const int channels;
    const int frameSize;
    const std::size_t roomFor; // values of `input` at most
    ffmpeg::Frame audioFrame = ffmpeg::makeFrame();
    std::int64_t sent = 0; // sample frames sent to the encoder

    mutable std::mutex lock;
    std::condition_variable changed;
    std::vector<float> input;          // guarded by lock: samples given, not yet taken
    std::vector<ffmpeg::Packet> ready; // guarded by lock
    std::optional<QString> failure;    // guarded by lock
    bool finishing = false;            // guarded by lock
    bool done = false;                 // guarded by lock
    bool stopping = false;             // guarded by lock
    std::thread worker;                // last: starts once everything above is made
};

} // namespace

std::optional<EncoderPicture> EncoderPicture::convert(const QImage& picture, const VideoEncoding& video) {
    if (picture.isNull() || video.width <= 0 || video.height <= 0) return std::nullopt;
    // Pictures convert one per thread, several threads at once: each thread keeps its own context.
    thread_local ffmpeg::SliceScaler scaler(ffmpeg::SliceScaler::Threads::callingThread);
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    if (!takePictureMemory(frame.get(), video.width, video.height)) return std::nullopt;
    if (!ffmpeg::convertForEncoder(scaler, picture, frame.get(), video.bt709Colour)) return std::nullopt;
    EncoderPicture converted;
    converted.frame = std::shared_ptr<const AVFrame>(frame.release(), [](const AVFrame* made) {
        auto* owned = const_cast<AVFrame*>(made);
        av_frame_free(&owned);
    });
    return converted;
}

struct MovieWriter::State {
    QString path;
    MovieWriterSettings settings;
    ffmpeg::OutputContext output;
    PacketBuffers packetBuffers; // before the video encoder, whose packets it holds
    ffmpeg::CodecContext videoEncoder;
    ffmpeg::CodecContext audioEncoder;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    ffmpeg::Frame videoFrame = ffmpeg::makeFrame();
    ffmpeg::Packet packet = ffmpeg::makePacket();
    ffmpeg::SliceScaler scaler;   // converts on several threads
    std::int64_t frameTicks = 20; // one frame at the expected rate, in 1/600 s
    std::int64_t pictures = 0;
    std::optional<MediaTime> lastPictureTime;
    std::optional<SoundThread> sound;         // after the audio encoder, which it uses until it ends
    std::optional<SerialQueue> encoderMemory; // with steadyMemory: makes the encoder's memory resident
    std::vector<ffmpeg::Packet> soundPackets;
    bool closed = false;

    QString name() const { return ffmpeg::displayName(path); }

    MediaError writeError(const QString& reason) const {
        qCWarning(logPlatformMedia) << "writing" << path << "failed:" << reason;
        //: Writing a movie file failed; %1 is the file name, %2 the reason.
        return MediaError{
            QCoreApplication::translate("nembor::Media", "The movie “%1” could not be written (%2).")
                .arg(name(), reason)};
    }

    // Whether a picture (null or not) shown from `time` on may be appended now.
    std::expected<void, MediaError> accepts(bool nullPicture, MediaTime time) const {
        //: Reason a movie could not be written: it was already finished.
        if (closed)
            return std::unexpected(
                writeError(QCoreApplication::translate("nembor::Media", "writing has ended")));
        if (lastPictureTime && time <= *lastPictureTime) {
            //: Reason a movie could not be written: pictures were given out of time order.
            return std::unexpected(
                writeError(QCoreApplication::translate("nembor::Media", "pictures out of time order")));
        }
        //: Reason a movie could not be written: a picture given was empty.
        if (nullPicture)
            return std::unexpected(
                writeError(QCoreApplication::translate("nembor::Media", "an empty picture")));
        return {};
    }

    std::unexpected<MediaError> unconvertible() const {
        //: Reason a movie could not be written: a picture could not be converted for the encoder.
        return std::unexpected(
            writeError(QCoreApplication::translate("nembor::Media", "the picture could not be converted")));
    }

    // Encodes `frame`, converted for the encoder, as the picture shown from `time` on.
    std::expected<void, MediaError> send(AVFrame* frame, MediaTime time) {
        AVCodecContext* encoder = videoEncoder.get();
        frame->pts = time.value;
        if (const int sent = avcodec_send_frame(encoder, frame); sent < 0)
            return std::unexpected(writeError(ffmpeg::errorText(sent)));
        lastPictureTime = time;
        ++pictures;
        if (encoderMemory && populatesAfter(pictures)) encoderMemory->async(&populateOtherHugePageMemory);
        if (auto written = writeSound(); !written) return written;
        return drain(encoder, videoStream);
    }

    // Moves every packet the encoder has ready into the file.
    std::expected<void, MediaError> drain(AVCodecContext* encoder, AVStream* stream) {
        while (true) {
            const int received = avcodec_receive_packet(encoder, packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return {};
            if (received < 0) return std::unexpected(writeError(ffmpeg::errorText(received)));
            if (stream == videoStream && packet->duration <= 0) packet->duration = frameTicks;
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            const int written = av_interleaved_write_frame(output.get(), packet.get());
            if (written < 0) return std::unexpected(writeError(ffmpeg::errorText(written)));
        }
    }

    // Writes the sound packets the sound thread has ready into the file.
    std::expected<void, MediaError> writeSound() {
        if (!sound) return {};
        sound->takePackets(soundPackets);
        for (ffmpeg::Packet& made : soundPackets) {
            av_packet_rescale_ts(made.get(), audioEncoder->time_base, audioStream->time_base);
            made->stream_index = audioStream->index;
            if (const int written = av_interleaved_write_frame(output.get(), made.get()); written < 0) {
                soundPackets.clear();
                return std::unexpected(writeError(ffmpeg::errorText(written)));
            }
        }
        soundPackets.clear();
        return {};
    }

    std::unexpected<MediaError> soundFailed() const {
        //: Reason a movie could not be written: its sound could not be encoded.
        return std::unexpected(writeError(sound->error().value_or(
            QCoreApplication::translate("nembor::Media", "the sound could not be encoded"))));
    }

    void closeFile() {
        sound.reset();
        if (output && output->pb) avio_closep(&output->pb);
        closed = true;
    }
};

MovieWriter::MovieWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

// A file is written as fast as the encoder goes (the default context keeps it on one thread): half
// as many frame threads again as cores, the encoder's own choice. A frame thread waits on the rows
// of the frames it refers to, so with one per core some cores idle: about 8 % slower on 8 cores,
// rendering beside it or not. The cores are those the process may run on (a CPU set or taskset
// gives it fewer than the machine has): threads beyond them only wait for one another and each
// holds frames of its own, about 20 MB at 1080p. Many cores still get at most 24.
int MovieWriter::encoderThreads(const VideoEncoding& video) {
    if (video.encoderThreads > 0) return std::min(video.encoderThreads, 24);
    const int cores = std::clamp(QThread::idealThreadCount(), 1, 64);
    return std::clamp(cores * 3 / 2, 1, 24);
}

MovieWriter::~MovieWriter() {
    if (!state_->closed) (void)finish();
}

std::int64_t MovieWriter::picturesWritten() const {
    return state_->pictures;
}

std::expected<std::unique_ptr<MovieWriter>, MediaError>
MovieWriter::create(const QString& path, const MovieWriterSettings& settings) {
    ffmpeg::quietenLog();
    const QString name = ffmpeg::displayName(path);
    const VideoEncoding& video = settings.video;
    if (video.width <= 0 || video.height <= 0 || video.width > 16384 || video.height > 16384 ||
        video.width % 2 || video.height % 2) {
        //: A movie cannot be made at the size asked for; %1 is the file name, %2 × %3 the size.
        return std::unexpected(
            MediaError{QCoreApplication::translate("nembor::Media",
                                                   "The movie “%1” cannot be written at %2 × %3 pixels: "
                                                   "width and height must be even and at most 16384.")
                           .arg(name)
                           .arg(video.width)
                           .arg(video.height)});
    }
    if (!(video.frameRate > 0 && video.frameRate <= 1000) ||
        (video.averageBitRate && *video.averageBitRate <= 0) ||
        (video.maxKeyFrameInterval && *video.maxKeyFrameInterval <= 0) ||
        (settings.audio && (settings.audio->sampleRate < 8000 || settings.audio->sampleRate > 96000 ||
                            settings.audio->channelCount < 1 || settings.audio->channelCount > 8 ||
                            settings.audio->bitRate <= 0))) {
        //: A program error: the movie settings asked for are impossible; %1 is the file name.
        return std::unexpected(
            MediaError{QCoreApplication::translate(
                           "nembor::Media", "The movie “%1” cannot be written with the settings asked for.")
                           .arg(name)});
    }

    // Probe the encoders before anything touches the file.
    const bool hevc = video.codec == VideoEncoding::Codec::hevc;
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!videoCodec) {
        //: No video encoder is installed; %1 is the file name, %2 the format ("H.264" or "HEVC"), %3 the
        //: library.
        return std::unexpected(MediaError{
            QCoreApplication::translate(
                "nembor::Media", "The movie “%1” cannot be written: this computer has no %2 encoder (%3).")
                .arg(name, hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264"),
                     hevc ? QStringLiteral("libx265") : QStringLiteral("libx264"))});
    }
    const AVCodec* audioCodec = nullptr;
    if (settings.audio) {
        audioCodec = avcodec_find_encoder_by_name("aac");
        if (!audioCodec)
            //: No sound encoder is installed; %1 is the file name, %2 the format, %3 the library.
            return std::unexpected(
                MediaError{QCoreApplication::translate(
                               "nembor::Media",
                               "The movie “%1” cannot be written: this computer has no %2 encoder (%3).")
                               .arg(name, QStringLiteral("AAC"), QStringLiteral("aac"))});
    }

    auto state = std::make_unique<State>();
    state->path = path;
    state->settings = settings;
    const QByteArray url = ffmpeg::fileUrl(path);
    AVFormatContext* raw = nullptr;
    const char* format = settings.container == MovieContainer::quickTime ? "mov" : "mp4";
    if (const int made = avformat_alloc_output_context2(&raw, nullptr, format, url.constData());
        made < 0 || !raw)
        return std::unexpected(state->writeError(ffmpeg::errorText(made)));
    state->output.reset(raw);
    AVFormatContext* output = raw;
    const bool globalHeader = output->oformat->flags & AVFMT_GLOBALHEADER;

    // Video.
    state->videoEncoder.reset(avcodec_alloc_context3(videoCodec));
    AVCodecContext* encoder = state->videoEncoder.get();
    if (!encoder) throw std::bad_alloc();
    ffmpeg::setUpVideoEncoder(encoder, video, int(MediaTime::timescale), globalHeader, hevc);
    encoder->thread_count = encoderThreads(video);
    if (videoCodec->capabilities & AV_CODEC_CAP_DR1) {
        encoder->opaque = &state->packetBuffers;
        encoder->get_encode_buffer = &PacketBuffers::packet;
    }
    state->frameTicks =
        std::max<std::int64_t>(1, std::llround(double(MediaTime::timescale) / video.frameRate));
    if (const int opened = avcodec_open2(encoder, videoCodec, nullptr); opened < 0)
        return std::unexpected(state->writeError(ffmpeg::errorText(opened)));
    if (settings.steadyMemory) state->encoderMemory.emplace(QStringLiteral("encoder memory"));
    state->videoStream = avformat_new_stream(output, nullptr);
    if (!state->videoStream) throw std::bad_alloc();
    avcodec_parameters_from_context(state->videoStream->codecpar, encoder);
    if (hevc) state->videoStream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    state->videoStream->time_base = encoder->time_base;
    state->videoStream->avg_frame_rate = encoder->framerate;

    AVFrame* picture = state->videoFrame.get();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = video.width;
    picture->height = video.height;
    if (const int made = av_frame_get_buffer(picture, 0); made < 0)
        return std::unexpected(state->writeError(ffmpeg::errorText(made)));

    // Sound.
    if (settings.audio) {
        state->audioEncoder.reset(avcodec_alloc_context3(audioCodec));
        AVCodecContext* sound = state->audioEncoder.get();
        if (!sound) throw std::bad_alloc();
        sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = settings.audio->sampleRate;
        av_channel_layout_default(&sound->ch_layout, settings.audio->channelCount);
        sound->bit_rate = settings.audio->bitRate;
        sound->time_base = AVRational{1, settings.audio->sampleRate};
        if (globalHeader) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int opened = avcodec_open2(sound, audioCodec, nullptr); opened < 0)
            return std::unexpected(state->writeError(ffmpeg::errorText(opened)));
        state->audioStream = avformat_new_stream(output, nullptr);
        if (!state->audioStream) throw std::bad_alloc();
        avcodec_parameters_from_context(state->audioStream->codecpar, sound);
        state->audioStream->time_base = sound->time_base;
        state->sound.emplace(sound);
    }

    // Chapters: the muxer turns them into the chapter text track when it writes the header.
    std::vector<const MovieChapter*> chapters;
    for (const MovieChapter& chapter : settings.chapters)
        if (chapter.end > chapter.start) chapters.push_back(&chapter);
    if (!chapters.empty()) {
        output->chapters = static_cast<AVChapter**>(av_calloc(chapters.size(), sizeof(AVChapter*)));
        if (!output->chapters) throw std::bad_alloc();
        for (const MovieChapter* chapter : chapters) {
            auto* made = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
            if (!made) throw std::bad_alloc();
            made->id = output->nb_chapters + 1;
            made->time_base = AVRational{1, int(MediaTime::timescale)};
            made->start = chapter->start.value;
            made->end = chapter->end.value;
            av_dict_set(&made->metadata, "title", chapter->title.toUtf8().constData(), 0);
            output->chapters[output->nb_chapters++] = made;
        }
    }

    if (const int opened = avio_open(&output->pb, url.constData(), AVIO_FLAG_WRITE); opened < 0)
        return std::unexpected(state->writeError(ffmpeg::errorText(opened)));
    AVDictionary* options = nullptr;
    if (settings.fastStart) av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(output, &options);
    av_dict_free(&options);
    if (header < 0) {
        state->closeFile();
        QFile::remove(path);
        return std::unexpected(state->writeError(ffmpeg::errorText(header)));
    }
    return std::unique_ptr<MovieWriter>(new MovieWriter(std::move(state)));
}

std::expected<void, MediaError> MovieWriter::appendPicture(const QImage& picture, MediaTime time) {
    State& s = *state_;
    if (auto accepted = s.accepts(picture.isNull(), time); !accepted) return accepted;
    AVFrame* frame = s.videoFrame.get();
    if (const int writable = av_frame_make_writable(frame); writable < 0)
        return std::unexpected(s.writeError(ffmpeg::errorText(writable)));
    if (!ffmpeg::convertForEncoder(s.scaler, picture, frame, s.settings.video.bt709Colour))
        return s.unconvertible();
    return s.send(frame, time);
}

std::expected<void, MediaError> MovieWriter::appendPicture(const EncoderPicture& picture, MediaTime time) {
    State& s = *state_;
    if (auto accepted = s.accepts(picture.isNull(), time); !accepted) return accepted;
    const AVFrame* converted = picture.frame.get();
    if (converted->width != s.videoEncoder->width || converted->height != s.videoEncoder->height ||
        converted->format != s.videoEncoder->pix_fmt)
        return s.unconvertible();
    // The encoder takes its own reference to the shared pixels; the picture's times are this
    // writer's.
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    if (const int referenced = av_frame_ref(frame.get(), converted); referenced < 0)
        return std::unexpected(s.writeError(ffmpeg::errorText(referenced)));
    frame->pict_type = s.videoFrame->pict_type;
    return s.send(frame.get(), time);
}

std::expected<void, MediaError> MovieWriter::appendSound(std::span<const float> interleaved) {
    State& s = *state_;
    //: Reason a movie could not be written: it was already finished.
    if (s.closed)
        return std::unexpected(
            s.writeError(QCoreApplication::translate("nembor::Media", "writing has ended")));
    //: Reason a movie could not be written: sound was given to a movie made without sound.
    if (!s.audioEncoder)
        return std::unexpected(
            s.writeError(QCoreApplication::translate("nembor::Media", "the movie has no sound track")));
    const int channels = s.audioEncoder->ch_layout.nb_channels;
    if (interleaved.size() % std::size_t(channels) != 0)
        //: Reason a movie could not be written: the sound given did not fill whole sample frames.
        return std::unexpected(s.writeError(QCoreApplication::translate(
            "nembor::Media", "the sound is not a whole number of sample frames")));
    if (!s.sound->give(interleaved)) return s.soundFailed();
    return s.writeSound();
}

std::expected<void, MediaError> MovieWriter::finish() {
    State& s = *state_;
    if (s.closed) return {};
    std::expected<void, MediaError> result;
    if (s.sound) {
        if (!s.sound->finish()) result = s.soundFailed();
        if (auto written = s.writeSound(); result && !written) result = written;
    }
    avcodec_send_frame(s.videoEncoder.get(), nullptr);
    if (auto drained = s.drain(s.videoEncoder.get(), s.videoStream); result && !drained) result = drained;

    if (s.pictures == 0) {
        s.closeFile();
        QFile::remove(s.path);
        //: A movie was finished before any picture was given to it; %1 is the file name.
        return std::unexpected(MediaError{
            QCoreApplication::translate(
                "nembor::Media", "The movie “%1” could not be written because it received no pictures.")
                .arg(s.name())});
    }
    if (const int trailer = av_write_trailer(s.output.get()); trailer < 0 && result)
        result = std::unexpected(s.writeError(ffmpeg::errorText(trailer)));
    const int ioError = s.output->pb ? s.output->pb->error : 0;
    if (ioError < 0 && result) result = std::unexpected(s.writeError(ffmpeg::errorText(ioError)));
    s.closeFile();
    return result;
}

void MovieWriter::cancel() {
    State& s = *state_;
    if (s.closed) return;
    s.closeFile();
    QFile::remove(s.path);
}

std::expected<void, MediaError> MovieWriter::appendKeyPicture(const QImage& picture, MediaTime time) {
    AVFrame* frame = state_->videoFrame.get();
    frame->pict_type = AV_PICTURE_TYPE_I;
    auto appended = appendPicture(picture, time);
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    return appended;
}

} // namespace nembor
