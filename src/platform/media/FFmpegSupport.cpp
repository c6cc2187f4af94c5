#include "platform/media/FFmpegSupport.h"
#include "platform/core/LargeMemory.h"
#include "platform/core/Logging.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace nembor::ffmpeg {

namespace {

// The picture planes of a video decoder, from memory mapped in huge pages (see LargeMemory.h) and
// kept in one pool per plane size for the decoder's life. A decoder fills dozens of reference and
// work pictures at its start; libavcodec's own allocator zeroes each in fresh 4 KB pages, which on
// a virtual machine held a large recording's first frame back by a third of a second. Planes start
// zeroed, as libavcodec's do (a damaged stream may leave parts of a picture unwritten), but the
// large ones cost no clearing: fresh mapped memory is zero already.
class PicturePlanes {
public:
    PicturePlanes() = default;
    PicturePlanes(const PicturePlanes&) = delete;
    PicturePlanes& operator=(const PicturePlanes&) = delete;
    ~PicturePlanes() {
        // Planes still held by pictures go back to the system when those are dropped.
        for (Pool& pool : pools)
            av_buffer_pool_uninit(&pool.buffers);
    }

    AVBufferRef* plane(std::size_t bytes) {
        AVBufferPool* buffers = nullptr;
        {
            const std::lock_guard guard(lock);
            for (const Pool& pool : pools)
                if (pool.bytes == bytes) buffers = pool.buffers;
            if (!buffers) {
                buffers = av_buffer_pool_init2(bytes, nullptr, &PicturePlanes::allocate, nullptr);
                if (!buffers) return nullptr;
                pools.push_back(Pool{bytes, buffers});
            }
        }
        return av_buffer_pool_get(buffers);
    }

private:
    static AVBufferRef* allocate(void*, std::size_t bytes) {
        void* memory = allocateLargeZeroed(bytes);
        if (!memory) return nullptr;
        AVBufferRef* buffer = av_buffer_create(
            static_cast<std::uint8_t*>(memory), bytes,
            [](void* size, std::uint8_t* data) { freeLarge(data, reinterpret_cast<std::size_t>(size)); },
            reinterpret_cast<void*>(bytes), 0);
        if (!buffer) freeLarge(memory, bytes);
        return buffer;
    }

    struct Pool {
        std::size_t bytes;
        AVBufferPool* buffers;
    };
    std::mutex lock;
    std::vector<Pool> pools; // guarded by lock; one for each plane size the decoder asked for
};

// A decoder's picture in PicturePlanes, laid out as libavcodec lays out its own: the width widened
// until every plane's row length meets the decoder's alignment, the height as the decoder asks,
// and spare bytes after each plane for vector reads past its end. Pictures the pools do not suit
// (hardware frames, palettes) come from libavcodec's allocator.
int pooledPicture(AVCodecContext* context, AVFrame* frame, int flags) {
    auto* planes = static_cast<PicturePlanes*>(context->opaque);
    const auto format = AVPixelFormat(frame->format);
    const AVPixFmtDescriptor* description = av_pix_fmt_desc_get(format);
    if (!planes || !description || context->hw_frames_ctx || frame->width < 1 || frame->height < 1 ||
        (description->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return avcodec_default_get_buffer2(context, frame, flags);
    int width = frame->width, height = frame->height;
    int alignment[AV_NUM_DATA_POINTERS] = {}; // libavcodec sets the first four only
    avcodec_align_dimensions2(context, &width, &height, alignment);
    int lineSizes[4] = {};
    for (bool aligned = false; !aligned;) {
        if (av_image_fill_linesizes(lineSizes, format, width) < 0) return AVERROR(EINVAL);
        aligned = true;
        for (int i = 0; i < 4; ++i)
            if (alignment[i] > 0 && lineSizes[i] % alignment[i] != 0) aligned = false;
        if (!aligned) width += width & ~(width - 1);
        if (width > (1 << 16)) return avcodec_default_get_buffer2(context, frame, flags);
    }
    std::ptrdiff_t strides[4];
    for (int i = 0; i < 4; ++i)
        strides[i] = lineSizes[i];
    std::size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, height, strides) < 0) return AVERROR(EINVAL);
    int largestAlignment = 1;
    for (int a : alignment)
        largestAlignment = std::max(largestAlignment, a);
    for (int i = 0; i < 4 && sizes[i] > 0; ++i) {
        frame->buf[i] = planes->plane(sizes[i] + 16 + std::size_t(largestAlignment) - 1);
        if (!frame->buf[i]) {
            av_frame_unref(frame);
            return AVERROR(ENOMEM);
        }
        frame->data[i] = frame->buf[i]->data;
        frame->linesize[i] = lineSizes[i];
    }
    frame->extended_data = frame->data;
    return 0;
}

} // namespace

void CodecContextDeleter::operator()(AVCodecContext* context) const {
    PicturePlanes* planes = context && context->get_buffer2 == &pooledPicture
                                ? static_cast<PicturePlanes*>(context->opaque)
                                : nullptr;
    avcodec_free_context(&context);
    delete planes;
}

Frame makeFrame() {
    Frame frame{av_frame_alloc()};
    if (!frame) throw std::bad_alloc();
    return frame;
}

Packet makePacket() {
    Packet packet{av_packet_alloc()};
    if (!packet) throw std::bad_alloc();
    return packet;
}

void quietenLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_ERROR); });
}

QString errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

QByteArray fileUrl(const QString& path) {
    return QByteArrayLiteral("file:") + QFile::encodeName(QFileInfo(path).absoluteFilePath());
}

QString displayName(const QString& path) {
    return QFileInfo(path).fileName();
}

// The containers a package movie or an imported movie or sound can be. Anything else, above all
// the playlist and concatenation demuxers that read other files named inside the file, is refused.
constexpr const char* allowedDemuxers = "mov,matroska,webm,avi,wav,w64,aiff,caf,mp3,flac,ogg,aac";

std::expected<InputContext, MediaError> openInput(const QString& path) {
    quietenLog();
    if (!QFileInfo(path).isFile()) {
        //: A movie file to be read does not exist; %1 is its file name.
        return std::unexpected(
            MediaError{QCoreApplication::translate("nembor::Media", "The movie “%1” could not be found.")
                           .arg(displayName(path))});
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", allowedDemuxers, 0);
    AVFormatContext* raw = nullptr;
    const QByteArray url = fileUrl(path);
    const int opened = avformat_open_input(&raw, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        qCWarning(logPlatformMedia) << "cannot open" << path << errorText(opened);
        //: A movie file could not be opened; %1 is its file name, %2 the reason.
        return std::unexpected(MediaError{
            QCoreApplication::translate("nembor::Media", "The movie “%1” could not be opened (%2).")
                .arg(displayName(path), errorText(opened))});
    }
    InputContext context{raw};
    if (const int found = avformat_find_stream_info(context.get(), nullptr); found < 0) {
        qCWarning(logPlatformMedia) << "cannot read the streams of" << path << errorText(found);
        //: The tracks of a movie file could not be read; %1 is its file name, %2 the reason.
        return std::unexpected(
            MediaError{QCoreApplication::translate("nembor::Media",
                                                   "The tracks of the movie “%1” could not be read (%2).")
                           .arg(displayName(path), errorText(found))});
    }
    return context;
}

std::expected<CodecContext, MediaError> openDecoder(const AVStream* stream, const QString& path,
                                                    int threads) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        qCWarning(logPlatformMedia) << "no decoder for" << avcodec_get_name(stream->codecpar->codec_id)
                                    << "in" << path;
        //: A movie holds a track in a format with no decoder here; %1 is the file name, %2 the format.
        return std::unexpected(MediaError{
            QCoreApplication::translate(
                "nembor::Media", "The movie “%1” uses the format “%2”, which this computer cannot decode.")
                .arg(displayName(path), QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id)))});
    }
    CodecContext context{avcodec_alloc_context3(codec)};
    if (!context) throw std::bad_alloc();
    int result = avcodec_parameters_to_context(context.get(), stream->codecpar);
    if (result >= 0) {
        context->pkt_timebase = stream->time_base;
        context->thread_count = std::max(threads, 0); // 0: as many as the machine has
        if (context->codec_type == AVMEDIA_TYPE_VIDEO && (codec->capabilities & AV_CODEC_CAP_DR1)) {
            context->opaque = new PicturePlanes;
            context->get_buffer2 = &pooledPicture;
        }
        result = avcodec_open2(context.get(), codec, nullptr);
    }
    if (result < 0) {
        qCWarning(logPlatformMedia) << "cannot start the decoder for" << path << errorText(result);
        //: A decoder for a movie's track could not be started; %1 is the file name, %2 the reason.
        return std::unexpected(MediaError{
            QCoreApplication::translate("nembor::Media", "The movie “%1” could not be decoded (%2).")
                .arg(displayName(path), errorText(result))});
    }
    return context;
}

namespace {

const char* presetName(VideoEncoding::Speed speed) {
    switch (speed) {
    case VideoEncoding::Speed::standard:
        return "medium";
    case VideoEncoding::Speed::fast:
        return "veryfast";
    case VideoEncoding::Speed::realtime:
        return "ultrafast";
    }
    return "medium";
}

} // namespace

void setUpVideoEncoder(AVCodecContext* encoder, const VideoEncoding& video, int timescale, bool globalHeader,
                       bool hevc) {
    encoder->width = video.width;
    encoder->height = video.height;
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->sample_aspect_ratio = AVRational{1, 1};
    encoder->time_base = AVRational{1, timescale};
    encoder->framerate = av_d2q(video.frameRate, 100000);
    if (video.averageBitRate) encoder->bit_rate = *video.averageBitRate;
    if (video.maxKeyFrameInterval) encoder->gop_size = *video.maxKeyFrameInterval;
    if (!video.allowFrameReordering) encoder->max_b_frames = 0;
    if (video.bt709Colour) {
        encoder->color_primaries = AVCOL_PRI_BT709;
        encoder->color_trc = AVCOL_TRC_BT709;
        encoder->colorspace = AVCOL_SPC_BT709;
    }
    encoder->color_range = AVCOL_RANGE_MPEG;
    if (globalHeader) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(encoder->priv_data, "preset", presetName(video.speed), 0);
    if (hevc) av_opt_set(encoder->priv_data, "x265-params", "log-level=error", 0);
}

VideoStreamTiming videoStreamTiming(const AVStream* stream, bool appliesTransform) {
    VideoStreamTiming timing;
    if (stream->start_time != AV_NOPTS_VALUE)
        timing.startTime = double(stream->start_time) * av_q2d(stream->time_base);
    if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
        timing.frameDuration = 1.0 / av_q2d(stream->avg_frame_rate);
    if (appliesTransform) timing.transform = displayTransform(stream);
    return timing;
}

// The display matrix holds 16.16 fixed-point a, b, c, d in the order a b u c d v x y w, for row
// vectors: x' = a x + c y, y' = b x + d y, the same convention as QTransform.
QTransform displayTransform(const AVStream* stream) {
    const auto* matrix =
        reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix) return {};
    constexpr double one = 65536.0;
    const double a = matrix[0] / one, b = matrix[1] / one, c = matrix[3] / one, d = matrix[4] / one;
    const auto sane = [](double v) {
        return std::abs(v) >= 1 / maxDisplayScale && std::abs(v) <= maxDisplayScale;
    };
    // Axis-aligned: a and d with b and c zero (0° or 180°, maybe flipped), or the other way (90°, 270°).
    const bool straight = b == 0 && c == 0 && sane(a) && sane(d);
    const bool turned = a == 0 && d == 0 && sane(b) && sane(c);
    const QTransform transform(a, b, c, d, 0, 0);
    const QRectF shown = transform.mapRect(QRectF(0, 0, stream->codecpar->width, stream->codecpar->height));
    if ((straight || turned) && shown.width() <= maxDisplaySide && shown.height() <= maxDisplaySide)
        return transform;
    qCWarning(logPlatformMedia) << "ignoring a display matrix no movie uses:" << a << b << c << d;
    return {};
}

DisplayConversion displayConversion(QSize coded, const QTransform& display, QSize maximumSize) {
    const auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
    DisplayConversion made;
    made.turn =
        QTransform(sign(display.m11()), sign(display.m12()), sign(display.m21()), sign(display.m22()), 0, 0);
    QSizeF shownF = display.mapRect(QRectF(QPointF(0, 0), QSizeF(coded))).size();
    // A matrix that enlarges the picture adds no detail to it: the picture keeps the shape the
    // matrix gives it but no more pixels than the movie stores.
    const double stored = double(coded.width()) * double(coded.height());
    if (shownF.width() * shownF.height() > stored && stored > 0)
        shownF *= std::sqrt(stored / (shownF.width() * shownF.height()));
    QSize shown = shownF.toSize();
    if (maximumSize.isValid() && !maximumSize.isEmpty() &&
        (shown.width() > maximumSize.width() || shown.height() > maximumSize.height()))
        shown = shown.scaled(maximumSize, Qt::KeepAspectRatio);
    shown = shown.expandedTo(QSize(1, 1));
    // The turn's quarter turns swap the sides: the picture is converted with the sides it has
    // before turning.
    if (std::abs(made.turn.m12()) > std::abs(made.turn.m11())) shown.transpose();
    made.size = shown;
    return made;
}

int readySoundFrame(AVFrame* frame, const AVCodecContext* encoder, int samples) {
    if (frame->nb_samples != samples || !frame->data[0]) {
        av_frame_unref(frame);
        frame->format = encoder->sample_fmt;
        frame->sample_rate = encoder->sample_rate;
        if (const int copied = av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout); copied < 0)
            return copied;
        frame->nb_samples = samples;
        if (const int made = av_frame_get_buffer(frame, 0); made < 0) return made;
    }
    return av_frame_make_writable(frame);
}

} // namespace nembor::ffmpeg
