#include "platform/image/PerspectiveWarp.h"

#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>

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

} // namespace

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
