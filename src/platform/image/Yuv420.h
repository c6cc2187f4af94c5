#pragma once

// Full-range RGB pictures into limited-range 4:2:0 planes of the same size, as a video encoder
// takes them: luma per pixel, and each chroma sample from the mean of its 2 x 2 block. Integer
// weights with 16 fractional bits, the 219/255 and 224/255 ranges folded in; every result lies
// within the limited range, so nothing needs clamping. The vector path gives the very bytes of the
// plain one.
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

// `picture` (RGB32 or ARGB32 premultiplied, alpha ignored; width and height even) into `planes`,
// which hold its size; BT.709 or BT.601 colours.
void toYuv420(const QImage& picture, const Yuv420Planes& planes, bool bt709,
              Yuv420Code code = Yuv420Code::vector);

} // namespace nembor::image
