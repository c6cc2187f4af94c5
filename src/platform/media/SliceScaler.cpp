#include "platform/media/SliceScaler.h"

#include "platform/image/PaddedPicture.h"
#include "platform/image/Yuv420.h"

#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QImage's RGB32 memory is read as BGR0 bytes");

namespace nembor::ffmpeg {
namespace {

// FFmpeg counts references to a frame's memory; memory the caller owns is never freed here.
void keepMemory(void*, std::uint8_t*) {}

// `picture` as a frame whose planes point into the caller's memory.
bool describe(const PackedPicture& picture, AVFrame* frame) {
    frame->format = picture.format;
    frame->width = picture.width;
    frame->height = picture.height;
    frame->data[0] = picture.bits;
    frame->linesize[0] = picture.stride;
    frame->buf[0] = av_buffer_create(picture.bits, std::size_t(picture.stride) * std::size_t(picture.height),
                                     keepMemory, nullptr, 0);
    return frame->buf[0] != nullptr;
}

// The slice threads of a context: a few per picture, never more than the cores the process may
// run on.
int sliceThreads() {
    return std::clamp(QThread::idealThreadCount(), 1, 8);
}

} // namespace

SwsContext* SliceScaler::context(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int width,
                                 int height, AVPixelFormat format, int flags) {
    const int wanted[7] = {sourceWidth, sourceHeight, int(sourceFormat), width, height, int(format), flags};
    made = false;
    if (scaler && std::equal(std::begin(wanted), std::end(wanted), std::begin(key))) return scaler.get();
    scaler.reset();
    ScaleContext next{sws_alloc_context()};
    if (!next) return nullptr;
    SwsContext* c = next.get();
    av_opt_set_int(c, "srcw", sourceWidth, 0);
    av_opt_set_int(c, "srch", sourceHeight, 0);
    av_opt_set_int(c, "src_format", sourceFormat, 0);
    av_opt_set_int(c, "dstw", width, 0);
    av_opt_set_int(c, "dsth", height, 0);
    av_opt_set_int(c, "dst_format", format, 0);
    av_opt_set_int(c, "sws_flags", flags, 0);
    av_opt_set_int(c, "threads", sliced ? sliceThreads() : 1, 0);
    if (sws_init_context(c, nullptr, nullptr) < 0) return nullptr;
    scaler = std::move(next);
    std::copy(std::begin(wanted), std::end(wanted), std::begin(key));
    made = true;
    return scaler.get();
}

void SliceScaler::FreeMemory::operator()(std::uint8_t* memory) const {
    std::free(memory);
}

bool SliceScaler::scale(const AVFrame* source, const PackedPicture& target) {
    if (!scaler) return false;
    constexpr int line = int(image::paddedPictureAlignment);
    if (!sliced || target.stride % line == 0) {
        Frame into = makeFrame();
        if (!describe(target, into.get())) return false;
        return sws_scale_frame(scaler.get(), into.get(), source) >= 0;
    }
    // Every slice's overrun stays within its own lines' spare bytes; the lines are copied after.
    const int stride = (target.stride + line - 1) / line * line;
    const std::size_t bytes = std::size_t(stride) * std::size_t(target.height) + image::paddedPictureTail;
    if (bytes > spareBytes) {
        spare.reset(static_cast<std::uint8_t*>(std::aligned_alloc(image::paddedPictureAlignment, bytes)));
        spareBytes = spare ? bytes : 0;
        if (!spare) return false;
    }
    PackedPicture padded = target;
    padded.bits = spare.get();
    padded.stride = stride;
    Frame into = makeFrame();
    if (!describe(padded, into.get())) return false;
    if (sws_scale_frame(scaler.get(), into.get(), source) < 0) return false;
    const std::size_t lineBytes = std::size_t(std::min(target.stride, stride));
    for (int y = 0; y < target.height; ++y)
        std::memcpy(target.bits + std::ptrdiff_t(y) * target.stride, padded.bits + std::ptrdiff_t(y) * stride,
                    lineBytes);
    return true;
}

bool SliceScaler::scale(const PackedPicture& source, AVFrame* target) {
    if (!scaler) return false;
    Frame from = makeFrame();
    if (!describe(source, from.get())) return false;
    return sws_scale_frame(scaler.get(), target, from.get()) >= 0;
}

bool convertForEncoder(SliceScaler& scaler, const QImage& picture, AVFrame* frame, bool bt709) {
    QImage source = picture;
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32_Premultiplied)
        source = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull()) return false;
    if (source.size() == QSize(frame->width, frame->height) && frame->format == AV_PIX_FMT_YUV420P &&
        frame->width % 2 == 0 && frame->height % 2 == 0) {
        // A quarter of the time the general scaler takes; the chroma is each 2 x 2 block's mean,
        // where the scaler's filter adds lobes from the rows around.
        image::toYuv420(source,
                        {frame->data[0], frame->data[1], frame->data[2], frame->linesize[0],
                         frame->linesize[1], frame->linesize[2]},
                        bt709);
        return true;
    }
    SwsContext* context = scaler.context(source.width(), source.height(), AV_PIX_FMT_BGR0, frame->width,
                                         frame->height, AVPixelFormat(frame->format), SWS_BICUBIC);
    if (!context) return false;
    if (scaler.isNew()) {
        const int matrix = bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601;
        sws_setColorspaceDetails(context, sws_getCoefficients(SWS_CS_DEFAULT), 1, sws_getCoefficients(matrix),
                                 0, 0, 1 << 16, 1 << 16);
    }
    // The picture is only read.
    return scaler.scale({const_cast<uchar*>(source.constBits()), int(source.bytesPerLine()), source.width(),
                         source.height(), AV_PIX_FMT_BGR0},
                        frame);
}

} // namespace nembor::ffmpeg
