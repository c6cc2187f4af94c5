#include "platform/image/ImageModule.h"

namespace nembor::image {

using module::image::call;
using module::image::Entry;

AverageColor areaAverage(const QImage& picture, const QRect& area) {
    return call<Entry::areaAverageOf>(picture, area);
}

AverageColor areaAverage(const QImage& picture) {
    return call<Entry::areaAverageWhole>(picture);
}

ColorMatrix ColorMatrix::alphaScaled(double factor) {
    return call<Entry::alphaScaled>(factor);
}

ColorMatrix ColorMatrix::allScaled(double factor) {
    return call<Entry::allScaled>(factor);
}

ColorMatrix ColorMatrix::silhouette(const QColor& color, double alphaFactor) {
    return call<Entry::silhouette>(color, alphaFactor);
}

ColorMatrix ColorMatrix::colorControls(double saturation, double brightness, double contrast) {
    return call<Entry::colorControls>(saturation, brightness, contrast);
}

QImage applyColorMatrix(const QImage& picture, const ColorMatrix& matrix) {
    return call<Entry::applyColorMatrix>(picture, matrix);
}

void drawOver(QImage& destination, const QImage& top, QPoint at) {
    call<Entry::drawOver>(destination, top, at);
}

QImage sourceOver(const QImage& top, const QImage& bottom) {
    return call<Entry::sourceOver>(top, bottom);
}

QImage addition(const QImage& a, const QImage& b) {
    return call<Entry::addition>(a, b);
}

QImage mix(const QImage& input, const QImage& background, double amount) {
    return call<Entry::mix>(input, background, amount);
}

QImage cropped(const QImage& picture, const QRect& rect) {
    return call<Entry::cropped>(picture, rect);
}

QImage croppedExtended(const QImage& picture, const QRect& rect) {
    return call<Entry::croppedExtended>(picture, rect);
}

QImage dropShadow(const QImage& picture, const Shadow& shadow, int grow) {
    return call<Entry::dropShadow>(picture, shadow, grow);
}

QImage withDropShadow(const QImage& picture, const Shadow& shadow, int grow) {
    return call<Entry::withDropShadow>(picture, shadow, grow);
}

QImage gaussianBlur(const QImage& picture, double sigma, BlurEdges edges, int grow) {
    return call<Entry::gaussianBlurNew>(picture, sigma, edges, grow);
}

void gaussianBlur(const QImage& picture, double sigma, QImage& into, BlurEdges edges, int grow) {
    call<Entry::gaussianBlurInto>(picture, sigma, into, edges, grow);
}

QImage detail::gaussianBlurBy(BlurPath path, const QImage& picture, double sigma, BlurEdges edges, int grow) {
    return call<Entry::gaussianBlurBy>(path, picture, sigma, edges, grow);
}

QImage blendWithMask(const QImage& foreground, const QImage& background, const QImage& mask) {
    return call<Entry::blendWithMask>(foreground, background, mask);
}

QImage blendWithAlphaMask(const QImage& foreground, const QImage& background, const QImage& mask) {
    return call<Entry::blendWithAlphaMask>(foreground, background, mask);
}

QImage perspectiveWarp(const QImage& picture, const Quad& corners, const QRect& target) {
    return call<Entry::perspectiveWarpNew>(picture, corners, target);
}

void perspectiveWarp(const QImage& picture, const Quad& corners, const QRect& target, QImage& into) {
    call<Entry::perspectiveWarpInto>(picture, corners, target, into);
}

void drawWarped(QImage& canvas, const QImage& picture, const QTransform& toCanvas, const QRect& target,
                const RoundedCorners& corners, std::vector<std::uint32_t>& scratch) {
    call<Entry::drawWarped>(canvas, picture, toCanvas, target, corners, scratch);
}

bool replaceWarped(QImage& canvas, const QImage& picture, const QTransform& toCanvas,
                   const std::function<std::pair<int, int>(int)>& skip) {
    return call<Entry::replaceWarped>(canvas, picture, toCanvas, skip);
}

WarpedPicture::WarpedPicture(const QImage& picture, const QTransform& toCanvas, const QRect& target,
                             const RoundedCorners& corners)
    : WarpedPicture(call<Entry::newWarpedPicture>(picture, toCanvas, target, corners)) {}

void WarpedPicture::draw(QImage& canvas, const QRect& part, std::vector<std::uint32_t>& scratch) {
    call<Entry::warpedPictureDraw>(this, canvas, part, scratch);
}

bool WarpedPicture::replace(QImage& canvas, int top, int bottom,
                            const std::function<std::pair<int, int>(int)>& skip) {
    return call<Entry::warpedPictureReplace>(this, canvas, top, bottom, skip);
}

QImage toPictureFormat(const QImage& picture) {
    return call<Entry::toPictureFormat>(picture);
}

QImage transparentPicture(QSize size) {
    return call<Entry::transparentPicture>(size);
}

void keepWorkOnCallingThreads() {
    call<Entry::keepWorkOnCallingThreads>();
}

QImage pixellate(const QImage& picture, double blockSize, QPointF anchor) {
    return call<Entry::pixellate>(picture, blockSize, anchor);
}

QSize scaledSize(QSize size, double scale, double aspectRatio) {
    return call<Entry::scaledSize>(size, scale, aspectRatio);
}

QImage lanczosScale(const QImage& picture, double scale, double aspectRatio) {
    return call<Entry::lanczosScale>(picture, scale, aspectRatio);
}

QImage lanczosResize(const QImage& picture, QSize size) {
    return call<Entry::lanczosResize>(picture, size);
}

QImage areaResize(const QImage& picture, QSize size) {
    return call<Entry::areaResize>(picture, size);
}

void scaledPart(const QImage& picture, double scale, const QRect& region, QImage& into) {
    call<Entry::scaledPart>(picture, scale, region, into);
}

QImage zoomBlur(const QImage& picture, QPointF center, double amount) {
    return call<Entry::zoomBlur>(picture, center, amount);
}

} // namespace nembor::image
