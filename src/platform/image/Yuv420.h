#pragma once

// Full-range RGB pictures into limited-range 4:2:0 planes of the same size, as a video encoder
// takes them: luma per pixel, and each chroma sample from the mean of its 2 x 2 block. Integer
// weights with 16 fractional bits, the 219/255 and 224/255 ranges folded in; every result lies
// within the limited range, so nothing needs clamping. The vector path gives the very bytes of the
// plain one.
//
// And rows of 4:2:0 planes, as a video decoder gives them, back into RGB pixels: each chroma
// sample shared by the two pixels beside it, 16-bit products in 1/32 steps, clamped.
//
// Pure; any thread.

#include <QImage>

#include <cstddef>
#include <cstdint>

namespace nembor::image {

struct Yuv420Planes {
    std::uint8_t* luma;
    std::uint8_t* cb;
    std::uint8_t* cr;
    std::ptrdiff_t lumaStride, cbStride, crStride;
};

enum class Yuv420Code { vector, plain };

// How the values of 4:2:0 planes stand for colours: the colour standard's weights of red and blue
// in luma (BT.709's by default) and whether the planes span 0-255 or the limited 16-235 (luma)
// and 16-240 (chroma).
struct YuvColours {
    double kr = 0.2126, kb = 0.0722;
    bool fullRange = false;
    bool operator==(const YuvColours&) const = default;
};

// Read-only 4:2:0 planes of a width x height picture (chroma planes (width + 1) / 2 wide).
struct Yuv420View {
    const std::uint8_t* luma = nullptr;
    const std::uint8_t* cb = nullptr;
    const std::uint8_t* cr = nullptr;
    std::ptrdiff_t lumaStride = 0, cbStride = 0, crStride = 0;
    int width = 0, height = 0;
    YuvColours colours;
};

// `picture` (RGB32 or ARGB32 premultiplied, alpha ignored; width and height even) into `planes`,
// which hold its size; BT.709 or BT.601 colours.
void toYuv420(const QImage& picture, const Yuv420Planes& planes, bool bt709,
              Yuv420Code code = Yuv420Code::vector);

// `count` pixels of one row into opaque BGRA at `out`: pixel i from luma[i] and the chroma samples
// cb[i / 2] and cr[i / 2].
void fromYuvRow(const std::uint8_t* luma, const std::uint8_t* cb, const std::uint8_t* cr, int count,
                std::uint8_t* out, const YuvColours& colours, Yuv420Code code = Yuv420Code::vector);

} // namespace nembor::image
