#include "platform/image/ImageModule.h"

namespace nembor::image::detail {

WarpedPicture newWarpedPicture(const QImage& picture, const QTransform& toCanvas, const QRect& target,
                               const RoundedCorners& corners) {
    return WarpedPicture(picture, toCanvas, target, corners);
}

} // namespace nembor::image::detail

NEMBOR_MODULE_TABLE(image, NEMBOR_IMAGE_ENTRIES)
