#include "platform/image/AreaAverage.h"

#include "platform/image/MatView.h"

namespace nembor::image {

AverageColor areaAverage(const QImage& picture, const QRect& area) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return {};
    const QRect part = area.intersected(source.rect());
    if (part.isEmpty()) return {};
    try {
        const cv::Mat view =
            detail::constMatView(source)(cv::Rect(part.x(), part.y(), part.width(), part.height()));
        const cv::Scalar mean = cv::mean(view);
        return AverageColor{mean[2] / 255.0, mean[1] / 255.0, mean[0] / 255.0, mean[3] / 255.0};
    } catch (const cv::Exception&) {
        return {};
    }
}

AverageColor areaAverage(const QImage& picture) {
    return areaAverage(picture, picture.rect());
}

} // namespace nembor::image
