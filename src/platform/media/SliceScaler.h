#pragma once

// A picture scaler and colour converter that splits each picture into slices converted on several
// threads at once (FFmpeg's own slice threads), for the movie reader's and writer's pictures; or,
// made for one thread, converting on the calling thread alone (where pictures already convert on
// several threads, one per picture). Internal to this folder, like FFmpegSupport.h.
//
// The context is made on first use and made again only when the sizes, formats or flags change.
// A scaler belongs to one thread at a time; its slice threads live as long as its context.

#include "platform/media/FFmpegSupport.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>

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

    // Converts `source` into `target` with the context last returned; false when it fails. The
    // target's memory needs image::paddedPictureTail spare bytes after its last line (see
    // PaddedPicture.h). Slice threads write a picture whose lines are not whole multiples of 64
    // bytes into memory kept here first, as the scaler's overrun at the end of one slice's last line
    // would land on the first pixels of the next slice while another thread writes them.
    bool scale(const AVFrame* source, const PackedPicture& target);
    bool scale(const PackedPicture& source, AVFrame* target);

    // True when the last call to context() made a new context (its colour details are unset).
    bool isNew() const { return made; }

private:
    struct FreeMemory {
        void operator()(std::uint8_t* memory) const;
    };

    ScaleContext scaler;
    bool sliced = true;
    int key[7] = {};
    bool made = false;
    std::unique_ptr<std::uint8_t[], FreeMemory> spare; // lines of 64-byte multiples, for slice threads
    std::size_t spareBytes = 0;
};

// `picture` (RGB32 or ARGB32 premultiplied; others are converted first) into `frame`, 4:2:0 already
// allocated at the encoder's size: full-range RGB into limited-range BT.709 or BT.601. A picture of
// the frame's own size is converted directly (image::toYuv420, on the calling thread); any other is
// scaled through `scaler`. False when it cannot be converted.
bool convertForEncoder(SliceScaler& scaler, const QImage& picture, AVFrame* frame, bool bt709);

} // namespace nembor::ffmpeg
