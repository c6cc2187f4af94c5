#include "platform/media/SliceScaler.h"

#include "platform/image/PaddedPicture.h"

#include <QThread>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

} // namespace nembor::ffmpeg
