#include "platform/image/Scaling.h"

#include "platform/image/BilinearWarp.h"
#include "platform/image/LanczosReduce.h"
#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nembor::image {
namespace {

// Lanczos lobes overshoot; a premultiplied colour channel must not exceed alpha.
void clampToAlpha(QImage& picture) {
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int width = picture.width();
    cv::parallel_for_(cv::Range(0, picture.height()), [&](const cv::Range& range) {
        for (int y = range.start; y < range.end; ++y) {
            uchar* p = bits + y * stride;
            for (int x = 0; x < width; ++x, p += 4) {
                const uchar a = p[3];
                p[0] = std::min(p[0], a);
                p[1] = std::min(p[1], a);
                p[2] = std::min(p[2], a);
            }
        }
    });
}

#if defined(__x86_64__)
// Enlargements by 2 or 4 on both sides, as the library's bilinear resize computes them lane for
// lane, vectorised for these factors: each output pixel from the two source pixels and the
// weights (in 2048ths) the library gives it across, then from two such rows and their weights
// down. Across, the sums are exact; down, the library takes each row's sum / 16 times its weight
// / 65536 (rounded down) and the two added, + 2, / 4: the same is done here. At these factors
// every weight is a multiple of 16, so a row's sum / 16 is made exactly in 16 bits.

// The library's two taps and their weights (2048ths) at output index `d` of an enlargement of
// `n` source pixels by `factor`; `edges` moves the fraction to 0 at either end, as the library
// does across (down, it only keeps the rows inside the picture).
struct Tap {
    int first = 0, second = 0;
    int firstWeight = 0, secondWeight = 0;
};

Tap linearTap(int d, int factor, int n, bool edges) {
    float fraction = float((d + 0.5) * (1.0 / factor) - 0.5);
    int s = int(std::floor(fraction));
    fraction -= float(s);
    if (edges && s < 0) fraction = 0, s = 0;
    if (edges && s >= n - 1) fraction = 0, s = n - 1;
    Tap tap;
    tap.first = std::clamp(s, 0, n - 1);
    tap.second = std::clamp(s + 1, 0, n - 1);
    tap.firstWeight = int(std::lrint((1.f - fraction) * 2048));
    tap.secondWeight = int(std::lrint(fraction * 2048));
    return tap;
}

bool wholeEnlargementAvailable() {
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Where each output pixel's two taps across lie and their weights / 16 (repeated for the four
// channels). A block of 8 output pixels whose taps lie among 8 source pixels in a row loads those
// and picks its taps from them; its `base` is the first of them (−1: the taps are gathered).
struct AcrossTaps {
    std::vector<int> first, second;             // source pixels
    std::vector<int> firstPicked, secondPicked; // less the block's base
    std::vector<int> base;                      // by block of 8 output pixels
    std::vector<std::int16_t> firstWeights, secondWeights;
};

// Eight source pixel indices from `x` on.
__attribute__((target("avx2"))) inline __m256i indices(const std::vector<int>& v, int x) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v.data() + x));
}

// One source row's sums across / 16, 16 bits a channel, for every output pixel.
__attribute__((target("avx2"))) void acrossEnlarged(const std::uint32_t* row, const AcrossTaps& taps,
                                                    std::int16_t* out) {
    const int width = int(taps.first.size());
    const auto* source = reinterpret_cast<const int*>(row);
    for (int x = 0; x < width; x += 8) {
        __m256i a, b;
        if (const int base = taps.base[std::size_t(x / 8)]; base >= 0) {
            const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + base));
            a = _mm256_permutevar8x32_epi32(pixels, indices(taps.firstPicked, x));
            b = _mm256_permutevar8x32_epi32(pixels, indices(taps.secondPicked, x));
        } else {
            a = _mm256_i32gather_epi32(source, indices(taps.first, x), 4);
            b = _mm256_i32gather_epi32(source, indices(taps.second, x), 4);
        }
        for (int half = 0; half < 2; ++half) {
            const __m256i pa =
                _mm256_cvtepu8_epi16(half == 0 ? _mm256_castsi256_si128(a) : _mm256_extracti128_si256(a, 1));
            const __m256i pb =
                _mm256_cvtepu8_epi16(half == 0 ? _mm256_castsi256_si128(b) : _mm256_extracti128_si256(b, 1));
            const std::size_t lane = 4 * std::size_t(x) + 16 * std::size_t(half);
            const __m256i wa =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.firstWeights.data() + lane));
            const __m256i wb =
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(taps.secondWeights.data() + lane));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + lane),
                                _mm256_add_epi16(_mm256_mullo_epi16(pa, wa), _mm256_mullo_epi16(pb, wb)));
        }
    }
    _mm256_zeroupper();
}

// One output row from two rows of sums / 16 and their weights down.
__attribute__((target("avx2"))) void downEnlarged(const std::int16_t* top, const std::int16_t* bottom,
                                                  int topWeight, int bottomWeight, int lanes,
                                                  std::uint8_t* out) {
    const __m256i wt = _mm256_set1_epi16(short(topWeight)), wb = _mm256_set1_epi16(short(bottomWeight));
    const __m256i two = _mm256_set1_epi16(2);
    const auto value = [&](int i) __attribute__((target("avx2"))) {
        const __m256i t =
            _mm256_mulhi_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + i)), wt);
        const __m256i b =
            _mm256_mulhi_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + i)), wb);
        return _mm256_srai_epi16(_mm256_adds_epi16(_mm256_adds_epi16(t, b), two), 2);
    };
    for (int i = 0; i < lanes; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(value(i), value(i + 16)), 0xd8));
    _mm256_zeroupper();
}

// `source` enlarged by `factor` (2 or 4) into `result`, whose rows are whole multiples of 32
// bytes; false, leaving it, when the weights are not all multiples of 16.
bool enlargeWhole(const QImage& source, int factor, QImage& result) {
    const int sw = source.width(), sh = source.height(), W = result.width(), H = result.height();
    AcrossTaps taps;
    const auto pixels = static_cast<std::size_t>(W);
    taps.first.resize(pixels);
    taps.second.resize(pixels);
    taps.firstPicked.resize(pixels);
    taps.secondPicked.resize(pixels);
    taps.base.assign(pixels / 8, -1);
    taps.firstWeights.resize(4 * pixels);
    taps.secondWeights.resize(4 * pixels);
    for (int x = 0; x < W; ++x) {
        const Tap tap = linearTap(x, factor, sw, true);
        if (tap.firstWeight % 16 != 0 || tap.secondWeight % 16 != 0) return false;
        const auto i = static_cast<std::size_t>(x);
        taps.first[i] = tap.first;
        taps.second[i] = tap.second;
        for (std::size_t c = 0; c < 4; ++c) {
            taps.firstWeights[4 * i + c] = std::int16_t(tap.firstWeight / 16);
            taps.secondWeights[4 * i + c] = std::int16_t(tap.secondWeight / 16);
        }
    }
    for (std::size_t block = 0; block < pixels / 8; ++block) {
        const int base = std::min(taps.first[8 * block], sw - 8);
        bool within = base >= 0;
        for (std::size_t i = 8 * block; i < 8 * block + 8 && within; ++i) {
            taps.firstPicked[i] = taps.first[i] - base;
            taps.secondPicked[i] = taps.second[i] - base;
            within = taps.firstPicked[i] >= 0 && taps.secondPicked[i] >= 0 && taps.firstPicked[i] < 8 &&
                     taps.secondPicked[i] < 8;
        }
        if (within) taps.base[block] = base;
    }
    // The sums of the two source rows last made, by row.
    std::vector<std::int16_t> sums(2 * 4 * std::size_t(W));
    std::array<int, 2> held{-1, -1};
    const auto rowSums = [&](int y) {
        std::int16_t* row = sums.data() + std::size_t(y % 2) * 4 * std::size_t(W);
        if (held[std::size_t(y % 2)] != y) {
            acrossEnlarged(reinterpret_cast<const std::uint32_t*>(source.constScanLine(y)), taps, row);
            held[std::size_t(y % 2)] = y;
        }
        return row;
    };
    for (int y = 0; y < H; ++y) {
        const Tap tap = linearTap(y, factor, sh, false);
        const std::int16_t* top = rowSums(tap.first);
        const std::int16_t* bottom = rowSums(tap.second);
        downEnlarged(top, bottom, tap.firstWeight, tap.secondWeight, 4 * W, result.scanLine(y));
    }
    return true;
}
#endif

} // namespace

QSize scaledSize(QSize size, double scale, double aspectRatio) {
    if (size.isEmpty() || !(scale > 0) || !(aspectRatio > 0) || !std::isfinite(scale * aspectRatio))
        return {};
    const auto side = [](double v) {
        return static_cast<int>(std::clamp(std::round(v), 1.0, static_cast<double>(1 << 20)));
    };
    return QSize(side(size.width() * scale * aspectRatio), side(size.height() * scale));
}

QImage lanczosScale(const QImage& picture, double scale, double aspectRatio) {
    return lanczosResize(picture, scaledSize(picture.size(), scale, aspectRatio));
}

QImage lanczosResize(const QImage& picture, QSize size) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || size.isEmpty()) return {};
    if (size == source.size()) return source;
    QImage result = detail::newPicture(size.width(), size.height());
    if (result.isNull()) return {};
    try {
        cv::Mat input = detail::constMatView(source);
        cv::Mat reduced;
        const cv::Size between(std::min(source.width(), 2 * size.width()),
                               std::min(source.height(), 2 * size.height()));
        if (between.width < source.width() || between.height < source.height()) {
            cv::resize(input, reduced, between, 0, 0, cv::INTER_AREA);
            input = reduced;
        }
        cv::Mat output = detail::matView(result);
        cv::resize(input, output, output.size(), 0, 0, cv::INTER_LANCZOS4);
    } catch (const cv::Exception&) {
        return {};
    }
    clampToAlpha(result);
    return result;
}

namespace {

// `source` resampled by the library into `into`, which has the size wanted: by area where it
// reduces, bilinear where it enlarges; false when the library fails.
bool libraryResize(const QImage& source, QImage& into) {
    try {
        cv::Mat output = detail::matView(into);
        const bool enlarges = into.width() > source.width() || into.height() > source.height();
        cv::resize(detail::constMatView(source), output, output.size(), 0, 0,
                   enlarges ? cv::INTER_LINEAR : cv::INTER_AREA);
        return output.data == into.constBits();
    } catch (const cv::Exception&) {
        return false;
    }
}

} // namespace

QImage areaResize(const QImage& picture, QSize size) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || size.isEmpty()) return {};
    if (size == source.size()) return source;
    QImage result;
    areaResize(source, size, result);
    return result;
}

void areaResize(const QImage& picture, QSize size, QImage& into) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || size.isEmpty()) {
        into = QImage();
        return;
    }
    if (size == source.size()) {
        copyPicture(source, into);
        return;
    }
    if (!reusePicture(into, size)) return;
#if defined(__x86_64__)
    // Enlargements by 2 or 4 whose rows are whole vector steps, as the library makes them.
    for (const int factor : {2, 4}) {
        if (size != source.size() * factor || (size.width() * 4) % 32 != 0 || !wholeEnlargementAvailable())
            continue;
        if (enlargeWhole(source, factor, into)) return;
    }
#endif
    if (!libraryResize(source, into)) into = QImage();
}

QImage detail::libraryAreaResize(const QImage& picture, QSize size) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || size.isEmpty()) return {};
    if (size == source.size()) return source;
    QImage result = detail::newPicture(size.width(), size.height());
    return result.isNull() || !libraryResize(source, result) ? QImage() : result;
}

namespace {

// The halvings-then-bilinear resampling of scaledPart, widths scaled by `sx` and heights by `sy`.
void bilinearPart(const QImage& source, double sx, double sy, const QRect& region, QImage& into,
                  QPointF phase) {
    try {
        // The picture's pixels under the region, with a margin for the filters' reach; past the
        // picture's edges its edge pixels carry on, as the picture is drawn when it is enlarged.
        const int margin = 2 + int(std::ceil(2 / std::min({sx, sy, 1.0})));
        const QRect under =
            QRect(int(std::floor(region.x() / sx)) - margin, int(std::floor(region.y() / sy)) - margin,
                  int(std::ceil(region.width() / sx)) + 2 * margin + 1,
                  int(std::ceil(region.height() / sy)) + 2 * margin + 1)
                .intersected(source.rect());
        cv::Mat output = detail::matView(into);
        if (under.isEmpty()) {
            output.setTo(cv::Scalar::all(0));
            return;
        }
        // Halvings by area averaging, each over whole pixel pairs; `step` source pixels per level pixel.
        cv::Mat level =
            detail::constMatView(source)(cv::Rect(under.x(), under.y(), under.width(), under.height()));
        double step = 1;
        cv::Mat halved;
        while (std::max(sx, sy) * step < 0.5 && level.cols >= 4 && level.rows >= 4) {
            cv::Mat next;
            cv::resize(level(cv::Rect(0, 0, level.cols & ~1, level.rows & ~1)), next,
                       cv::Size(level.cols / 2, level.rows / 2), 0, 0, cv::INTER_AREA);
            halved = next;
            level = halved;
            step *= 2;
        }
        // One bilinear pass reads the level in place. Level pixel (a, b) covers source pixels from
        // under's corner + step × (a, b).
        const QImage levelView(level.data, level.cols, level.rows, int(level.step), pictureFormat);
        const QTransform toInto = QTransform::fromScale(step, step) *
                                  QTransform::fromTranslate(under.x(), under.y()) *
                                  QTransform::fromScale(sx, sy) *
                                  QTransform::fromTranslate(-region.x() - phase.x(), -region.y() - phase.y());
        const QTransform toLevel =
            QTransform::fromTranslate(0.5, 0.5) * toInto.inverted() * QTransform::fromTranslate(-0.5, -0.5);
        detail::RowWarp warp(levelView, toLevel, 0, into.width(), detail::RowWarp::Edges::extended);
        if (warp.usable()) {
            warp.rows(0, into.height(), reinterpret_cast<std::uint32_t*>(into.bits()),
                      into.bytesPerLine() / 4);
            return;
        }
        // Without the vectorised warp, the painter's bilinear scaling.
        into.fill(Qt::transparent);
        QPainter painter(&into);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.translate(-region.x() - phase.x(), -region.y() - phase.y());
        painter.scale(sx, sy);
        painter.translate(under.x(), under.y());
        painter.scale(step, step);
        painter.drawImage(QPointF(0, 0), levelView);
    } catch (const cv::Exception&) {
        into.fill(Qt::transparent);
    }
}

} // namespace

void scaledPart(const QImage& picture, double scale, const QRect& region, QImage& into, QPointF phase,
                ReductionFilter filter) {
    if (!reusePicture(into, region.size())) return;
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || !(scale > 0) || !std::isfinite(scale)) {
        into.fill(Qt::transparent);
        return;
    }
    if (scale < 1 && filter == ReductionFilter::lanczos) {
        detail::lanczosReducePart(source, scale, region, into, phase);
        return;
    }
    bilinearPart(source, scale, scale, region, into, phase);
}

void scaledPart(const QImage& picture, double scaleX, double scaleY, const QRect& region, QImage& into) {
    if (!reusePicture(into, region.size())) return;
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || !(scaleX > 0) || !std::isfinite(scaleX) || !(scaleY > 0) ||
        !std::isfinite(scaleY)) {
        into.fill(Qt::transparent);
        return;
    }
    bilinearPart(source, scaleX, scaleY, region, into, {});
}

void scaledPart(const Yuv420View& planes, double scale, const QRect& region, QImage& into, QPointF phase) {
    if (!reusePicture(into, region.size())) return;
    if (!(scale > 0) || !(scale < 1)) {
        into.fill(Qt::transparent);
        return;
    }
    detail::lanczosReducePart(planes, scale, region, into, phase);
}

} // namespace nembor::image
