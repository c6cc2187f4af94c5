#include "platform/media/VideoFrameReader.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/media/SliceScaler.h"
#include "platform/image/PicturePool.h"
#include "platform/image/Yuv420.h"

#include <QCoreApplication>
#include <QTransform>

#include <QtGlobal>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QImage's ARGB32 memory is read as BGRA bytes");

namespace nembor {

namespace {

int swsColorspace(const AVFrame* frame) {
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    default:
        return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601; // untagged: by size
    }
}

bool fullRange(const AVFrame* frame) {
    if (frame->color_range == AVCOL_RANGE_JPEG) return true;
    switch (AVPixelFormat(frame->format)) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
        return true;
    default:
        return false;
    }
}

// Decoded pictures keep their memory between frames: a movie read frame after frame would
// otherwise take fresh memory for every frame (20 MB at 2880 × 1800), whose pages fault on first
// touch. Up to 256 MB stays kept: the pictures of the frames an export keeps in flight (a dozen at
// 2880 × 1800), which come back in bursts and are asked for again a few frames later.
QImage pooledPicture(QSize size) {
    static image::PicturePool* const pool = new image::PicturePool(256u << 20); // outlives every picture
    return pool->take(size);
}

// Converts decoded frames into pictures through one scaler, keeping the colour details it was set
// up with.
struct FrameConverter {
    explicit FrameConverter(ffmpeg::SliceScaler::Threads threads) : scaler(threads) {}

    // `frame` converted to a `size` picture and turned by `transform`; on failure, the reason.
    std::expected<QImage, QString> convert(const AVFrame* frame, QSize size, const QTransform& transform) {
        SwsContext* next = scaler.context(frame->width, frame->height, AVPixelFormat(frame->format),
                                          size.width(), size.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR);
        //: Reason a movie picture could not be decoded: it could not be converted to a picture.
        const auto unconvertible = [] {
            return std::unexpected(
                QCoreApplication::translate("nembor::Media", "the picture could not be converted"));
        };
        if (!next) return unconvertible();
        if (scaler.isNew()) colorspace = -1;
        const int wanted = swsColorspace(frame);
        const bool full = fullRange(frame);
        if (wanted != colorspace || full != isFullRange) {
            sws_setColorspaceDetails(next, sws_getCoefficients(wanted), full ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            colorspace = wanted;
            isFullRange = full;
        }
        QImage image = pooledPicture(size);
        //: Reason a movie picture could not be decoded: there was no memory for it.
        if (image.isNull())
            return std::unexpected(QCoreApplication::translate("nembor::Media", "not enough memory"));
        if (!scaler.scale(frame, {image.bits(), int(image.bytesPerLine()), image.width(), image.height(),
                                  AV_PIX_FMT_BGRA}))
            return unconvertible();
        if (!transform.isIdentity()) image = image.transformed(transform);
        return image;
    }

    ffmpeg::SliceScaler scaler;
    int colorspace = -1;
    bool isFullRange = false;
};

} // namespace

struct DecodedPicture::Shared {
    ffmpeg::Frame frame;   // the decoder's frame until it is converted
    QSize size;            // of the picture, before turning
    QTransform transform;  // the turn of the display matrix, applied after converting
    std::mutex converting; // guards frame and picture
    QImage picture;        // once converted
    const std::uint64_t serial = nextSerial();

    static std::uint64_t nextSerial() {
        static std::atomic<std::uint64_t> last{0};
        return ++last;
    }

    std::expected<QImage, QString> image(FrameConverter& converter) {
        const std::lock_guard lock(converting);
        if (!picture.isNull() || !frame) return picture;
        auto made = converter.convert(frame.get(), size, transform);
        if (!made) return made;
        picture = std::move(*made);
        frame.reset(); // the decoder may use its memory again
        return picture;
    }
};

DecodedPicture::DecodedPicture(QImage picture) : shared(std::make_shared<Shared>()) {
    shared->picture = std::move(picture);
}

QImage DecodedPicture::blankPicture(QSize size) {
    return pooledPicture(size);
}

QSize DecodedPicture::size() const {
    if (!shared) return {};
    if (!shared->picture.isNull()) return shared->picture.size();
    return shared->transform.mapRect(QRect(QPoint(0, 0), shared->size)).size();
}

std::uint64_t DecodedPicture::serial() const {
    return shared ? shared->serial : 0;
}

bool DecodedPicture::withPlanes(const std::function<void(const image::Yuv420View&)>& use) const {
    if (!shared) return false;
    const std::lock_guard lock(shared->converting);
    const AVFrame* frame = shared->frame.get();
    if (!frame || !shared->transform.isIdentity() || shared->size != QSize(frame->width, frame->height))
        return false;
    const auto format = AVPixelFormat(frame->format);
    if (format != AV_PIX_FMT_YUV420P && format != AV_PIX_FMT_YUVJ420P) return false;
    image::YuvColours colours;
    switch (swsColorspace(frame)) {
    case SWS_CS_FCC:
        colours = {0.30, 0.11, false};
        break;
    case SWS_CS_SMPTE240M:
        colours = {0.212, 0.087, false};
        break;
    case SWS_CS_BT2020:
        colours = {0.2627, 0.0593, false};
        break;
    case SWS_CS_ITU601:
        colours = {0.299, 0.114, false};
        break;
    default:
        break;
    }
    colours.fullRange = fullRange(frame);
    use(image::Yuv420View{frame->data[0], frame->data[1], frame->data[2], frame->linesize[0],
                          frame->linesize[1], frame->linesize[2], frame->width, frame->height, colours});
    return true;
}

QImage DecodedPicture::image() const {
    if (!shared) return {};
    // Pictures convert one per thread, several threads at once: each thread keeps its own context.
    thread_local FrameConverter converter(ffmpeg::SliceScaler::Threads::callingThread);
    return shared->image(converter).value_or(QImage());
}

struct VideoFrameReader::State {
    QString path;
    VideoFrameReaderSettings settings;
    ffmpeg::InputContext input;
    AVStream* stream = nullptr;
    ffmpeg::CodecContext decoder;
    ffmpeg::Packet packet = ffmpeg::makePacket();
    double startTime = 0;
    double frameDuration = 1.0 / 30;
    QTransform transform; // linear part of the display matrix, or identity

    // The frame last returned (time not after the last request), and the frame decoded after it.
    std::shared_ptr<DecodedPicture::Shared> held;
    double heldTime = 0;
    // When the next frame is known to come at heldEnd, the time the held frame's duration ends
    // (see endOf); otherwise −∞.
    double heldEnd = -std::numeric_limits<double>::infinity();
    // The container gives every frame's exact duration (a QuickTime or MPEG-4 sample table).
    bool exactDurations = false;
    ffmpeg::Frame pending = ffmpeg::makeFrame();
    bool hasPending = false;
    double pendingTime = 0;
    bool drainSent = false; // the end of the file reached the decoder
    double lastDecodedTime = -std::numeric_limits<double>::infinity();

    FrameConverter converter{ffmpeg::SliceScaler::Threads::several};

    MediaError error(const QString& reason) const {
        //: Decoding a movie's picture failed; %1 is the file name, %2 the reason.
        return MediaError{QCoreApplication::translate(
                              "nembor::Media", "A picture of the movie “%1” could not be decoded (%2).")
                              .arg(ffmpeg::displayName(path), reason)};
    }

    // A frame's time stamp, in the stream's time base; AV_NOPTS_VALUE when it has none.
    static std::int64_t stampOf(const AVFrame* frame) {
        return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    }

    double timeOf(const AVFrame* frame) {
        const std::int64_t stamp = stampOf(frame);
        if (stamp == AV_NOPTS_VALUE) return lastDecodedTime + frameDuration;
        return double(stamp) * av_q2d(stream->time_base);
    }

    // Where the frame shown after `frame` starts, when that is known without decoding it: in a
    // track whose frames are decoded in the order they show (no reordering) and whose container
    // gives each frame's exact duration, the next frame starts where this one's duration ends.
    // Otherwise −∞: only decoding the next frame tells.
    double endOf(const AVFrame* frame) const {
        constexpr double unknown = -std::numeric_limits<double>::infinity();
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
        const std::int64_t duration = frame->duration;
#else
        const std::int64_t duration = frame->pkt_duration;
#endif
        const std::int64_t stamp = stampOf(frame);
        if (!exactDurations || duration <= 0 || stamp == AV_NOPTS_VALUE || decoder->has_b_frames != 0 ||
            stream->codecpar->video_delay != 0)
            return unknown;
        return double(stamp + duration) * av_q2d(stream->time_base);
    }

    // Decodes the next frame of the track into `pending`; false at the end of the track.
    std::expected<bool, MediaError> decodeNext() {
        while (true) {
            const int received = avcodec_receive_frame(decoder.get(), pending.get());
            if (received == 0) {
                pendingTime = timeOf(pending.get());
                lastDecodedTime = pendingTime;
                hasPending = true;
                return true;
            }
            if (received == AVERROR_EOF) return false;
            if (received != AVERROR(EAGAIN)) return std::unexpected(error(ffmpeg::errorText(received)));
            if (drainSent) return false;
            const int read = av_read_frame(input.get(), packet.get());
            if (read < 0) {
                if (read != AVERROR_EOF && !avio_feof(input->pb))
                    return std::unexpected(error(ffmpeg::errorText(read)));
                avcodec_send_packet(decoder.get(), nullptr);
                drainSent = true;
                continue;
            }
            if (packet->stream_index == stream->index) {
                // A damaged packet is skipped; the decoder picks up again at the next good one.
                avcodec_send_packet(decoder.get(), packet.get());
            }
            av_packet_unref(packet.get());
        }
    }

    void promotePending() {
        auto next = std::make_shared<DecodedPicture::Shared>();
        const ffmpeg::DisplayConversion made = conversion(QSize(pending->width, pending->height));
        next->size = made.size;
        next->transform = made.turn;
        heldEnd = endOf(pending.get());
        next->frame = std::exchange(pending, ffmpeg::makeFrame());
        held = std::move(next);
        heldTime = pendingTime;
        hasPending = false;
    }

    void seek(double seconds) {
        const auto stamp = std::int64_t(std::floor(seconds / av_q2d(stream->time_base)));
        if (av_seek_frame(input.get(), stream->index, stamp, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(input.get(), stream->index,
                          stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                          AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(decoder.get());
        drainSent = false;
        held.reset();
        hasPending = false;
        lastDecodedTime = -std::numeric_limits<double>::infinity();
    }

    // True when the key frame at or before `seconds` lies after what has been decoded, so that
    // decoding on would cost more than seeking.
    bool keyFrameAhead(double seconds) {
        if (avformat_index_get_entries_count(stream) <= 0) return seconds - lastDecodedTime > 2.0;
        const auto stamp = std::int64_t(std::floor(seconds / av_q2d(stream->time_base)));
        const AVIndexEntry* entry =
            avformat_index_get_entry_from_timestamp(stream, stamp, AVSEEK_FLAG_BACKWARD);
        if (!entry) return false;
        return double(entry->timestamp) * av_q2d(stream->time_base) > lastDecodedTime + 1e-6;
    }

    // How a frame of `coded` pixels is converted and turned.
    ffmpeg::DisplayConversion conversion(QSize coded) const {
        return ffmpeg::displayConversion(coded, transform, settings.maximumSize);
    }

    std::expected<VideoFrame, MediaError> heldFrame() {
        auto image = held->image(converter);
        if (!image) return std::unexpected(error(image.error()));
        return VideoFrame{std::move(*image), heldTime};
    }

    // Decodes up to the picture shown at `seconds` (see frameAt) and holds it; returns early,
    // holding what it has, once `stop` says so.
    std::expected<void, MediaError> reach(double seconds, double tolerance, const StopCheck& stop = {});
};

VideoFrameReader::VideoFrameReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
VideoFrameReader::~VideoFrameReader() = default;

std::expected<std::unique_ptr<VideoFrameReader>, MediaError>
VideoFrameReader::open(const QString& path, VideoFrameReaderSettings settings) {
    auto input = ffmpeg::openInput(path);
    if (!input) return std::unexpected(input.error());
    auto state = std::make_unique<State>();
    state->path = path;
    state->settings = settings;
    state->input = std::move(*input);
    int seen = 0;
    for (unsigned i = 0; i < state->input->nb_streams; ++i) {
        AVStream* stream = state->input->streams[i];
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO ||
            (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (seen++ == settings.videoTrack) {
            state->stream = stream;
            break;
        }
    }
    if (!state->stream) {
        //: A movie has no video track to take pictures from; %1 is the file name.
        return std::unexpected(
            MediaError{QCoreApplication::translate("nembor::Media", "The movie “%1” has no video track.")
                           .arg(ffmpeg::displayName(path))});
    }
    for (unsigned i = 0; i < state->input->nb_streams; ++i)
        if (state->input->streams[i] != state->stream) state->input->streams[i]->discard = AVDISCARD_ALL;
    auto decoder = ffmpeg::openDecoder(state->stream, path, settings.decoderThreads);
    if (!decoder) return std::unexpected(decoder.error());
    state->decoder = std::move(*decoder);
    const ffmpeg::VideoStreamTiming timing =
        ffmpeg::videoStreamTiming(state->stream, settings.appliesPreferredTransform);
    state->exactDurations = QLatin1String(state->input->iformat->name).startsWith(QLatin1String("mov,"));
    state->startTime = timing.startTime;
    state->frameDuration = timing.frameDuration;
    state->transform = timing.transform;
    return std::unique_ptr<VideoFrameReader>(new VideoFrameReader(std::move(state)));
}

QSize VideoFrameReader::outputSize() const {
    const QSize coded(state_->stream->codecpar->width, state_->stream->codecpar->height);
    const ffmpeg::DisplayConversion made = state_->conversion(coded);
    return made.turn.mapRect(QRect(QPoint(0, 0), made.size)).size();
}

std::expected<void, MediaError> VideoFrameReader::State::reach(double seconds, double tolerance,
                                                               const StopCheck& stop) {
    State& s = *this;
    if (std::isnan(seconds)) seconds = 0;
    tolerance = std::isnan(tolerance) ? 0.0 : std::max(tolerance, 0.0);
    constexpr double epsilon = 1e-9;

    // Go on from what is decoded when the time lies ahead and no key frame comes first; else seek.
    bool seeked = false;
    const bool canContinue =
        s.held ? s.heldTime <= seconds + epsilon
               : s.lastDecodedTime == -std::numeric_limits<double>::infinity() && !s.hasPending;
    double target = seconds;
    double step = 1.0;
    if (!canContinue || s.keyFrameAhead(seconds)) {
        s.seek(target);
        seeked = true;
    }
    for (int attempt = 0;; ++attempt) {
        while (true) {
            if (s.held && tolerance > 0 && seconds - s.heldTime <= tolerance) return {};
            // The held frame shows at `seconds` when the next one is known to start after it:
            // no need to decode that one to find out.
            if (s.held && s.heldTime <= seconds + epsilon && s.heldEnd > seconds + epsilon) return {};
            if (!s.hasPending) {
                auto decoded = s.decodeNext();
                if (!decoded) return std::unexpected(decoded.error());
                if (!*decoded) break;
            }
            const bool withinTolerance = tolerance > 0 && std::abs(s.pendingTime - seconds) <= tolerance;
            if (s.pendingTime > seconds + epsilon && !withinTolerance) break;
            s.promotePending();
            if (withinTolerance) return {};
            if (stop && stop()) return {};
        }
        if (s.held) return {};
        // Nothing at or before the time. A seek can land on a key frame shown after the time (its
        // decoding time came first); seek further back until the start of the track.
        if (seeked && target > s.startTime && attempt < 12) {
            target = std::max(s.startTime, seconds - step);
            step *= 2;
            s.seek(target);
            continue;
        }
        if (s.hasPending) { // the time lies before the first frame
            s.promotePending();
            return {};
        }
        //: A movie holds no picture that could be shown; %1 is the file name.
        return std::unexpected(
            MediaError{QCoreApplication::translate("nembor::Media", "The movie “%1” holds no picture.")
                           .arg(ffmpeg::displayName(s.path))});
    }
}

std::expected<VideoFrame, MediaError> VideoFrameReader::frameAt(double seconds, double tolerance) {
    if (auto reached = state_->reach(seconds, tolerance); !reached) return std::unexpected(reached.error());
    return state_->heldFrame();
}

std::expected<DecodedPicture, MediaError> VideoFrameReader::pictureAt(double seconds, const StopCheck& stop) {
    if (auto reached = state_->reach(seconds, 0, stop); !reached) return std::unexpected(reached.error());
    DecodedPicture picture;
    picture.shared = state_->held;
    return picture;
}

std::expected<std::optional<VideoFrame>, MediaError> VideoFrameReader::nextFrame() {
    State& s = *state_;
    if (!s.hasPending) {
        auto decoded = s.decodeNext();
        if (!decoded) return std::unexpected(decoded.error());
        if (!*decoded) return std::optional<VideoFrame>();
    }
    s.promotePending();
    auto frame = s.heldFrame();
    if (!frame) return std::unexpected(frame.error());
    return std::optional<VideoFrame>(std::move(*frame));
}

} // namespace nembor
