#include "platform/image/ZoomBlur.h"

#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace nembor::image {

QImage zoomBlur(const QImage& picture, QPointF center, double amount) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return {};
    const double half = 0.5 * std::max(source.width(), source.height());
    if (!std::isfinite(amount) || amount <= 0 || !std::isfinite(center.x()) || !std::isfinite(center.y()))
        return source;
    // Samples lie at the distances (1 - a t) from the centre for t in 0..1.
    const double a = std::min(amount / half, 0.95);
    double farthest = 0;
    for (const QPointF corner : {QPointF(0, 0), QPointF(source.width(), 0), QPointF(0, source.height()),
                                 QPointF(source.width(), source.height())})
        farthest = std::max(farthest, std::hypot(corner.x() - center.x(), corner.y() - center.y()));
    const double streak = a * farthest;
    if (streak < 0.5) return source;
    // Doubling: pass j averages the running result with itself scaled toward the centre by
    // k^(2^j), which gives 2^n samples spaced geometrically from 1 down to about 1 - a, less
    // than a pixel apart.
    const int passes = std::clamp(static_cast<int>(std::ceil(std::log2(streak))), 1, 9);
    const double k = std::pow(1.0 - a, 1.0 / std::ldexp(1.0, passes));
    QImage result = source.copy();
    if (result.isNull()) return {};
    const double cx = center.x() - 0.5;
    const double cy = center.y() - 0.5;
    try {
        cv::Mat running = detail::matView(result);
        cv::Mat moved(running.size(), running.type());
        double m = k;
        for (int j = 0; j < passes; ++j, m *= m) {
            // moved(p) = running(c + (p - c) m)
            const cv::Matx23d map(m, 0, (1 - m) * cx, 0, m, (1 - m) * cy);
            cv::warpAffine(running, moved, map, running.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                           cv::BORDER_REPLICATE);
            cv::addWeighted(running, 0.5, moved, 0.5, 0.0, running);
        }
    } catch (const cv::Exception&) {
        return {};
    }
    return result;
}

} // namespace nembor::image
