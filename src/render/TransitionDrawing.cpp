// Drawing one frame of a transition between the outgoing and the incoming picture.

#include "render/TransitionWindow.h"

#include "platform/image/Crop.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/ZoomBlur.h"
#include "render/AnimationLayer.h"
#include "model/Easing.h"
#include "render/TransitionLayers.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// The zoom: the outgoing picture zooms in over the first 58 % of the window, the incoming one
// starts zoomed in at 42 % and settles; the two cross-fade in between.
constexpr double zoomOutgoingEnd = 0.58;
constexpr double zoomIncomingStart = 0.42;
constexpr double zoomGrowth = 0.3;   // extra scale at full zoom
constexpr double zoomStreak = 0.06;  // zoom blur at full zoom, share of the longer side
constexpr double zoomBlurFrom = 0.5; // pixels: weaker blurs are left out

// The picture on the frame's grid: the same picture when it already has the frame's size, else
// the frame's rectangle cut out of it (transparent where the picture does not reach).
QImage framed(const QImage& picture, QSize frame) {
    const QImage source = image::toPictureFormat(picture);
    if (!source.isNull() && source.size() == frame) return source;
    return image::cropped(source, QRect(QPoint(0, 0), frame));
}

// The picture scaled by `scale` (at least 1) about the frame's centre and cut to the frame, its
// edge pixels repeated outward where it does not cover the frame; streaked toward the centre by
// a zoom blur of `blur` pixels when that is more than half a pixel.
QImage zoomed(const QImage& picture, QSize frame, double scale, double blur) {
    const QImage source = picture.size() == frame
                              ? image::toPictureFormat(picture)
                              : image::croppedExtended(picture, QRect(QPoint(0, 0), frame));
    if (source.isNull()) return image::transparentPicture(frame);
    const QPointF centre(frame.width() / 2.0, frame.height() / 2.0);
    QImage result = source;
    if (scale > 1) {
        result = image::transparentPicture(frame);
        if (result.isNull()) return result;
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(centre);
        painter.scale(scale, scale);
        painter.translate(-centre);
        painter.drawImage(QPointF(0, 0), source);
    }
    if (blur > zoomBlurFrom) result = image::zoomBlur(result, centre, blur);
    return result;
}

QImage zoomTransition(const QImage& outgoing, const QImage& incoming, double p, QSize frame) {
    const double a = std::min(p / zoomOutgoingEnd, 1.0);
    const double b = std::max((p - zoomIncomingStart) / (1 - zoomIncomingStart), 0.0);
    const double za = a * a;
    const double zb = (1 - b) * (1 - b);
    const double longer = std::max(frame.width(), frame.height());
    const double amount = smootherstep((p - zoomIncomingStart) / (zoomOutgoingEnd - zoomIncomingStart));
    // Outside the cross-fade only one side shows; the other is not drawn at all.
    if (amount <= 0) return zoomed(outgoing, frame, 1 + zoomGrowth * za, zoomStreak * za * longer);
    if (amount >= 1) return zoomed(incoming, frame, 1 + zoomGrowth * zb, zoomStreak * zb * longer);
    const QImage a1 = zoomed(outgoing, frame, 1 + zoomGrowth * za, zoomStreak * za * longer);
    const QImage b1 = zoomed(incoming, frame, 1 + zoomGrowth * zb, zoomStreak * zb * longer);
    return framed(TransitionWindow::mix(a1, b1, amount), frame);
}

// Both pictures moved left by the eased share of the width, the incoming one following the
// outgoing one, over opaque black. Moves are whole pixels, the same for both, so no seam opens.
QImage slideTransition(const QImage& outgoing, const QImage& incoming, double e, QSize frame) {
    QImage result(frame, image::pictureFormat);
    if (result.isNull()) return result;
    result.fill(Qt::black);
    const int shift = static_cast<int>(std::lround(frame.width() * e));
    QPainter painter(&result);
    if (!outgoing.isNull()) painter.drawImage(QPoint(-shift, 0), image::toPictureFormat(outgoing));
    if (!incoming.isNull())
        painter.drawImage(QPoint(frame.width() - shift, 0), image::toPictureFormat(incoming));
    return result;
}

// The outgoing frame performing the capture animation of `style` over the incoming frame: each
// layer (top-left frame pixels) rendered with the outgoing picture filling the frame and
// composited in order over the incoming picture.
QImage captureTransition(const QImage& outgoing, const QImage& incoming, CaptureAnimationStyle style,
                         double p, QSize frame) {
    QImage result = framed(incoming, frame);
    if (result.isNull()) return result;
    const double width = frame.width(), height = frame.height();
    const QRectF whole(0, 0, width, height); // the same rectangle with either origin
    for (const AnimationLayer& layer : transitionLayers(style, width, height, p))
        if (const auto placed = AnimationLayer::image(layer, outgoing, whole, height))
            placed->drawOver(result);
    return result;
}

} // namespace

QImage TransitionWindow::draw(const QImage& outgoing, const QImage& incoming, CutTransition transition,
                              double p, double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return {};
    const double w = std::round(width), h = std::round(height);
    if (!(w >= 1 && h >= 1 && w <= 16384 && h <= 16384)) return {};
    const QSize frame(static_cast<int>(w), static_cast<int>(h));
    const double progress = std::isnan(p) ? 0.0 : std::clamp(p, 0.0, 1.0);
    const double e = smootherstep(progress);

    switch (transition) {
    case CutTransition::none:
        return framed(progress < 0.5 ? outgoing : incoming, frame);
    case CutTransition::fade:
        return framed(mix(outgoing, incoming, e), frame);
    case CutTransition::zoom:
        return zoomTransition(outgoing, incoming, progress, frame);
    case CutTransition::slide:
        return slideTransition(outgoing, incoming, e, frame);
    case CutTransition::flip:
    case CutTransition::shatter:
    case CutTransition::shutter:
    case CutTransition::genie:
    case CutTransition::polaroid:
    case CutTransition::hologram:
        return captureTransition(outgoing, incoming, *captureAnimationStyle(transition), progress, frame);
    }
    return framed(incoming, frame);
}

} // namespace nembor
