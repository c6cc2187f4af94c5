// The frame's smaller picture stages: hidden areas in the recording's pixels, and the one overlay
// picture with the captions, the shortcut label and the text overlays.

#include "render/SceneOverlays.h"

#include "platform/image/Coordinates.h"
#include "platform/image/Crop.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/MaskBlend.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/Pixellate.h"
#include "platform/image/RoundedRectMask.h"
#include "render/CaptionDrawing.h"
#include "render/FrameRenderer.h"
#include "render/ShortcutOverlay.h"
#include "render/TextRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace SceneOverlays {

double basePixelSize(double pictureWidth) {
    return std::max(pictureWidth * 0.018, 14.0);
}

double baseBlurSigma(double pictureWidth) {
    return std::max(pictureWidth * 0.012, 14.0);
}

double strengthFactor(std::optional<double> strength) {
    if (!strength) return 1;
    if (!(*strength > 0)) return 0.5; // 0, negative or not a number
    return std::pow(2.0, (std::min(*strength, 1.0) - 0.5) * 2);
}

std::optional<QRect> areaPixels(const NormalizedBox& box, int pictureWidth, int pictureHeight) {
    const double W = pictureWidth, H = pictureHeight;
    const QRectF exact =
        QRectF(W * box.x, H * (1 - box.y - box.height), W * box.width, H * box.height).normalized();
    if (!std::isfinite(exact.x()) || !std::isfinite(exact.y()) || !std::isfinite(exact.width()) ||
        !std::isfinite(exact.height()))
        return std::nullopt;
    // Far outside the picture: nothing to round (and nothing that would overflow an int).
    if (exact.right() <= 0 || exact.left() >= W || exact.bottom() <= 0 || exact.top() >= H)
        return std::nullopt;
    const QRectF inside = exact.intersected(QRectF(0, 0, W, H));
    const QRect pixels = image::outwardRect(inside).intersected(QRect(0, 0, pictureWidth, pictureHeight));
    if (pixels.width() < 2 || pixels.height() < 2) return std::nullopt;
    return pixels;
}

double areaCornerRadius(const QRect& pixels) {
    return std::min(std::min(pixels.width(), pixels.height()) * 0.25, 10.0);
}

} // namespace SceneOverlays

QImage FrameRenderer::hideAreas(std::span<const BlurRegion> areas, const QImage& picture, double sourceTime) {
    QImage result = image::toPictureFormat(picture); // shared until an area is drawn
    if (result.isNull()) return result;
    const int W = result.width(), H = result.height();
    const double pixelSize = SceneOverlays::basePixelSize(W);
    const double sigma = SceneOverlays::baseBlurSigma(W);

    for (const BlurRegion& area : areas) {
        if (!(area.start <= sourceTime && sourceTime <= area.end)) continue;
        const std::optional<QRect> pixels = SceneOverlays::areaPixels(area.box(sourceTime), W, H);
        if (!pixels) continue;
        const QRect rect = image::flipRect(*pixels, H).toRect(); // whole pixels stay whole

        // Only the area's own pixels are filtered; its edge pixels count as repeated outward.
        const QImage patch = image::cropped(result, rect);
        const double k = SceneOverlays::strengthFactor(area.strength);
        QImage effect;
        switch (area.kind) {
        case BlurRegion::Kind::pixelate:
            // The block grid starts at the area's bottom-left corner.
            effect = image::pixellate(patch, pixelSize * k, QPointF(0, patch.height()));
            break;
        case BlurRegion::Kind::blur:
            effect = image::gaussianBlur(patch, sigma * k, image::BlurEdges::extended);
            break;
        }
        if (effect.isNull()) continue;

        const QImage mask = image::roundedRectMask(rect.size(), QRectF(QPointF(0, 0), QSizeF(rect.size())),
                                                   SceneOverlays::areaCornerRadius(*pixels));
        const QImage blended = image::blendWithMask(effect, patch, mask);
        QPainter painter(&result);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(rect.topLeft(), blended);
    }
    return result;
}

QImage FrameRenderer::overlays(const RenderPlan& plan, double sourceTime, double width, double height) {
    const ProjectStyle& style = plan.style;
    // One frame-sized picture, made by the first layer that draws; every later layer draws into it.
    QImage frame;
    if (style.showCaptions && !style.captions.empty())
        CaptionDrawing::drawOver(frame, style.captions, style, sourceTime, width, height);
    if (!plan.shortcuts.empty())
        ShortcutOverlay::drawOver(frame, plan.shortcuts, style, sourceTime, width, height);
    for (const TextOverlay& text : style.texts)
        if (const std::optional<TextAppearance> appearance = text.appearance(sourceTime))
            TextRenderer::drawOver(frame, text, *appearance, style.fontFamily, width, height);
    return frame;
}

} // namespace nembor
