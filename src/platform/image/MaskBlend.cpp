#include "platform/image/MaskBlend.h"

#include "platform/image/MatView.h"

#include <algorithm>

namespace nembor::image {
namespace {

enum class MaskChannel { luminance, alpha };

// The picture's pixels at (x, y) of the shared grid, or nullptr outside the picture.
struct Rows {
    const QImage* picture;
    const uchar* row(int y) const {
        if (picture->isNull() || y >= picture->height()) return nullptr;
        return picture->constScanLine(y);
    }
    int width() const { return picture->isNull() ? 0 : picture->width(); }
};

uchar maskValue(bool eightBit, const uchar* row, int x, MaskChannel channel) {
    if (eightBit) return row[x];
    const uchar* p = row + 4 * x;
    if (channel == MaskChannel::alpha) return p[3];
    // B, G, R in memory; weights sum to 256.
    return static_cast<uchar>((19u * p[0] + 183u * p[1] + 54u * p[2] + 128u) >> 8);
}

void blend(const QImage& foregroundIn, const QImage& backgroundIn, const QImage& maskIn, MaskChannel channel,
           QImage& result) {
    const QImage foreground = toPictureFormat(foregroundIn);
    const QImage background = toPictureFormat(backgroundIn);
    QImage mask = maskIn;
    if (!mask.isNull() && mask.format() != QImage::Format_Grayscale8 &&
        mask.format() != QImage::Format_Alpha8)
        mask = toPictureFormat(mask);
    int width = 0;
    int height = 0;
    for (const QImage* p : std::array<const QImage*, 3>{&foreground, &background, &mask}) {
        if (p->isNull()) continue;
        width = std::max(width, p->width());
        height = std::max(height, p->height());
    }
    if (width == 0 || height == 0) {
        result = QImage();
        return;
    }
    if (!reusePicture(result, QSize(width, height))) return;
    uchar* const bits = result.bits();
    const qsizetype stride = result.bytesPerLine();
    const Rows fg{&foreground};
    const Rows bg{&background};
    const int maskWidth = mask.isNull() ? 0 : mask.width();
    const int maskHeight = mask.isNull() ? 0 : mask.height();
    const bool eightBit =
        mask.format() == QImage::Format_Grayscale8 || mask.format() == QImage::Format_Alpha8;
    cv::parallel_for_(cv::Range(0, height), [&](const cv::Range& range) {
        for (int y = range.start; y < range.end; ++y) {
            const uchar* f = fg.row(y);
            const uchar* b = bg.row(y);
            const uchar* m = y < maskHeight ? mask.constScanLine(y) : nullptr;
            const int fw = f ? fg.width() : 0;
            const int bw = b ? bg.width() : 0;
            const int mw = m ? maskWidth : 0;
            uchar* out = bits + y * stride;
            if (eightBit && fw == width && bw == width && mw == width) {
                // The common row: all three pictures cover it.
                for (int x = 0; x < width; ++x) {
                    const unsigned k = m[x];
                    for (int c = 4 * x; c < 4 * x + 4; ++c)
                        out[c] = static_cast<uchar>(detail::divide255(f[c] * k + b[c] * (255u - k)));
                }
                continue;
            }
            for (int x = 0; x < width; ++x) {
                const unsigned k = x < mw ? maskValue(eightBit, m, x, channel) : 0u;
                const uchar* fp = x < fw ? f + 4 * x : nullptr;
                const uchar* bp = x < bw ? b + 4 * x : nullptr;
                for (int c = 0; c < 4; ++c) {
                    const unsigned fv = fp ? fp[c] : 0u;
                    const unsigned bv = bp ? bp[c] : 0u;
                    out[4 * x + c] = static_cast<uchar>(detail::divide255(fv * k + bv * (255u - k)));
                }
            }
        }
    });
}

} // namespace

QImage blendWithMask(const QImage& foreground, const QImage& background, const QImage& mask) {
    QImage result;
    blend(foreground, background, mask, MaskChannel::luminance, result);
    return result;
}

void blendWithMask(const QImage& foreground, const QImage& background, const QImage& mask, QImage& into) {
    blend(foreground, background, mask, MaskChannel::luminance, into);
}

QImage blendWithAlphaMask(const QImage& foreground, const QImage& background, const QImage& mask) {
    QImage result;
    blend(foreground, background, mask, MaskChannel::alpha, result);
    return result;
}

} // namespace nembor::image
