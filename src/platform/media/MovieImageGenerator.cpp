#include "platform/media/MovieImageGenerator.h"

#include "platform/media/FFmpegSupport.h"
#include "platform/image/PaddedPicture.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QCoreApplication>
#include <QTransform>

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QImage's ARGB32 memory is written as BGRA bytes");

namespace nembor {

namespace {

constexpr double kSameTime = 1e-9;
// At most this many pictures are kept for a descending run; earlier ones of a very long group of
// pictures are decoded again when they are asked for.
constexpr std::size_t kMaximumKept = 150;

int colorspaceOf(const AVFrame* frame) {
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    default:
        return frame->height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool isFullRange(const AVFrame* frame) {
    return frame->color_range == AVCOL_RANGE_JPEG || frame->format == AV_PIX_FMT_YUVJ420P ||
           frame->format == AV_PIX_FMT_YUVJ422P || frame->format == AV_PIX_FMT_YUVJ444P;
}

// Whether the frame's first plane is its brightness, 8 bits a pixel at the frame's own size (the
// planar and semi-planar YUV formats that decoders give).
bool hasLumaPlane(const AVFrame* frame) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    return format &&
           !(format->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                              AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BE)) &&
           format->nb_components >= 1 && format->comp[0].plane == 0 && format->comp[0].step == 1 &&
           format->comp[0].offset == 0 && format->comp[0].shift == 0 && format->comp[0].depth == 8;
}

// The frame's brightness plane copied into `image` (8-bit grey of the frame's size), stretched from
// video range (16 to 235) to full range where the frame has video range: × 255/219 in 8.8 fixed
// point, as the scaler does it.
void copyLuma(const AVFrame* frame, bool fullRange, QImage& image) {
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t* from = frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0];
        uchar* to = image.scanLine(y);
        if (fullRange) {
            std::copy_n(from, frame->width, to);
            continue;
        }
        for (int x = 0; x < frame->width; ++x)
            to[x] = uchar(std::clamp(((int(from[x]) - 16) * 298 + 128) >> 8, 0, 255));
    }
}

} // namespace

struct MovieImageGenerator::State {
    QString path;
    MovieImageGeneratorSettings settings;
    ffmpeg::InputContext input;
    AVStream* stream = nullptr;
    ffmpeg::CodecContext decoder;
    ffmpeg::Packet packet = ffmpeg::makePacket();
    double startTime = 0;
    double frameDuration = 1.0 / 30;
    QTransform transform;

    // `held` is the last decoded frame whose time is not after the last request; `pending` the
    // frame decoded after it.
    ffmpeg::Frame held = ffmpeg::makeFrame();
    bool hasHeld = false;
    double heldTime = 0;
    ffmpeg::Frame pending = ffmpeg::makeFrame();
    bool hasPending = false;
    double pendingTime = 0;
    bool drainSent = false;
    bool atEnd = false;
    bool decodedAny = false;
    double lastDecodedTime = -std::numeric_limits<double>::infinity();
    int seeks = 0;
    std::function<bool()> shouldStop;

    ffmpeg::ScaleContext scaler;
    int scalerColorspace = -1;
    bool scalerFullRange = false;

    bool descending = false;                       // the announced times go back in time
    std::vector<double> announced;                 // times still to be requested, in request order
    std::vector<std::pair<double, QImage>> kept;   // pictures of announced times, decoded already
    std::vector<std::pair<double, double>> keptAt; // (announced time, picture time) of `kept`

    MediaError error(const QString& reason) const {
        //: Decoding a movie's picture failed; %1 is the file name, %2 the reason.
        return MediaError{QCoreApplication::translate(
                              "nembor::Media", "A picture of the movie “%1” could not be decoded (%2).")
                              .arg(ffmpeg::displayName(path), reason)};
    }

    MediaError noPicture(double seconds) const {
        //: A movie has no picture at a time; %1 is the file name, %2 the time in seconds.
        return MediaError{
            QCoreApplication::translate("nembor::Media", "The movie “%1” has no picture at %2 s.")
                .arg(ffmpeg::displayName(path))
                .arg(seconds, 0, 'f', 2)};
    }

    MediaError stopped() const {
        //: Reason a movie picture was not decoded: a newer request replaced it.
        return error(QCoreApplication::translate("nembor::Media", "no longer wanted"));
    }

    double timeOf(const AVFrame* frame) const {
        std::int64_t stamp = frame->best_effort_timestamp;
        if (stamp == AV_NOPTS_VALUE) stamp = frame->pts;
        if (stamp == AV_NOPTS_VALUE) return lastDecodedTime + frameDuration;
        return double(stamp) * av_q2d(stream->time_base);
    }

    // Decodes the next frame into `pending`; false at the end of the track.
    std::expected<bool, MediaError> decodeNext() {
        while (true) {
            const int received = avcodec_receive_frame(decoder.get(), pending.get());
            if (received == 0) {
                pendingTime = timeOf(pending.get());
                lastDecodedTime = pendingTime;
                hasPending = true;
                decodedAny = true;
                return true;
            }
            if (received == AVERROR_EOF) {
                atEnd = true;
                return false;
            }
            if (received != AVERROR(EAGAIN)) return std::unexpected(error(ffmpeg::errorText(received)));
            if (drainSent) {
                atEnd = true;
                return false;
            }
            const int read = av_read_frame(input.get(), packet.get());
            if (read < 0) {
                if (read != AVERROR_EOF && !avio_feof(input->pb))
                    return std::unexpected(error(ffmpeg::errorText(read)));
                avcodec_send_packet(decoder.get(), nullptr);
                drainSent = true;
                continue;
            }
            // A damaged packet is skipped; the decoder picks up again at the next good one.
            if (packet->stream_index == stream->index) avcodec_send_packet(decoder.get(), packet.get());
            av_packet_unref(packet.get());
        }
    }

    void promotePending() {
        std::swap(held, pending);
        av_frame_unref(pending.get());
        hasHeld = true;
        heldTime = pendingTime;
        hasPending = false;
    }

    void seek(double seconds) {
        ++seeks;
        const auto stamp = std::int64_t(std::floor(seconds / av_q2d(stream->time_base)));
        if (av_seek_frame(input.get(), stream->index, stamp, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(input.get(), stream->index,
                          stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time,
                          AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(decoder.get());
        drainSent = false;
        atEnd = false;
        hasHeld = false;
        hasPending = false;
        lastDecodedTime = -std::numeric_limits<double>::infinity();
    }

    // True when a key frame lies between what is decoded and the time, so that jumping to it
    // costs less than decoding on.
    bool keyFrameAhead(double seconds) const {
        if (avformat_index_get_entries_count(stream) <= 0) return seconds - lastDecodedTime > 2.0;
        const auto stamp = std::int64_t(std::floor(seconds / av_q2d(stream->time_base)));
        const AVIndexEntry* entry =
            avformat_index_get_entry_from_timestamp(stream, stamp, AVSEEK_FLAG_BACKWARD);
        return entry && double(entry->timestamp) * av_q2d(stream->time_base) > lastDecodedTime + 1e-6;
    }

    std::expected<QImage, MediaError> convert(const AVFrame* frame) {
        const ffmpeg::DisplayConversion made =
            ffmpeg::displayConversion(QSize(frame->width, frame->height), transform, settings.maximumSize);
        const QSize size = made.size;
        if (settings.grey && size == QSize(frame->width, frame->height) && hasLumaPlane(frame)) {
            // Grey at the frame's own size is its brightness plane: no scaler needed.
            QImage image(size, QImage::Format_Grayscale8);
            //: Reason a movie picture could not be decoded: there was no memory for it.
            if (image.isNull())
                return std::unexpected(
                    error(QCoreApplication::translate("nembor::Media", "not enough memory")));
            copyLuma(frame, isFullRange(frame), image);
            if (!made.turn.isIdentity()) image = image.transformed(made.turn);
            return image;
        }
        SwsContext* next = sws_getCachedContext(scaler.release(), frame->width, frame->height,
                                                AVPixelFormat(frame->format), size.width(), size.height(),
                                                settings.grey ? AV_PIX_FMT_GRAY8 : AV_PIX_FMT_BGRA,
                                                SWS_BILINEAR, nullptr, nullptr, nullptr);
        //: Reason a movie picture could not be decoded: it could not be converted to a picture.
        if (!next)
            return std::unexpected(
                error(QCoreApplication::translate("nembor::Media", "the picture could not be converted")));
        if (next != scaler.get()) scalerColorspace = -1;
        scaler.reset(next);
        const int colorspace = colorspaceOf(frame);
        const bool full = isFullRange(frame);
        if (colorspace != scalerColorspace || full != scalerFullRange) {
            sws_setColorspaceDetails(scaler.get(), sws_getCoefficients(colorspace), full ? 1 : 0,
                                     sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
            scalerColorspace = colorspace;
            scalerFullRange = full;
        }
        // The scaler writes past the end of each line at many widths: into padded memory only.
        QImage image = settings.grey ? image::paddedPicture(size, QImage::Format_Grayscale8)
                                     : image::paddedPicture(size);
        //: Reason a movie picture could not be decoded: there was no memory for it.
        if (image.isNull())
            return std::unexpected(error(QCoreApplication::translate("nembor::Media", "not enough memory")));
        uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
        int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
        sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
        if (!made.turn.isIdentity()) image = image.transformed(made.turn);
        return image;
    }

    // Keeps the held picture for every announced time before `request` that it shows: times from
    // the held frame's time up to (not including) the next frame's time, or to the request.
    std::expected<void, MediaError> keepHeldFor(double request) {
        if (!hasHeld || !descending) return {};
        const double until = hasPending ? std::min(pendingTime, request) : request;
        QImage picture;
        for (double u : announced) {
            if (u < heldTime - kSameTime || u >= until - kSameTime) continue;
            if (std::ranges::any_of(keptAt,
                                    [&](const auto& k) { return std::abs(k.first - u) <= kSameTime; }))
                continue;
            if (picture.isNull()) {
                auto converted = convert(held.get());
                if (!converted) return std::unexpected(converted.error());
                picture = std::move(*converted);
            }
            kept.emplace_back(u, picture);
            keptAt.emplace_back(u, heldTime);
        }
        while (kept.size() > kMaximumKept) { // the earliest go first: they are asked for last
            const auto earliest = std::ranges::min_element(keptAt, {}, &std::pair<double, double>::first);
            const auto index = earliest - keptAt.begin();
            kept.erase(kept.begin() + index);
            keptAt.erase(earliest);
        }
        return {};
    }

    std::optional<VideoFrame> takeKept(double seconds) {
        for (std::size_t i = 0; i < kept.size(); ++i) {
            if (std::abs(kept[i].first - seconds) > kSameTime) continue;
            VideoFrame frame{kept[i].second, keptAt[i].second};
            // A time announced twice (a run that ends on its own last step) is served twice.
            if (std::ranges::none_of(announced,
                                     [&](double u) { return std::abs(u - seconds) <= kSameTime; })) {
                kept.erase(kept.begin() + std::ptrdiff_t(i));
                keptAt.erase(keptAt.begin() + std::ptrdiff_t(i));
            }
            return frame;
        }
        return std::nullopt;
    }

    void forget(double seconds) {
        const auto it =
            std::ranges::find_if(announced, [&](double u) { return std::abs(u - seconds) <= kSameTime; });
        if (it != announced.end()) announced.erase(it);
    }

    std::expected<VideoFrame, MediaError> decodeAt(double seconds) {
        const bool canGoOn = decodedAny ? hasHeld && heldTime <= seconds + kSameTime && !atEnd : true;
        double target = seconds;
        if (!canGoOn || keyFrameAhead(seconds)) seek(target);
        double step = 1.0;
        for (int attempt = 0;; ++attempt) {
            while (true) {
                if (shouldStop && shouldStop()) return std::unexpected(stopped());
                if (!hasPending) {
                    auto decoded = decodeNext();
                    if (!decoded) return std::unexpected(decoded.error());
                    if (!*decoded) break;
                }
                if (auto k = keepHeldFor(seconds); !k) return std::unexpected(k.error());
                if (pendingTime > seconds + kSameTime) break;
                promotePending();
            }
            if (hasHeld) {
                if (!hasPending && seconds - heldTime > frameDuration + settings.tolerance)
                    return std::unexpected(noPicture(seconds)); // past the end of the track
                if (auto k = keepHeldFor(seconds); !k) return std::unexpected(k.error());
                auto picture = convert(held.get());
                if (!picture) return std::unexpected(picture.error());
                return VideoFrame{std::move(*picture), heldTime};
            }
            // Nothing at or before the time: a seek can land on a key frame shown after it. Go
            // further back, up to the start of the track.
            if (target > startTime + kSameTime && attempt < 10) {
                target = std::max(startTime, seconds - step);
                seek(target);
                step *= 2;
                continue;
            }
            if (hasPending && pendingTime - seconds <= settings.tolerance) { // just before the first frame
                promotePending();
                auto picture = convert(held.get());
                if (!picture) return std::unexpected(picture.error());
                return VideoFrame{std::move(*picture), heldTime};
            }
            return std::unexpected(noPicture(seconds));
        }
    }
};

MovieImageGenerator::MovieImageGenerator(std::unique_ptr<State> state) : state_(std::move(state)) {}
MovieImageGenerator::~MovieImageGenerator() = default;

std::expected<std::unique_ptr<MovieImageGenerator>, MediaError>
MovieImageGenerator::open(const QString& path, MovieImageGeneratorSettings settings) {
    ffmpeg::quietenLog();
    auto input = ffmpeg::openInput(path);
    if (!input) return std::unexpected(input.error());
    auto state = std::make_unique<State>();
    state->path = path;
    state->settings = settings;
    state->input = std::move(*input);
    for (unsigned i = 0; i < state->input->nb_streams; ++i) {
        AVStream* stream = state->input->streams[i];
        if (!state->stream && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            state->stream = stream;
        else
            stream->discard = AVDISCARD_ALL;
    }
    if (!state->stream) {
        //: A movie has no video track to take pictures from; %1 is the file name.
        return std::unexpected(
            MediaError{QCoreApplication::translate("nembor::Media", "The movie “%1” has no video track.")
                           .arg(ffmpeg::displayName(path))});
    }
    auto decoder = ffmpeg::openDecoder(state->stream, path);
    if (!decoder) return std::unexpected(decoder.error());
    state->decoder = std::move(*decoder);
    const ffmpeg::VideoStreamTiming timing =
        ffmpeg::videoStreamTiming(state->stream, settings.appliesPreferredTransform);
    state->startTime = timing.startTime;
    state->frameDuration = timing.frameDuration;
    state->transform = timing.transform;
    return std::unique_ptr<MovieImageGenerator>(new MovieImageGenerator(std::move(state)));
}

void MovieImageGenerator::willRequest(std::span<const double> times) {
    state_->announced.assign(times.begin(), times.end());
    state_->descending = times.size() >= 2 && times[0] > times[1];
    state_->kept.clear();
    state_->keptAt.clear();
}

std::expected<VideoFrame, MediaError> MovieImageGenerator::imageAt(double seconds) {
    State& s = *state_;
    if (!std::isfinite(seconds)) return std::unexpected(s.noPicture(0));
    s.forget(seconds);
    if (auto frame = s.takeKept(seconds)) return std::move(*frame);
    return s.decodeAt(seconds);
}

int MovieImageGenerator::seekCount() const {
    return state_->seeks;
}

void MovieImageGenerator::setStopCheck(std::function<bool()> shouldStop) {
    state_->shouldStop = std::move(shouldStop);
}

} // namespace nembor
