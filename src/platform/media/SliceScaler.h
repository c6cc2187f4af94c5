#pragma once

// A picture scaler and colour converter that splits each picture into slices converted on several
// threads at once (FFmpeg's own slice threads), for the movie reader's and writer's pictures; or,
// made for one thread, converting on the calling thread alone (where pictures already convert on
// several threads, one per picture). Internal to this folder, like FFmpegSupport.h.
//
// The context is made on first use and made again only when the sizes, formats or flags change.
// A scaler belongs to one thread at a time; its slice threads live as long as its context.

#include "platform/media/FFmpegSupport.h"

namespace nembor::ffmpeg {

// One plane of packed pixels that the caller owns, such as a QImage's.
struct PackedPicture {
    std::uint8_t* bits = nullptr;
    int stride = 0;
    int width = 0;
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
};

class SliceScaler {
public:
    enum class Threads { several, callingThread };
    explicit SliceScaler(Threads threads = Threads::several) : sliced(threads == Threads::several) {}

    // The context for these pictures, made (or kept) with slice threads; nullptr when FFmpeg
    // cannot convert between them. Set colour details on it before scale().
    SwsContext* context(int sourceWidth, int sourceHeight, AVPixelFormat sourceFormat, int width, int height,
                        AVPixelFormat format, int flags);

    // Converts `source` into `target` with the context last returned; false when it fails.
    bool scale(const AVFrame* source, const PackedPicture& target);
    bool scale(const PackedPicture& source, AVFrame* target);

    // True when the last call to context() made a new context (its colour details are unset).
    bool isNew() const { return made; }

private:
    ScaleContext scaler;
    bool sliced = true;
    int key[7] = {};
    bool made = false;
};

} // namespace nembor::ffmpeg
