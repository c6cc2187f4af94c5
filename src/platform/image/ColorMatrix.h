#pragma once

// A 4 x 4 colour matrix with a bias, applied to each pixel's straight (not premultiplied) colour:
// with v = (r, g, b, a) in 0..1,
//     r' = red . v + bias[0],  g' = green . v + bias[1],  b' = blue . v + bias[2],  a' = alpha . v + bias[3],
// each clamped to 0..1, and the result premultiplied again. A fully transparent pixel has the
// colour (0, 0, 0, 0).
//
// The common matrices (alpha scaled, everything scaled, a one-colour silhouette) run as plain
// per-channel scales of the premultiplied pixels; others take a per-pixel path.
//
// Pure; any thread.

#include <QColor>
#include <QImage>

#include <array>

namespace nembor::image {

struct ColorMatrix {
    std::array<double, 4> red{1, 0, 0, 0};
    std::array<double, 4> green{0, 1, 0, 0};
    std::array<double, 4> blue{0, 0, 1, 0};
    std::array<double, 4> alpha{0, 0, 0, 1};
    std::array<double, 4> bias{0, 0, 0, 0};

    bool operator==(const ColorMatrix&) const = default;

    // Alpha multiplied by `factor`; colours kept (the picture fades to transparent).
    static ColorMatrix alphaScaled(double factor);
    // Red, green, blue and alpha all multiplied by `factor` (the picture fades through black).
    static ColorMatrix allScaled(double factor);
    // Every pixel in `color` (its own alpha ignored), with the picture's alpha times `alphaFactor`:
    // the picture's silhouette, as shadows and rims use it.
    static ColorMatrix silhouette(const QColor& color, double alphaFactor);
    // Colour controls, in this order: saturation (0 grey by Rec. 709 luma, 1 unchanged, above 1
    // more vivid), brightness (added to red, green and blue), contrast (scaled about 0.5; 1
    // unchanged). Alpha is kept.
    static ColorMatrix colorControls(double saturation, double brightness, double contrast);
};

// The picture with the matrix applied.
QImage applyColorMatrix(const QImage& picture, const ColorMatrix& matrix);

} // namespace nembor::image
