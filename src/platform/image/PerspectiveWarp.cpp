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
    // The area is warped and laid over in bands of rows small enough to stay in the cache
    // between the two steps.
    const int bandRows = std::clamp(int(64 * 1024 / area.width()), 1, area.height());
    const std::size_t needed = std::size_t(area.width()) * std::size_t(bandRows);
    if (storage.size() < needed) storage.resize(needed);
    QPainter painter(&canvas);
    // The painter's source-over blend of unscaled pictures is vectorised and stays on this thread.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const cv::Mat input = detail::constMatView(source);
    // Canvas pixel centres (whole coordinates) to the picture's.
    const QTransform toSource =
        QTransform::fromTranslate(0.5, 0.5) * back * QTransform::fromTranslate(-0.5, -0.5);
    detail::RowWarp warp(source, toSource, area.left(), area.width());
    for (int top = area.top(); top <= area.bottom(); top += bandRows) {
        const QRect band(area.left(), top, area.width(), std::min(bandRows, area.bottom() + 1 - top));
        QImage scratch(reinterpret_cast<uchar*>(storage.data()), band.width(), band.height(),
                       band.width() * 4, pictureFormat);
        if (warp.usable()) {
            warp.rows(band.y(), band.height(), reinterpret_cast<std::uint32_t*>(scratch.bits()),
                      scratch.bytesPerLine() / 4);
        } else {
            // OpenCV samples pixel centres at whole coordinates: the mapping between pixel centres
            // of the picture and of the band.
            const QTransform centres = QTransform::fromTranslate(0.5, 0.5) * toCanvas *
                                       QTransform::fromTranslate(-0.5 - band.x(), -0.5 - band.y());
            try {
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
        painter.drawImage(band.topLeft(), scratch);
    }
}

bool replaceWarped(QImage& canvas, const QImage& picture, const QTransform& toCanvas,
                   const std::function<std::pair<int, int>(int)>& skip) {
    if (canvas.format() != pictureFormat || !detail::vectorWarpAvailable()) return false;
    bool invertible = false;
    const QTransform back = toCanvas.inverted(&invertible);
    if (!invertible) return false;
    const QImage source = toPictureFormat(picture);
    const QTransform toSource =
        QTransform::fromTranslate(0.5, 0.5) * back * QTransform::fromTranslate(-0.5, -0.5);
    detail::RowWarp warp(source, toSource, 0, canvas.width());
    if (!warp.usable()) return false;
    for (int y = 0; y < canvas.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(canvas.scanLine(y));
        const auto [from, to] = skip(y);
        if (from < to) {
            warp.row(y, row, 0, from);
            warp.row(y, row, to, canvas.width());
        } else {
            warp.row(y, row);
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
