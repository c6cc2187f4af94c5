#include "platform/image/PerspectiveWarp.h"

#include "platform/image/BilinearWarp.h"
#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace nembor::image {
namespace {

// True when the four points, in order, make a convex quadrilateral of some area.
bool isConvexQuad(const std::array<QPointF, 4>& p) {
    int sign = 0;
    double area = 0;
    for (size_t i = 0; i < 4; ++i) {
        const QPointF a = p[i];
        const QPointF b = p[(i + 1) % 4];
        const QPointF c = p[(i + 2) % 4];
        if (!std::isfinite(a.x()) || !std::isfinite(a.y())) return false;
        const double cross = (b.x() - a.x()) * (c.y() - b.y()) - (b.y() - a.y()) * (c.x() - b.x());
        if (std::abs(cross) < 1e-9) return false;
        const int s = cross > 0 ? 1 : -1;
        if (sign != 0 && s != sign) return false;
        sign = s;
        area += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(area) / 2 > 1e-6;
}

// A premultiplied pixel with every channel scaled by a / 255.
inline std::uint32_t scaledPixel(std::uint32_t p, std::uint32_t a) {
    std::uint32_t t = (p & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    p = ((p >> 8) & 0xff00ffu) * a;
    p = (p + ((p >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return p | t;
}

// The warped pixels of `warped` (lying at `origin` on the canvas) multiplied by the coverage of
// the rounded corners of `corners`, in the boxes around the corners only; `toCanvas` maps picture
// pixels onto the canvas and `back` is its inverse.
void cutCorners(QImage& warped, QPoint origin, const QTransform& toCanvas, const QTransform& back,
                const RoundedCorners& corners) {
    const QRectF& r = corners.rect;
    const double k = std::min(corners.radius, std::min(r.width(), r.height()) / 2);
    if (!(k > 0)) return;
    const QRect area = warped.rect().translated(origin);
    // Each corner's square and the centre of its arc, in picture pixels.
    const std::array<QPointF, 4> centres{
        QPointF(r.left() + k, r.top() + k), QPointF(r.right() - k, r.top() + k),
        QPointF(r.right() - k, r.bottom() - k), QPointF(r.left() + k, r.bottom() - k)};
    const std::array<QRectF, 4> squares{QRectF(r.left(), r.top(), k, k), QRectF(r.right() - k, r.top(), k, k),
                                        QRectF(r.right() - k, r.bottom() - k, k, k),
                                        QRectF(r.left(), r.bottom() - k, k, k)};
    for (std::size_t c = 0; c < 4; ++c) {
        const QRectF square = squares[c].adjusted(-1, -1, 1, 1);
        QPolygonF onCanvas;
        for (const QPointF& p :
             {square.topLeft(), square.topRight(), square.bottomRight(), square.bottomLeft()}) {
            const double w = toCanvas.m13() * p.x() + toCanvas.m23() * p.y() + toCanvas.m33();
            if (!(w > 1e-9)) return;
            onCanvas << toCanvas.map(p);
        }
        const QRectF bounds = onCanvas.boundingRect();
        const QRect box =
            QRect(QPoint(int(std::floor(bounds.left())) - 1, int(std::floor(bounds.top())) - 1),
                  QPoint(int(std::ceil(bounds.right())) + 1, int(std::ceil(bounds.bottom())) + 1))
                .intersected(area);
        if (box.isEmpty()) continue;
        // Picture pixels per canvas pixel around this corner, for the width of the anti-aliased edge.
        const QPointF mid = bounds.center();
        const QPointF a = back.map(mid), bx = back.map(mid + QPointF(1, 0)),
                      by = back.map(mid + QPointF(0, 1));
        const double footprint = std::max(1e-6, std::sqrt(std::abs((bx.x() - a.x()) * (by.y() - a.y()) -
                                                                   (bx.y() - a.y()) * (by.x() - a.x()))));
        const QRectF& inside = squares[c];
        const QPointF centre = centres[c];
        for (int y = box.top(); y <= box.bottom(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(warped.scanLine(y - origin.y()));
            for (int x = box.left(); x <= box.right(); ++x) {
                const QPointF p = back.map(QPointF(x + 0.5, y + 0.5));
                if (!inside.contains(p)) continue;
                const double d = std::hypot(p.x() - centre.x(), p.y() - centre.y());
                const double coverage = std::clamp((k - d) / footprint + 0.5, 0.0, 1.0);
                std::uint32_t& pixel = row[x - origin.x()];
                pixel = scaledPixel(pixel, std::uint32_t(std::lround(coverage * 255)));
            }
        }
    }
}

// `count` premultiplied pixels of `over` laid over those of `under` (source-over): each channel
// over + under · (255 − alpha) / 255, the product rounded as the painter rounds it, (p + p / 256
// + 128) / 256, so that the result is the painter's to the bit.
#if defined(__x86_64__)
// layOver's pixels eight at a time where the processor has AVX2; how many it did. The VEX encoding
// also keeps it from waiting on vector registers' upper halves that code run before left set.
__attribute__((target("avx2"))) int layOverWide(std::uint32_t* under, const std::uint32_t* over, int count) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphas = _mm256_set1_epi32(int(0xff000000u));
    const __m256i half = _mm256_set1_epi16(0x80);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(over + i));
        const __m256i alpha = _mm256_and_si256(s, alphas);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphas)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(under + i), s);
            continue;
        }
        if (_mm256_testz_si256(s, s)) continue;
        __m256i rest = _mm256_srli_epi32(_mm256_xor_si256(alpha, alphas), 24);
        rest = _mm256_or_si256(rest, _mm256_slli_epi32(rest, 16));
        const __m256i restLow = _mm256_unpacklo_epi32(rest, rest),
                      restHigh = _mm256_unpackhi_epi32(rest, rest);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        const auto scaled = [&](__m256i channels, __m256i by) __attribute__((target("avx2"))) {
            const __m256i p = _mm256_mullo_epi16(channels, by);
            return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(p, _mm256_srli_epi16(p, 8)), half), 8);
        };
        const __m256i low = scaled(_mm256_unpacklo_epi8(d, zero), restLow);
        const __m256i high = scaled(_mm256_unpackhi_epi8(d, zero), restHigh);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(under + i),
                            _mm256_add_epi8(s, _mm256_packus_epi16(low, high)));
    }
    _mm256_zeroupper();
    return i;
}
#endif

void layOver(std::uint32_t* under, const std::uint32_t* over, int count) {
    int i = 0;
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) i = layOverWide(under, over, count);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphas = _mm_set1_epi32(int(0xff000000u));
    const __m128i half = _mm_set1_epi16(0x80);
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over + i));
        const __m128i alpha = _mm_and_si128(s, alphas);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphas));
        if (opaque == 0xffff) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(under + i), s);
            continue;
        }
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xffff) continue;
        // 255 − alpha in every 16-bit channel of each pixel.
        __m128i rest = _mm_srli_epi32(_mm_xor_si128(alpha, alphas), 24);
        rest = _mm_or_si128(rest, _mm_slli_epi32(rest, 16));
        const __m128i restLow = _mm_unpacklo_epi32(rest, rest), restHigh = _mm_unpackhi_epi32(rest, rest);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under + i));
        const auto scaled = [&](__m128i channels, __m128i by) {
            const __m128i p = _mm_mullo_epi16(channels, by);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), half), 8);
        };
        const __m128i low = scaled(_mm_unpacklo_epi8(d, zero), restLow);
        const __m128i high = scaled(_mm_unpackhi_epi8(d, zero), restHigh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(under + i), _mm_add_epi8(s, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t s = over[i];
        if (s >= 0xff000000u)
            under[i] = s;
        else if (s != 0)
            under[i] = s + scaledPixel(under[i], 255 - (s >> 24));
    }
}

// Whether the rounded corners can cut any pixel of `band` (canvas pixels): true unless the
// picture is only moved (as a whole-pixel copy is) and the band lies between the corners' rows.
bool touchesCorners(const QRect& band, const QTransform& toCanvas, const RoundedCorners& corners) {
    if (!(corners.radius > 0)) return false;
    if (toCanvas.type() > QTransform::TxTranslate) return true;
    const QRectF& r = corners.rect;
    const double k = std::min(corners.radius, std::min(r.width(), r.height()) / 2) + 2;
    const double top = r.top() + toCanvas.dy(), bottom = r.bottom() + toCanvas.dy();
    return band.top() < top + k || band.bottom() + 1 > bottom - k;
}

// The pixels of `area` (inside the canvas) warped from `source` and laid over the canvas in bands
// of rows small enough to stay in the cache between the two steps: through `warp` (over columns
// from `warpLeft` on) where it is usable, through OpenCV otherwise.
void drawArea(QImage& canvas, const QRect& area, const QImage& source, const QTransform& toCanvas,
              const QTransform& back, detail::RowWarp& warp, int warpLeft, const RoundedCorners& corners,
              std::vector<std::uint32_t>& storage) {
    const int bandRows = std::clamp(int(64 * 1024 / area.width()), 1, area.height());
    const std::size_t needed = std::size_t(area.width()) * std::size_t(bandRows);
    if (storage.size() < needed) storage.resize(needed);
    for (int top = area.top(); top <= area.bottom(); top += bandRows) {
        const QRect band(area.left(), top, area.width(), std::min(bandRows, area.bottom() + 1 - top));
        QImage scratch(reinterpret_cast<uchar*>(storage.data()), band.width(), band.height(),
                       band.width() * 4, pictureFormat);
        if (const std::optional<QPoint> move = warp.wholeMove();
            move && !touchesCorners(band, toCanvas, corners)) {
            // The picture's own pixels, laid over straight from it (off it, transparent).
            const int left = std::max(band.left(), -move->x()),
                      right = std::min(band.right() + 1, source.width() - move->x());
            for (int y = band.top(); y <= band.bottom() && left < right; ++y) {
                const int sy = y + move->y();
                if (sy < 0 || sy >= source.height()) continue;
                layOver(reinterpret_cast<std::uint32_t*>(canvas.scanLine(y)) + left,
                        reinterpret_cast<const std::uint32_t*>(source.constScanLine(sy)) + left + move->x(),
                        right - left);
            }
            continue;
        }
        if (warp.usable()) {
            const int from = band.left() - warpLeft;
            warp.rows(band.y(), band.height(), reinterpret_cast<std::uint32_t*>(scratch.bits()),
                      scratch.bytesPerLine() / 4, from, from + band.width());
        } else {
            // OpenCV samples pixel centres at whole coordinates: the mapping between pixel centres
            // of the picture and of the band.
            const QTransform centres = QTransform::fromTranslate(0.5, 0.5) * toCanvas *
                                       QTransform::fromTranslate(-0.5 - band.x(), -0.5 - band.y());
            try {
                const cv::Mat input = detail::constMatView(source);
                cv::Mat output = detail::matView(scratch);
                if (centres.isAffine()) {
                    const cv::Matx23d m(centres.m11(), centres.m21(), centres.m31(), centres.m12(),
                                        centres.m22(), centres.m32());
                    cv::warpAffine(input, output, m, output.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                                   cv::Scalar::all(0));
                } else {
                    const cv::Matx33d m(centres.m11(), centres.m21(), centres.m31(), centres.m12(),
                                        centres.m22(), centres.m32(), centres.m13(), centres.m23(),
                                        centres.m33());
                    cv::warpPerspective(input, output, m, output.size(), cv::INTER_LINEAR,
                                        cv::BORDER_CONSTANT, cv::Scalar::all(0));
                }
            } catch (const cv::Exception&) {
                return;
            }
        }
        if (corners.radius > 0) cutCorners(scratch, band.topLeft(), toCanvas, back, corners);
        for (int y = 0; y < band.height(); ++y)
            layOver(reinterpret_cast<std::uint32_t*>(canvas.scanLine(band.y() + y)) + band.x(),
                    reinterpret_cast<const std::uint32_t*>(scratch.constScanLine(y)), band.width());
    }
}

// Canvas pixel centres (whole coordinates) to the picture's, from the canvas-to-picture mapping.
QTransform centresToSource(const QTransform& back) {
    return QTransform::fromTranslate(0.5, 0.5) * back * QTransform::fromTranslate(-0.5, -0.5);
}

} // namespace

void drawWarped(QImage& canvas, const QImage& picture, const QTransform& toCanvas, const QRect& target,
                const RoundedCorners& corners, std::vector<std::uint32_t>& storage) {
    if (canvas.format() != pictureFormat) canvas = canvas.convertToFormat(pictureFormat);
    const QRect area = target.intersected(canvas.rect());
    const QImage source = toPictureFormat(picture);
    if (area.isEmpty() || source.isNull()) return;
    bool invertible = false;
    const QTransform back = toCanvas.inverted(&invertible);
    if (!invertible) return;
    detail::RowWarp warp(source, centresToSource(back), area.left(), area.width());
    drawArea(canvas, area, source, toCanvas, back, warp, area.left(), corners, storage);
}

bool replaceWarped(QImage& canvas, const QImage& picture, const QTransform& toCanvas,
                   const std::function<std::pair<int, int>(int)>& skip) {
    WarpedPicture warped(picture, toCanvas, canvas.rect());
    return warped.replace(canvas, 0, canvas.height(), skip);
}

WarpedPicture::WarpedPicture(const QImage& picture, const QTransform& toCanvas, const QRect& target,
                             const RoundedCorners& corners)
    : source_(toPictureFormat(picture)), toCanvas_(toCanvas), target_(target), corners_(corners) {
    if (target_.isEmpty() || source_.isNull()) return;
    back_ = toCanvas.inverted(&invertible_);
    if (invertible_) warp_.emplace(source_, centresToSource(back_), target_.left(), target_.width());
}

void WarpedPicture::draw(QImage& canvas, const QRect& part, std::vector<std::uint32_t>& scratch) {
    if (!warp_ || canvas.format() != pictureFormat) return;
    const QRect area = part.intersected(target_).intersected(canvas.rect());
    if (area.isEmpty()) return;
    drawArea(canvas, area, source_, toCanvas_, back_, *warp_, target_.left(), corners_, scratch);
}

bool WarpedPicture::replace(QImage& canvas, int top, int bottom,
                            const std::function<std::pair<int, int>(int)>& skip) {
    if (canvas.format() != pictureFormat || !detail::vectorWarpAvailable()) return false;
    if (!warp_ || !warp_->usable() || !canvas.rect().contains(target_)) return false;
    const int width = target_.width();
    for (int y = std::max(top, target_.top()); y < std::min(bottom, target_.bottom() + 1); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(canvas.scanLine(y)) + target_.left();
        const auto [from, to] = skip(y);
        if (from < to) {
            warp_->row(y, row, 0, from - target_.left());
            warp_->row(y, row, to - target_.left(), width);
        } else {
            warp_->row(y, row);
        }
    }
    return true;
}

QImage perspectiveWarp(const QImage& picture, const Quad& corners, const QRect& target) {
    QImage result;
    perspectiveWarp(picture, corners, target, result);
    return result;
}

void perspectiveWarp(const QImage& picture, const Quad& corners, const QRect& target, QImage& into) {
    if (target.isEmpty()) {
        into = QImage();
        return;
    }
    if (into.size() != target.size() || into.format() != pictureFormat)
        into = QImage(target.size(), pictureFormat);
    if (into.isNull()) return;
    const QImage source = toPictureFormat(picture);
    const std::array<QPointF, 4> points{corners.topLeft, corners.topRight, corners.bottomRight,
                                        corners.bottomLeft};
    if (source.isNull() || !isConvexQuad(points)) {
        into.fill(Qt::transparent);
        return;
    }
    // OpenCV samples pixel centres at whole coordinates: corners sit half a pixel outside them.
    const float w = static_cast<float>(source.width());
    const float h = static_cast<float>(source.height());
    const cv::Point2f from[4] = {{-0.5f, -0.5f}, {w - 0.5f, -0.5f}, {w - 0.5f, h - 0.5f}, {-0.5f, h - 0.5f}};
    cv::Point2f to[4];
    for (size_t i = 0; i < 4; ++i) {
        to[i] = cv::Point2f(static_cast<float>(points[i].x() - target.x() - 0.5),
                            static_cast<float>(points[i].y() - target.y() - 0.5));
    }
    try {
        const cv::Mat transform = cv::getPerspectiveTransform(from, to);
        cv::Mat output = detail::matView(into);
        // Every pixel of the output is written: those outside the quad with transparent black.
        cv::warpPerspective(detail::constMatView(source), output, transform, output.size(), cv::INTER_LINEAR,
                            cv::BORDER_CONSTANT, cv::Scalar::all(0));
    } catch (const cv::Exception&) {
        into.fill(Qt::transparent);
    }
}

} // namespace nembor::image
