#include "render/CameraComposite.h"

#include "platform/image/Compositing.h"
#include "platform/image/Coordinates.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/MaskBlend.h"
#include "platform/image/Scaling.h"
#include "platform/image/PictureBuffer.h"
#include "platform/core/BoundedCache.h"
#include "platform/vision/PersonSegmenter.h"
#include "render/WallpaperRenderer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <exception>
#include <functional>

namespace nembor {

QImage applyCameraBackground(CameraBackground kind, const QImage& camera, const ProjectStyle& style,
                             RenderPlan::Purpose purpose, const std::optional<QString>& wallpaperLocation,
                             double time, std::optional<QSizeF> shownSize) {
    if (kind == CameraBackground::original || camera.isNull() || camera.width() <= 1 || camera.height() <= 1)
        return camera;
    try {
        PersonSegmenter* segmenter = PersonSegmenter::ofThisThread();
        if (!segmenter) return camera;
        // The picture at the size it is shown at (draw() covers the rectangle with it).
        QImage picture = camera;
        if (shownSize && shownSize->width() > 0 && shownSize->height() > 0) {
            const double cover =
                std::max(shownSize->width() / camera.width(), shownSize->height() / camera.height());
            const double scale = std::max(cover, 256.0 / camera.width());
            if (scale < 0.9) {
                // Reduced by halvings and one bilinear pass into the thread's own picture.
                thread_local QImage reduced;
                const QSize size = image::scaledSize(camera.size(), scale);
                image::scaledPart(camera, double(size.width()) / camera.width(), QRect(QPoint(0, 0), size),
                                  reduced, {}, image::ReductionFilter::halvings);
                if (reduced.width() <= 1 || reduced.height() <= 1) return camera;
                picture = reduced;
            }
        }
        const double height = picture.height();
        const auto quality = purpose == RenderPlan::Purpose::exportFile ? PersonSegmenter::Quality::balanced
                                                                        : PersonSegmenter::Quality::fast;
        const auto mask = segmenter->mask(picture, quality, 0.004 * height);
        if (!mask) return camera;
        QImage backdrop;
        if (kind == CameraBackground::blur) {
            // Blurred into the thread's own picture, reused from frame to frame.
            thread_local QImage blurred;
            image::gaussianBlur(picture, 0.035 * height, blurred, image::BlurEdges::extended);
            backdrop = blurred;
        } else {
            backdrop = WallpaperRenderer::background(WallpaperRenderer::Style::of(style), wallpaperLocation,
                                                     picture.width(), picture.height(), time);
        }
        if (backdrop.size() != picture.size()) return camera;
        QImage person = image::blendWithMask(picture, backdrop, *mask);
        return person.isNull() ? camera : person;
    } catch (const std::exception&) {
        return camera;
    }
}

namespace CameraComposite {

namespace {

double shapeFactor(CameraShape shape) {
    switch (shape) {
    case CameraShape::circle:
        return 0.5;
    case CameraShape::square:
        return 0.2;
    case CameraShape::wide:
        return 0.12;
    }
    return 0.5;
}

QPainterPath rounded(const QRectF& r, double radius) {
    QPainterPath path;
    const double k = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    path.addRoundedRect(r, k, k);
    return path;
}

// The rim and the shadow of a bubble on its layer; they depend only on the layer's size, the
// bubble's place on it and the decoration's strength, so a bubble that stays still reuses them.
struct Decoration {
    QSize area;
    QRectF local; // the bubble on the layer, top-left pixels
    double corner = 0;
    double ring = 0;
    double strength = 0;
    double s = 0; // the shadow's unit

    bool operator==(const Decoration& other) const {
        return area == other.area && local.x() == other.local.x() && local.y() == other.local.y() &&
               local.width() == other.local.width() && local.height() == other.local.height() &&
               corner == other.corner && ring == other.ring && strength == other.strength && s == other.s;
    }
};

struct DecorationHash {
    std::size_t operator()(const Decoration& d) const noexcept {
        std::size_t h = std::hash<int>{}(d.area.width()) ^ (std::hash<int>{}(d.area.height()) << 1);
        for (double v :
             {d.local.x(), d.local.y(), d.local.width(), d.local.height(), d.corner, d.ring, d.strength, d.s})
            h ^= std::hash<double>{}(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        return h;
    }
};

QImage drawDecoration(const Decoration& d) {
    QImage layer = image::transparentPicture(d.area);
    if (layer.isNull()) return layer;
    const QRectF grownRect = d.local.adjusted(-d.ring, -d.ring, d.ring, d.ring);
    const QPainterPath grownPath = rounded(grownRect, d.corner + d.ring);
    const double gs = 0.55 * d.strength;
    // The shadow: the grown shape in black, blurred, a little lower.
    QImage shadow = image::transparentPicture(d.area);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(grownPath,
                   QColor::fromRgbF(0, 0, 0, float(std::clamp(0.7 * std::min(gs, 1.0), 0.0, 1.0))));
    }
    shadow = image::gaussianBlur(shadow, (0.5 * gs + 0.5) * d.s);
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawImage(QPointF(0, 0.12 * d.s), shadow);
    p.fillPath(grownPath, QColor::fromRgbF(1, 1, 1, float(std::clamp(0.9 * d.strength, 0.0, 1.0))));
    return layer;
}

// A fresh copy of the decoration's layer, its rim and shadow drawn once per distinct decoration.
// A few are kept: a still bubble, and one or two being handed over while it moves.
QImage decorationLayer(const Decoration& d) {
    static BoundedCache<Decoration, QImage, DecorationHash> drawn(4);
    const std::optional<QImage> kept =
        drawn.lookupOrMake(d, [&]() -> std::optional<QImage> { return drawDecoration(d); });
    if (!kept) return {};
    return kept->copy();
}

} // namespace

QImage draw(const QImage& cameraPicture, QImage below, const Look& look, const QRectF& rectIn, double radius,
            bool useShape, double width, double height, double opacity, double decoration) {
    QRectF rect = rectIn;
    // Shrink while fading: up to 25 % smaller at opacity 0.
    if (opacity < 0.999) {
        const double k = (1 - opacity) * 0.25;
        rect.adjust(k * rect.width() / 2, k * rect.height() / 2, -k * rect.width() / 2,
                    -k * rect.height() / 2);
    }
    if (cameraPicture.isNull() || cameraPicture.width() < 1 || cameraPicture.height() < 1 ||
        !(rect.width() > 1) || opacity <= 0)
        return below;

    // The centred part of the camera with the rectangle's aspect ratio.
    const double aspect = rect.width() / rect.height();
    const double cw = cameraPicture.width(), ch = cameraPicture.height();
    QRectF crop = aspect < cw / ch ? QRectF((cw - aspect * ch) / 2, 0, aspect * ch, ch)
                                   : QRectF(0, (ch - cw / aspect) / 2, cw, cw / aspect);

    const double corner = std::min(useShape ? rect.height() * shapeFactor(look.shape) : radius,
                                   std::min(rect.width(), rect.height()) / 2);
    const QRectF target = image::flipRect(rect, height); // top-left canvas pixels

    // Everything is laid out on a layer around the rectangle, then composited at the opacity.
    const double side = std::min(rect.width(), rect.height());
    const double g = decoration;
    const double ring = g * std::max(0.012 * side, 2.0);
    const double s = 0.09 * side;
    const double margin = g > 0.01 ? ring + 3 * s + 0.12 * s + 2 : 2;
    const QRect area = image::outwardRect(target.adjusted(-margin, -margin, margin, margin))
                           .intersected(QRect(0, 0, int(std::ceil(width)), int(std::ceil(height))));
    if (area.isEmpty()) return below;
    const QRectF local = target.translated(-area.topLeft());
    QImage layer = g > 0.01 ? decorationLayer(Decoration{area.size(), local, corner, ring, g, s})
                            : image::transparentPicture(area.size());
    if (layer.isNull()) return below;
    {
        QPainter p(&layer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.setClipPath(rounded(local, corner));
        if (look.mirror) {
            p.translate(local.center().x(), 0);
            p.scale(-1, 1);
            p.translate(-local.center().x(), 0);
        }
        p.drawImage(local, image::toPictureFormat(cameraPicture), crop);
    }
    QImage out = below.format() == image::pictureFormat ? std::move(below) : image::toPictureFormat(below);
    QPainter p(&out);
    p.setOpacity(opacity < 0.999 ? std::max(opacity, 0.0) : 1.0);
    p.drawImage(area.topLeft(), layer);
    return out;
}

} // namespace CameraComposite

} // namespace nembor
