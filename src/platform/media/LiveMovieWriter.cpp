#include "platform/media/LiveMovieWriter.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/SliceScaler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include <pthread.h>

Q_LOGGING_CATEGORY(liveWriterLog, "nembor.media.live")

namespace nembor {

namespace {

constexpr int videoTimescale = 90000;

// A fragmented movie's packets reach the file when their fragment is cut. The muxer cuts one when a
// packet arrives a second after the fragment's first of the same track, or at a key frame; a
// screen that stays still and has no sound sends no such packet, so the encoding thread cuts the
// fragment itself once its oldest packet has waited this long, looking this often.
constexpr auto fragmentWait = std::chrono::milliseconds(500);
constexpr auto fragmentLook = std::chrono::milliseconds(250);

// A live movie's pictures are coded by slice threads, each coding its own slice of the same picture,
// so a picture leaves the encoder as soon as it is coded; frame threads would hold pictures back.
// Every slice costs a little of the movie's size, and on a busy machine a picture waits for its
// slowest slice, so a picture gets a slice for each 1440p screen's worth of pixels a second at 60
// frames a second (what one thread codes in time), never more than the cores the process may run
// on: one at 1440p and below, three for a 4K screen at 60 frames a second.
constexpr double pixelsPerSlice = 2560.0 * 1440 * 60;

int liveSliceThreads(const VideoEncoding& video) {
    const double pixels = double(video.width) * double(video.height) * video.frameRate;
    const int cores = std::max(QThread::idealThreadCount(), 1);
    return std::clamp(int(std::ceil(pixels / pixelsPerSlice)), 1, cores);
}

QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Media", text, comment);
}

struct AudioTrack {
    ffmpeg::CodecContext encoder;
    AVStream* stream = nullptr;
    ffmpeg::Frame frame = ffmpeg::makeFrame();
    ffmpeg::Packet packet = ffmpeg::makePacket();
    std::vector<float> pending;  // interleaved, less than one encoder frame
    std::int64_t nextSample = 0; // the sample frame the next sound given begins at
    std::int64_t encoded = 0;    // sample frames sent to the encoder
    bool started = false;
    int channels = 2;
    int rate = 48000;
};

struct QueuedPicture {
    LiveVideoFrame frame;
    std::int64_t pts = 0;
};

} // namespace

struct LiveMovieWriter::State {
    QString path;
    LiveMovieSettings settings;
    ffmpeg::OutputContext output;
    ffmpeg::CodecContext videoEncoder;
    AVStream* videoStream = nullptr;
    ffmpeg::Packet videoPacket = ffmpeg::makePacket();
    ffmpeg::Packet heldPacket = ffmpeg::makePacket(); // the newest video packet, written when the next comes
    bool holding = false;
    bool wroteVideo = false; // fragmented: a picture was written
    // Fragmented: the file's length after the last cut, and since when a packet written after it
    // waits for the next.
    std::int64_t fileBytes = 0;
    std::optional<std::chrono::steady_clock::time_point> unflushedSince;
    ffmpeg::SliceScaler scaler; // converter thread only: pictures of another size than the encoder's
    std::int64_t frameTicks = 1500;
    std::vector<std::unique_ptr<AudioTrack>> audio;

    // Guards output, heldPacket, holding, wroteVideo, fileBytes, unflushedSince and firstError.
    std::mutex muxMutex;
    std::optional<MediaError> firstError;

    std::mutex queueMutex; // guards queue, ending
    std::condition_variable queueChanged;
    std::deque<QueuedPicture> queue;
    bool ending = false;
    std::thread converterThread;

    // Converted pictures wait here for the encoder. The capture buffer goes back as soon as its
    // picture is converted, so a stall of the encoder or the disk is taken up by these smaller
    // pictures rather than by the few capture buffers.
    std::mutex readyMutex; // guards ready, spare, converted
    std::condition_variable readyChanged;
    std::deque<ffmpeg::Frame> ready;
    std::vector<ffmpeg::Frame> spare;
    bool converted = false; // the converter has stopped
    std::size_t readyDepth = 4;
    std::thread encoderThread;

    std::optional<std::int64_t> lastQueuedPts; // appending thread only
    std::atomic<std::int64_t> written{0};
    std::atomic<std::int64_t> refused{0};
    bool closed = false;

    QString name() const { return ffmpeg::displayName(path); }
    MediaError writeError(const QString& reason) const {
        //: Writing a movie file failed; %1 is the file name, %2 the reason.
        return MediaError{tr("The movie “%1” could not be written (%2).", "").arg(name(), reason)};
    }
    void noteError(const MediaError& error) {
        std::lock_guard lock(muxMutex);
        noteErrorLocked(error);
    }
    // Keeps the first error and tells of it at once; muxMutex held.
    void noteErrorLocked(const MediaError& error) {
        if (firstError) return;
        firstError = error;
        if (settings.onError) settings.onError(error);
    }

    void writePacket(AVPacket* packet) { // muxMutex held
        const int result = av_write_frame(output.get(), packet);
        if (result < 0) noteErrorLocked(writeError(ffmpeg::errorText(result)));
        if (settings.fragmented) noteFragmentWrite();
    }

    // After a packet went to the muxer: a cut made meanwhile put every packet before it in the
    // file, and this one waits for the next.
    void noteFragmentWrite() { // muxMutex held
        if (!output->pb) return;
        const std::int64_t length = avio_tell(output->pb);
        if (length != fileBytes) {
            fileBytes = length;
            unflushedSince.reset();
        }
        if (!unflushedSince) unflushedSince = std::chrono::steady_clock::now();
    }

    // Cuts the fragment when its oldest packet has waited long enough for the muxer to do so. Not
    // before the first picture: the file's first index waits for the tracks' first packets.
    void cutStaleFragment() {
        std::lock_guard lock(muxMutex);
        if (!settings.fragmented || !wroteVideo || !unflushedSince || !output->pb) return;
        if (std::chrono::steady_clock::now() - *unflushedSince < fragmentWait) return;
        const bool first = avio_tell(output->pb) == 0;
        int result = av_write_frame(output.get(), nullptr);
        // The first cut writes the file's index alone; its packets go out with the next.
        if (first && result >= 0) result = av_write_frame(output.get(), nullptr);
        if (result < 0) noteErrorLocked(writeError(ffmpeg::errorText(result)));
        fileBytes = avio_tell(output->pb);
        unflushedSince.reset();
    }

    void drainVideo() {
        AVCodecContext* encoder = videoEncoder.get();
        while (true) {
            const int received = avcodec_receive_packet(encoder, videoPacket.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            if (received < 0) {
                noteError(writeError(ffmpeg::errorText(received)));
                return;
            }
            videoPacket->stream_index = videoStream->index;
            av_packet_rescale_ts(videoPacket.get(), encoder->time_base, videoStream->time_base);
            std::lock_guard lock(muxMutex);
            if (settings.fragmented) {
                // Written at once, one frame long until the next says otherwise: a screen that
                // stays still sends no next picture, and a crash must find this one in the file.
                // The rewrite at the end gives the last picture its full length.
                videoPacket->duration =
                    av_rescale_q(frameTicks, AVRational{1, videoTimescale}, videoStream->time_base);
                // A fragment cut by the sound or the clock ends the picture before it after that
                // one frame; the muxer would then begin the next fragment where that frame ends,
                // moving this picture earlier. Marked discontinuous, each track's next fragment
                // begins at its first packet's own time.
                av_opt_set(output->priv_data, "movflags", "+frag_discont", 0);
                writePacket(videoPacket.get());
                av_packet_unref(videoPacket.get());
                wroteVideo = true;
                continue;
            }
            if (holding) {
                // No B-frames: packets leave in presentation order, so each one ends where the next begins.
                heldPacket->duration = std::max<std::int64_t>(1, videoPacket->pts - heldPacket->pts);
                writePacket(heldPacket.get());
                av_packet_unref(heldPacket.get());
            }
            av_packet_move_ref(heldPacket.get(), videoPacket.get());
            holding = true;
        }
    }

    // The encoder's picture for `picture`, or nothing after noting the error.
    ffmpeg::Frame convertPicture(const QueuedPicture& picture) {
        const LiveVideoFrame& f = picture.frame;
        ffmpeg::Frame frame;
        {
            std::lock_guard lock(readyMutex);
            if (!spare.empty()) {
                frame = std::move(spare.back());
                spare.pop_back();
            }
        }
        if (!frame) {
            const AVCodecContext* encoder = videoEncoder.get();
            frame = ffmpeg::makeFrame();
            frame->format = AV_PIX_FMT_YUV420P;
            frame->width = encoder->width;
            frame->height = encoder->height;
            if (const int made = av_frame_get_buffer(frame.get(), 0); made < 0) {
                noteError(writeError(ffmpeg::errorText(made)));
                return {};
            }
        }
        if (const int writable = av_frame_make_writable(frame.get()); writable < 0) {
            noteError(writeError(ffmpeg::errorText(writable)));
            return {};
        }
        // The capture buffer is lent to the converter for this call only: read in place, no copy.
        // Screen recordings are tagged BT.709 whatever their size, and converted so.
        const QImage source(f.bytes, f.width, f.height, f.bytesPerLine, QImage::Format_RGB32);
        if (!ffmpeg::convertForEncoder(scaler, source, frame.get(), true)) {
            noteError(
                writeError(tr("the picture could not be converted", "Reason a movie could not be written")));
            return {};
        }
        frame->pts = picture.pts;
        return frame;
    }

    void encodeFrame(AVFrame* frame) {
        if (const int sent = avcodec_send_frame(videoEncoder.get(), frame); sent < 0) {
            noteError(writeError(ffmpeg::errorText(sent)));
            return;
        }
        ++written;
        drainVideo();
    }

    void runConverter() {
        while (true) {
            QueuedPicture picture;
            {
                std::unique_lock lock(queueMutex);
                queueChanged.wait(lock, [this] { return ending || !queue.empty(); });
                if (queue.empty()) break;
                picture = std::move(queue.front());
            }
            ffmpeg::Frame frame = convertPicture(picture);
            picture = {}; // the capture buffer goes back before the queue slot frees
            {
                std::lock_guard lock(queueMutex);
                queue.pop_front();
            }
            if (!frame) continue;
            std::unique_lock lock(readyMutex);
            readyChanged.wait(lock, [this] { return ready.size() < readyDepth; });
            ready.push_back(std::move(frame));
            readyChanged.notify_all();
        }
        std::lock_guard lock(readyMutex);
        converted = true;
        readyChanged.notify_all();
    }

    void runEncoder() {
        while (true) {
            ffmpeg::Frame frame;
            cutStaleFragment();
            {
                std::unique_lock lock(readyMutex);
                if (!readyChanged.wait_for(lock, fragmentLook,
                                           [this] { return converted || !ready.empty(); }))
                    continue;
                if (ready.empty()) return;
                frame = std::move(ready.front());
                ready.pop_front();
                readyChanged.notify_all();
            }
            encodeFrame(frame.get());
            std::lock_guard lock(readyMutex);
            spare.push_back(std::move(frame));
        }
    }

    void stopEncoderThread() {
        {
            std::lock_guard lock(queueMutex);
            ending = true;
        }
        queueChanged.notify_all();
        if (converterThread.joinable()) converterThread.join();
        if (encoderThread.joinable()) encoderThread.join();
    }

    void encodeSound(AudioTrack& t, int frames) {
        AVCodecContext* encoder = t.encoder.get();
        AVFrame* frame = t.frame.get();
        if (ffmpeg::readySoundFrame(frame, encoder, frames) < 0) return;
        const int given = std::min<int>(frames, int(t.pending.size() / std::size_t(t.channels)));
        for (int c = 0; c < t.channels; ++c) {
            auto* plane = reinterpret_cast<float*>(frame->extended_data[c]);
            for (int i = 0; i < given; ++i)
                plane[i] = t.pending[std::size_t(i * t.channels + c)];
            std::fill(plane + given, plane + frames, 0.0f);
        }
        t.pending.erase(t.pending.begin(), t.pending.begin() + std::ptrdiff_t(given) * t.channels);
        frame->pts = t.encoded;
        t.encoded += frames;
        if (const int sent = avcodec_send_frame(encoder, frame); sent < 0) {
            noteError(writeError(ffmpeg::errorText(sent)));
            return;
        }
        drainAudio(t);
    }

    void drainAudio(AudioTrack& t) {
        while (true) {
            const int received = avcodec_receive_packet(t.encoder.get(), t.packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            if (received < 0) {
                noteError(writeError(ffmpeg::errorText(received)));
                return;
            }
            t.packet->stream_index = t.stream->index;
            av_packet_rescale_ts(t.packet.get(), t.encoder->time_base, t.stream->time_base);
            std::lock_guard lock(muxMutex);
            writePacket(t.packet.get());
        }
    }

    void closeFile() {
        if (output && output->pb) avio_closep(&output->pb);
        closed = true;
    }
};

LiveMovieWriter::LiveMovieWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

LiveMovieWriter::~LiveMovieWriter() {
    if (!state_->closed) cancel();
}

std::expected<std::unique_ptr<LiveMovieWriter>, MediaError>
LiveMovieWriter::create(const QString& path, const LiveMovieSettings& settings) {
    ffmpeg::quietenLog();
    const QString name = ffmpeg::displayName(path);
    const VideoEncoding& video = settings.video;
    if (video.width <= 0 || video.height <= 0 || video.width > 16384 || video.height > 16384 ||
        video.width % 2 || video.height % 2 || !(video.frameRate > 0 && video.frameRate <= 1000) ||
        settings.videoQueueDepth < 1)
        //: A program error: the movie settings asked for are impossible; %1 is the file name.
        return std::unexpected(
            MediaError{tr("The movie “%1” cannot be written with the settings asked for.", "").arg(name)});
    const bool hevc = video.codec == VideoEncoding::Codec::hevc;
    const AVCodec* videoCodec = avcodec_find_encoder_by_name(hevc ? "libx265" : "libx264");
    if (!videoCodec)
        //: No video encoder is installed; %1 is the file name, %2 the format, %3 the library.
        return std::unexpected(
            MediaError{tr("The movie “%1” cannot be written: this computer has no %2 encoder (%3).", "")
                           .arg(name, hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264"),
                                hevc ? QStringLiteral("libx265") : QStringLiteral("libx264"))});
    const AVCodec* audioCodec = nullptr;
    if (!settings.audioTracks.empty() && !(audioCodec = avcodec_find_encoder_by_name("aac")))
        return std::unexpected(
            MediaError{tr("The movie “%1” cannot be written: this computer has no %2 encoder (%3).", "")
                           .arg(name, QStringLiteral("AAC"), QStringLiteral("aac"))});

    auto state = std::make_unique<State>();
    State& s = *state;
    s.path = path;
    s.settings = settings;
    const QByteArray url = ffmpeg::fileUrl(path);
    AVFormatContext* raw = nullptr;
    const char* format = settings.container == MovieContainer::quickTime ? "mov" : "mp4";
    if (const int made = avformat_alloc_output_context2(&raw, nullptr, format, url.constData());
        made < 0 || !raw)
        return std::unexpected(s.writeError(ffmpeg::errorText(made)));
    s.output.reset(raw);
    const bool globalHeader = raw->oformat->flags & AVFMT_GLOBALHEADER;

    s.videoEncoder.reset(avcodec_alloc_context3(videoCodec));
    AVCodecContext* encoder = s.videoEncoder.get();
    if (!encoder) throw std::bad_alloc();
    ffmpeg::setUpVideoEncoder(encoder, video, videoTimescale, globalHeader, hevc);
    encoder->thread_count = 0; // the encoder's own threads, as many as it finds useful
    if (settings.fragmented) {
        // Each picture leaves the encoder as soon as it is encoded (no frame threads, no look-ahead):
        // a picture the encoder held back until more came would not be in the file when it is
        // cut off, and a still screen sends no more. Rate control still reads the pictures' own
        // times, as it does by default, so a picture after a still stretch is coded as well.
        av_opt_set(encoder->priv_data, "tune", "zerolatency", 0);
        // Slice threads only, as few as the screen's size and rate need: a screen's movie grew by
        // half with a slice per core.
        encoder->thread_type = FF_THREAD_SLICE;
        encoder->thread_count = liveSliceThreads(video);
        if (!hevc) av_opt_set(encoder->priv_data, "x264-params", "vfr-input=1", 0);
    }
    s.frameTicks = std::max<std::int64_t>(1, std::llround(double(videoTimescale) / video.frameRate));
    if (const int opened = avcodec_open2(encoder, videoCodec, nullptr); opened < 0)
        return std::unexpected(s.writeError(ffmpeg::errorText(opened)));
    s.videoStream = avformat_new_stream(raw, nullptr);
    if (!s.videoStream) throw std::bad_alloc();
    avcodec_parameters_from_context(s.videoStream->codecpar, encoder);
    if (hevc) s.videoStream->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    s.videoStream->time_base = encoder->time_base;
    s.videoStream->avg_frame_rate = encoder->framerate;
    ffmpeg::Frame picture = ffmpeg::makeFrame();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = video.width;
    picture->height = video.height;
    if (const int made = av_frame_get_buffer(picture.get(), 0); made < 0)
        return std::unexpected(s.writeError(ffmpeg::errorText(made)));
    s.spare.push_back(std::move(picture));
    // About a second of converted pictures, within 256 MB: enough to ride out the encoder losing
    // its processors to other work for a moment. Pictures are made only when the queue grows.
    const std::size_t pictureBytes = std::size_t(video.width) * std::size_t(video.height) * 3 / 2;
    s.readyDepth = std::clamp<std::size_t>((std::size_t(256) << 20) / std::max<std::size_t>(1, pictureBytes),
                                           4, std::size_t(std::max(4.0, std::ceil(video.frameRate))));

    for (const AudioEncoding& a : settings.audioTracks) {
        if (a.sampleRate < 8000 || a.sampleRate > 96000 || a.channelCount < 1 || a.channelCount > 8 ||
            a.bitRate <= 0)
            return std::unexpected(MediaError{
                tr("The movie “%1” cannot be written with the settings asked for.", "").arg(name)});
        auto track = std::make_unique<AudioTrack>();
        track->encoder.reset(avcodec_alloc_context3(audioCodec));
        AVCodecContext* sound = track->encoder.get();
        if (!sound) throw std::bad_alloc();
        sound->sample_fmt = AV_SAMPLE_FMT_FLTP;
        sound->sample_rate = a.sampleRate;
        av_channel_layout_default(&sound->ch_layout, a.channelCount);
        sound->bit_rate = a.bitRate;
        sound->time_base = AVRational{1, a.sampleRate};
        if (globalHeader) sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int opened = avcodec_open2(sound, audioCodec, nullptr); opened < 0)
            return std::unexpected(s.writeError(ffmpeg::errorText(opened)));
        track->stream = avformat_new_stream(raw, nullptr);
        if (!track->stream) throw std::bad_alloc();
        avcodec_parameters_from_context(track->stream->codecpar, sound);
        track->stream->time_base = sound->time_base;
        track->channels = a.channelCount;
        track->rate = a.sampleRate;
        s.audio.push_back(std::move(track));
    }

    if (const int opened = avio_open(&raw->pb, url.constData(), AVIO_FLAG_WRITE); opened < 0)
        return std::unexpected(s.writeError(ffmpeg::errorText(opened)));
    AVDictionary* options = nullptr;
    if (settings.fragmented) {
        // The index goes out with each fragment. The first moov waits for the first fragment, so
        // that it carries the tracks' edit lists (the sound encoder's priming) as an ordinary
        // movie's does and the times read back unchanged.
        av_dict_set(&options, "movflags", "+frag_keyframe+empty_moov+delay_moov+default_base_moof", 0);
        // A still screen makes no key frames: a fragment also ends after a second of any track.
        av_dict_set(&options, "frag_duration", "1000000", 0);
        // Every fragment reaches the file as soon as it is cut.
        av_dict_set(&options, "flush_packets", "1", 0);
    }
    const int header = avformat_write_header(raw, &options);
    av_dict_free(&options);
    if (header < 0) {
        s.closeFile();
        QFile::remove(path);
        return std::unexpected(s.writeError(ffmpeg::errorText(header)));
    }
    State* shared = state.get();
    s.converterThread = std::thread([shared] { shared->runConverter(); });
    pthread_setname_np(s.converterThread.native_handle(), "video-convert");
    s.encoderThread = std::thread([shared] { shared->runEncoder(); });
    pthread_setname_np(s.encoderThread.native_handle(), "video-encoder");
    return std::unique_ptr<LiveMovieWriter>(new LiveMovieWriter(std::move(state)));
}

bool LiveMovieWriter::isVideoReady() const {
    State& s = *state_;
    std::lock_guard lock(s.queueMutex);
    return !s.ending && int(s.queue.size()) < s.settings.videoQueueDepth;
}

bool LiveMovieWriter::appendVideo(LiveVideoFrame frame, double time) {
    State& s = *state_;
    if (s.closed || !frame.bytes || frame.width <= 0 || frame.height <= 0) return false;
    const std::int64_t pts = std::llround(time * videoTimescale);
    if (s.lastQueuedPts && pts <= *s.lastQueuedPts) return false;
    {
        std::lock_guard lock(s.queueMutex);
        if (s.ending || int(s.queue.size()) >= s.settings.videoQueueDepth) {
            ++s.refused;
            return false;
        }
        s.queue.push_back(QueuedPicture{std::move(frame), pts});
    }
    s.lastQueuedPts = pts;
    s.queueChanged.notify_one();
    return true;
}

bool LiveMovieWriter::appendAudio(std::size_t track, std::span<const float> interleaved, double time) {
    State& s = *state_;
    if (s.closed || track >= s.audio.size()) return false;
    AudioTrack& t = *s.audio[track];
    if (interleaved.size() % std::size_t(t.channels) != 0) return false;
    std::int64_t first = std::llround(time * t.rate);
    std::size_t skip = 0;
    if (!t.started) {
        // A track begins at its first sound: what lies before is silence.
        t.started = true;
        t.nextSample = std::max<std::int64_t>(0, 0);
    }
    if (first > t.nextSample) {
        // A gap (a source that paused or lost sound): silence, at most ten minutes of it at once.
        const std::int64_t gap = std::min<std::int64_t>(first - t.nextSample, std::int64_t(t.rate) * 600);
        t.pending.insert(t.pending.end(), std::size_t(gap) * std::size_t(t.channels), 0.0f);
        t.nextSample += gap;
    } else if (first < t.nextSample) {
        skip = std::size_t(
            std::min<std::int64_t>(t.nextSample - first, std::int64_t(interleaved.size()) / t.channels));
    }
    const auto kept = interleaved.subspan(skip * std::size_t(t.channels));
    t.pending.insert(t.pending.end(), kept.begin(), kept.end());
    t.nextSample += std::int64_t(kept.size()) / t.channels;
    const int frameSize = t.encoder->frame_size > 0 ? t.encoder->frame_size : 1024;
    while (t.pending.size() >= std::size_t(frameSize) * std::size_t(t.channels))
        s.encodeSound(t, frameSize);
    return true;
}

std::expected<void, MediaError> LiveMovieWriter::finish(std::optional<double> end) {
    State& s = *state_;
    if (s.closed)
        return std::unexpected(s.writeError(tr("writing has ended", "Reason a movie could not be written")));
    s.stopEncoderThread();
    avcodec_send_frame(s.videoEncoder.get(), nullptr);
    s.drainVideo();
    for (auto& track : s.audio) {
        AudioTrack& t = *track;
        const int left = int(t.pending.size() / std::size_t(t.channels));
        if (left > 0) {
            const bool small = t.encoder->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            s.encodeSound(t, small ? left : t.encoder->frame_size);
        }
        avcodec_send_frame(t.encoder.get(), nullptr);
        s.drainAudio(t);
    }
    std::lock_guard lock(s.muxMutex);
    if (!s.holding && !s.wroteVideo) {
        s.closeFile();
        QFile::remove(s.path);
        //: A movie was finished before any picture was given to it; %1 is the file name.
        return std::unexpected(MediaError{
            tr("The movie “%1” could not be written because it received no pictures.", "").arg(s.name())});
    }
    if (s.holding) {
        const std::int64_t last =
            av_rescale_q(s.heldPacket->pts, s.videoStream->time_base, AVRational{1, videoTimescale});
        std::int64_t duration = s.frameTicks;
        if (end) duration = std::max<std::int64_t>(duration, std::llround(*end * videoTimescale) - last);
        s.heldPacket->duration =
            av_rescale_q(duration, AVRational{1, videoTimescale}, s.videoStream->time_base);
        s.writePacket(s.heldPacket.get());
        s.holding = false;
    }
    if (const int trailer = av_write_trailer(s.output.get()); trailer < 0 && !s.firstError)
        s.firstError = s.writeError(ffmpeg::errorText(trailer));
    if (s.output->pb && s.output->pb->error < 0 && !s.firstError)
        s.firstError = s.writeError(ffmpeg::errorText(s.output->pb->error));
    s.closeFile();
    if (s.settings.fragmented && !s.firstError) {
        // A failed rewrite leaves the fragmented movie, which reads all the same.
        if (auto rewritten = rewriteAsOrdinaryMovie(s.path, s.settings.container, end); !rewritten)
            qCWarning(liveWriterLog) << "kept in fragments:" << rewritten.error().message;
    }
    qCDebug(liveWriterLog) << "finished" << s.name() << s.written.load() << "pictures," << s.refused.load()
                           << "refused";
    if (s.firstError) return std::unexpected(*s.firstError);
    return {};
}

void LiveMovieWriter::cancel() {
    State& s = *state_;
    if (s.closed) return;
    s.stopEncoderThread();
    s.closeFile();
    QFile::remove(s.path);
}

std::expected<void, MediaError> rewriteAsOrdinaryMovie(const QString& path, MovieContainer container,
                                                       std::optional<double> videoEnd) {
    return rewriteAsOrdinaryMovie(path, container, [videoEnd](double) { return videoEnd.value_or(0.0); });
}

std::expected<void, MediaError> rewriteAsOrdinaryMovie(const QString& path, MovieContainer container,
                                                       const std::function<double(double ownEnd)>& videoEnd) {
    ffmpeg::quietenLog();
    const QString name = ffmpeg::displayName(path);
    auto fail = [&name](const QString& reason) {
        return std::unexpected(
            MediaError{tr("The movie “%1” could not be written (%2).", "").arg(name, reason)});
    };
    auto input = ffmpeg::openInput(path);
    if (!input) return std::unexpected(input.error());
    AVFormatContext* in = input->get();

    // Beside the movie, hidden; it replaces the movie only once complete.
    const QFileInfo info(path);
    const QString temporary =
        info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".rewrite"));
    QFile::remove(temporary);
    const QByteArray url = ffmpeg::fileUrl(temporary);
    AVFormatContext* raw = nullptr;
    const char* format = container == MovieContainer::quickTime ? "mov" : "mp4";
    if (const int made = avformat_alloc_output_context2(&raw, nullptr, format, url.constData());
        made < 0 || !raw)
        return fail(ffmpeg::errorText(made));
    ffmpeg::OutputContext output(raw);
    bool hasVideo = false;
    for (unsigned i = 0; i < in->nb_streams; ++i) {
        const AVStream* from = in->streams[i];
        AVStream* to = avformat_new_stream(raw, nullptr);
        if (!to) throw std::bad_alloc();
        if (const int copied = avcodec_parameters_copy(to->codecpar, from->codecpar); copied < 0)
            return fail(ffmpeg::errorText(copied));
        to->time_base = from->time_base;
        to->avg_frame_rate = from->avg_frame_rate;
        hasVideo = hasVideo || from->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    }
    if (!hasVideo) return fail(tr("it holds no pictures", "Reason a movie could not be written"));
    if (const int opened = avio_open(&raw->pb, url.constData(), AVIO_FLAG_WRITE); opened < 0)
        return fail(ffmpeg::errorText(opened));
    auto abandon = [&output, &temporary] {
        output.reset();
        QFile::remove(temporary);
    };
    if (const int header = avformat_write_header(raw, nullptr); header < 0) {
        abandon();
        return fail(ffmpeg::errorText(header));
    }
    ffmpeg::Packet packet = ffmpeg::makePacket();
    // The newest picture waits for the next one, so that the last can be made to last until
    // `videoEnd`.
    ffmpeg::Packet heldPicture = ffmpeg::makePacket();
    bool holding = false;
    std::int64_t pictures = 0;
    double otherTracksEnd = 0; // seconds: where the sound read so far ends
    // Reading stops at the end or at the first packet that cannot be read: a torn last fragment.
    while (av_read_frame(in, packet.get()) >= 0) {
        if (packet->flags & AV_PKT_FLAG_CORRUPT) break; // cut short by the end of the file
        const AVStream* from = in->streams[packet->stream_index];
        av_packet_rescale_ts(packet.get(), from->time_base, raw->streams[packet->stream_index]->time_base);
        packet->pos = -1;
        if (from->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            ++pictures;
            if (holding) {
                if (const int written = av_interleaved_write_frame(raw, heldPicture.get()); written < 0) {
                    abandon();
                    return fail(ffmpeg::errorText(written));
                }
            }
            av_packet_move_ref(heldPicture.get(), packet.get());
            holding = true;
            continue;
        }
        if (packet->pts != AV_NOPTS_VALUE)
            otherTracksEnd =
                std::max(otherTracksEnd, double(packet->pts + packet->duration) *
                                             av_q2d(raw->streams[packet->stream_index]->time_base));
        if (const int written = av_interleaved_write_frame(raw, packet.get()); written < 0) {
            abandon();
            return fail(ffmpeg::errorText(written));
        }
    }
    if (holding && heldPicture->pts != AV_NOPTS_VALUE) {
        // A screen that stayed still sent no picture after this one: it lasts as long as the sound.
        const AVRational base = raw->streams[heldPicture->stream_index]->time_base;
        const double ownEnd =
            std::max(double(heldPicture->pts + heldPicture->duration) * av_q2d(base), otherTracksEnd);
        const double end = std::max(videoEnd ? videoEnd(ownEnd) : 0.0, otherTracksEnd);
        // The container keeps a picture's duration in 32 bits; a longer one is refused.
        constexpr std::int64_t longestPicture = std::numeric_limits<std::int32_t>::max();
        const double endTicks = std::isnan(end) ? 0.0 : end * base.den / base.num;
        const double wanted = std::clamp(endTicks - double(heldPicture->pts), 0.0, double(longestPicture));
        heldPicture->duration = std::clamp<std::int64_t>(
            std::max<std::int64_t>(heldPicture->duration, std::llround(wanted)), 0, longestPicture);
    }
    if (holding) {
        if (const int written = av_interleaved_write_frame(raw, heldPicture.get()); written < 0) {
            abandon();
            return fail(ffmpeg::errorText(written));
        }
    }
    if (pictures == 0) {
        abandon();
        return fail(tr("it holds no pictures", "Reason a movie could not be written"));
    }
    const int trailer = av_write_trailer(raw);
    const int ioError = raw->pb ? raw->pb->error : 0;
    output.reset(); // closes the file
    input->reset();
    if (trailer < 0 || ioError < 0) {
        QFile::remove(temporary);
        return fail(ffmpeg::errorText(trailer < 0 ? trailer : ioError));
    }
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return {};
}

LiveMovieStatistics LiveMovieWriter::statistics() const {
    return LiveMovieStatistics{state_->written.load(), state_->refused.load()};
}

} // namespace nembor
