#pragma once

// Small helpers for the picture tests: making plain pictures and reading pixels back.

#include "platform/image/PictureBuffer.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <array>
#include <cmath>
#include <cstdlib>

namespace nembor::image::probe {

// A picture of `size` filled with `color` (premultiplied as stored).
inline QImage solid(QSize size, const QColor& color) {
    QImage picture(size, pictureFormat);
    picture.fill(color);
    return picture;
}

// The stored (premultiplied) components of a pixel: red, green, blue, alpha, 0..255.
inline std::array<int, 4> pixel(const QImage& picture, int x, int y) {
    const QRgb p = picture.pixel(x, y); // ARGB32_Premultiplied reads back premultiplied values
    return {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
}

// True when every component is within `tolerance` of the expected one.
inline bool near(const std::array<int, 4>& actual, const std::array<int, 4>& expected, int tolerance) {
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(actual[i] - expected[i]) > tolerance) return false;
    return true;
}

// The sum of each stored component over the whole picture: red, green, blue, alpha.
inline std::array<double, 4> sums(const QImage& picture) {
    std::array<double, 4> total{};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const auto p = pixel(picture, x, y);
            for (size_t i = 0; i < 4; ++i)
                total[i] += p[i];
        }
    return total;
}

// True when no colour component exceeds alpha anywhere (a valid premultiplied picture).
inline bool validPremultiplied(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const auto p = pixel(picture, x, y);
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) return false;
        }
    return true;
}

} // namespace nembor::image::probe
