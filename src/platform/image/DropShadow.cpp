#include "platform/image/DropShadow.h"

#include "platform/image/ColorMatrix.h"
#include "platform/image/Compositing.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace nembor::image {

QImage dropShadow(const QImage& picture, const Shadow& shadow, int grow) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return {};
    grow = std::max(grow, 0);
    const QSize size(source.width() + 2 * grow, source.height() + 2 * grow);
    const double opacity = std::isfinite(shadow.opacity) ? std::clamp(shadow.opacity, 0.0, 1.0) : 0.0;
    if (opacity <= 0) return transparentPicture(size);
    const QImage silhouette = applyColorMatrix(source, ColorMatrix::silhouette(shadow.color, opacity));
    QImage placed = detail::newPicture(size.width(), size.height());
    if (silhouette.isNull() || placed.isNull()) return {};
    const double dx = std::isfinite(shadow.offset.x()) ? shadow.offset.x() : 0.0;
    const double dy = std::isfinite(shadow.offset.y()) ? shadow.offset.y() : 0.0;
    try {
        const cv::Matx23d move(1, 0, grow + dx, 0, 1, grow + dy);
        cv::Mat output = detail::matView(placed);
        const bool whole = dx == std::round(dx) && dy == std::round(dy);
        cv::warpAffine(detail::constMatView(silhouette), output, move, output.size(),
                       whole ? cv::INTER_NEAREST : cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
    } catch (const cv::Exception&) {
        return {};
    }
    return gaussianBlur(placed, shadow.sigma, BlurEdges::transparent, 0);
}

QImage withDropShadow(const QImage& picture, const Shadow& shadow, int grow) {
    QImage result = dropShadow(picture, shadow, grow);
    if (result.isNull()) return {};
    drawOver(result, toPictureFormat(picture), QPoint(std::max(grow, 0), std::max(grow, 0)));
    return result;
}

} // namespace nembor::image
