#pragma once

// The bilinear resampling under drawWarped: rows of a destination filled from a source picture
// through a projective mapping, with AVX2 where the processor has it.
//
// Pure; any thread.

#include <QImage>
#include <QTransform>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace nembor::image::detail {

// True when this processor runs the vectorised warp; without it warpInto does nothing and
// returns false, and the caller resamples another way.
bool vectorWarpAvailable();

// A warp of `source` onto the canvas columns left .. left + width − 1, made once and drawn row by
// row: canvas pixel (x, y) takes the source at toSource(x, y), whole coordinates being pixel
// centres on both sides, sampled as warpInto describes. A mapping that only scales and moves
// (the common zoom and pan) blends each row's two source rows once and then across, reusing
// the columns' positions and weights on every row. `source` must outlive the warp; unusable
// (drawing nothing) where warpInto would return false.
class RowWarp {
public:
    // Past the source's edges it is transparent; `extended`, its edge pixels carry on up to half
    // a pixel past them (as the painter draws an enlarged picture), transparent beyond.
    enum class Edges { transparent, extended };
    RowWarp(const QImage& source, const QTransform& toSource, int left, int width,
            Edges edges = Edges::transparent);
    bool usable() const { return usable_; }
    // Canvas row y's `width` pixels, from column `left` on.
    void row(int y, std::uint32_t* out) { row(y, out, 0, width_); }
    // Only the columns from .. to − 1 of that row (counted from `left`), at out[from] on.
    void row(int y, std::uint32_t* out, int from, int to);
    // Rows top .. top + count − 1, row k at out + k · stride (pixels).
    void rows(int top, int count, std::uint32_t* out, std::ptrdiff_t stride) {
        rows(top, count, out, stride, 0, width_);
    }
    // Only the columns from .. to − 1 of those rows (counted from `left`), row k's column from at
    // out + k · stride.
    void rows(int top, int count, std::uint32_t* out, std::ptrdiff_t stride, int from, int to);

    // When the warp only moves the picture by whole pixels: canvas pixel (x, y) is then a copy of
    // source pixel (x, y) + the offset returned, or transparent off the source.
    std::optional<QPoint> wholeMove() const { return wholeMove_; }

private:
    // Columns from .. to − 1 (within the warp) of row y, column from at out[0].
    void span(int y, int from, int to, std::uint32_t* out);

    bool usable_ = false;
    const std::uint8_t* bits_ = nullptr;
    int stride_ = 0, sourceWidth_ = 0, sourceHeight_ = 0;
    QTransform toSource_;
    int left_ = 0, width_ = 0;
    bool affine_ = false;
    bool extended_ = false;
    // Scaling and moving only: every column's x in 1/32 of a source pixel, the columns whose
    // neighbours all lie inside [innerFirst_, innerLast_), the first source column they read, and
    // for those the byte offset of their left neighbour in `blended_` and their weights.
    bool separable_ = false;
    bool wholeColumns_ = false; // the inner columns read whole, consecutive source columns
    std::optional<QPoint> wholeMove_;
    std::vector<int> columnX_;
    int innerFirst_ = 0, innerLast_ = 0, firstColumn_ = 0, columnCount_ = 0;
    std::vector<int> offsets_;
    std::vector<std::uint32_t> weights_; // (fx << 16) | (32 − fx), four times per column
    std::vector<std::uint16_t> blended_; // one row's two source rows blended, 16 bits a channel
};

// Fills every pixel of `into` (pictureFormat) with `source` (pictureFormat) resampled bilinearly:
// destination pixel (x, y) takes the source at toSource(x + origin.x, y + origin.y), where
// whole coordinates are pixel centres on both sides. Positions are rounded to 1/32 of a pixel and
// the four neighbours weighed in integers, as OpenCV's bilinear warp does; neighbours past the
// source's edges count as transparent black. False (and `into` untouched) when the vectorised
// warp is not available.
bool warpInto(const QImage& source, const QTransform& toSource, QPoint origin, QImage& into);

} // namespace nembor::image::detail
