#pragma once

// The entries of the picture toolkit's back-end module, nembor-image.so, which holds the toolkit's
// code over OpenCV and is loaded the first time one of these operations runs
// (platform/core/BackendModule.h). The toolkit's other operations are plain C++ and Qt and stay in
// its static library.

#include "platform/core/BackendModule.h"
#include "platform/image/AreaAverage.h"
#include "platform/image/ColorMatrix.h"
#include "platform/image/Compositing.h"
#include "platform/image/Crop.h"
#include "platform/image/DropShadow.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/MaskBlend.h"
#include "platform/image/PerspectiveWarp.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/Pixellate.h"
#include "platform/image/Scaling.h"
#include "platform/image/ZoomBlur.h"

namespace nembor::image::detail {
// A warped picture made by the module's constructor (defined in the module only).
WarpedPicture newWarpedPicture(const QImage& picture, const QTransform& toCanvas, const QRect& target,
                               const RoundedCorners& corners);
} // namespace nembor::image::detail

#define NEMBOR_IMAGE_ENTRIES(X)                                                                              \
    X(areaAverageOf, static_cast<::nembor::image::AverageColor (*)(const QImage&, const QRect&)>(            \
                         &::nembor::image::areaAverage))                                                     \
    X(areaAverageWhole,                                                                                      \
      static_cast<::nembor::image::AverageColor (*)(const QImage&)>(&::nembor::image::areaAverage))          \
    X(alphaScaled, &::nembor::image::ColorMatrix::alphaScaled)                                               \
    X(allScaled, &::nembor::image::ColorMatrix::allScaled)                                                   \
    X(silhouette, &::nembor::image::ColorMatrix::silhouette)                                                 \
    X(colorControls, &::nembor::image::ColorMatrix::colorControls)                                           \
    X(applyColorMatrix, &::nembor::image::applyColorMatrix)                                                  \
    X(drawOver, &::nembor::image::drawOver)                                                                  \
    X(sourceOver, &::nembor::image::sourceOver)                                                              \
    X(addition, &::nembor::image::addition)                                                                  \
    X(mix, &::nembor::image::mix)                                                                            \
    X(cropped, &::nembor::image::cropped)                                                                    \
    X(croppedExtended, &::nembor::image::croppedExtended)                                                    \
    X(dropShadow, &::nembor::image::dropShadow)                                                              \
    X(withDropShadow, &::nembor::image::withDropShadow)                                                      \
    X(gaussianBlurNew, static_cast<QImage (*)(const QImage&, double, ::nembor::image::BlurEdges, int)>(      \
                           &::nembor::image::gaussianBlur))                                                  \
    X(gaussianBlurInto,                                                                                      \
      static_cast<void (*)(const QImage&, double, QImage&, ::nembor::image::BlurEdges, int)>(                \
          &::nembor::image::gaussianBlur))                                                                   \
    X(gaussianBlurBy, &::nembor::image::detail::gaussianBlurBy)                                              \
    X(blendWithMask, &::nembor::image::blendWithMask)                                                        \
    X(blendWithAlphaMask, &::nembor::image::blendWithAlphaMask)                                              \
    X(perspectiveWarpNew,                                                                                    \
      static_cast<QImage (*)(const QImage&, const ::nembor::image::Quad&, const QRect&)>(                    \
          &::nembor::image::perspectiveWarp))                                                                \
    X(perspectiveWarpInto,                                                                                   \
      static_cast<void (*)(const QImage&, const ::nembor::image::Quad&, const QRect&, QImage&)>(             \
          &::nembor::image::perspectiveWarp))                                                                \
    X(drawWarped, &::nembor::image::drawWarped)                                                              \
    X(replaceWarped, &::nembor::image::replaceWarped)                                                        \
    X(newWarpedPicture, &::nembor::image::detail::newWarpedPicture)                                          \
    X(warpedPictureDraw, &::nembor::image::WarpedPicture::draw)                                              \
    X(warpedPictureReplace, &::nembor::image::WarpedPicture::replace)                                        \
    X(toPictureFormat, &::nembor::image::toPictureFormat)                                                    \
    X(transparentPicture, &::nembor::image::transparentPicture)                                              \
    X(keepWorkOnCallingThreads, &::nembor::image::keepWorkOnCallingThreads)                                  \
    X(pixellate, &::nembor::image::pixellate)                                                                \
    X(scaledSize, &::nembor::image::scaledSize)                                                              \
    X(lanczosScale, &::nembor::image::lanczosScale)                                                          \
    X(lanczosResize, &::nembor::image::lanczosResize)                                                        \
    X(areaResize, &::nembor::image::areaResize)                                                              \
    X(scaledPart, &::nembor::image::scaledPart)                                                              \
    X(zoomBlur, &::nembor::image::zoomBlur)

NEMBOR_MODULE_ENTRIES(image, "image", NEMBOR_IMAGE_ENTRIES)
