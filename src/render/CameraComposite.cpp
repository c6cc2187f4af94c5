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

namespace {

// What a render thread keeps of the camera picture it segmented last. A camera runs at about 30
// frames a second while the preview draws 60, so consecutive frames often show the same camera
// picture: they reuse its mask (and its blurred backdrop) instead of finding the person again. The
// picture is known by its pixels' identity (QImage::cacheKey(), which changes whenever the pixels
// do), never by its time. The pictures are kept so that their memory serves the next picture.
struct Segmented {
    qint64 camera = 0;
    QSize size; // of the picture segmented
    PersonSegmenter::Quality quality = PersonSegmenter::Quality::fast;
    bool valid = false;
    QImage picture; // the camera picture at `size`
    QImage mask;
    QImage small, smallBlurred; // the backdrop's working pictures
    QRect shown;                // the part of the picture the backdrop and the person cover
    QImage blurred;             // the blurred backdrop over `shown`, once made
    bool hasBlurred = false;
    QImage person; // the person over the blurred backdrop, once made
    bool hasPerson = false;
    QImage backdrop; // the project's background at `size`, drawn again for every frame
    QImage studio;   // the person over it, made again for every frame
};

// The part of a picture of `size` that CameraComposite::draw() shows in a rectangle of `shape`'s
// proportions: the centred part of that aspect ratio, widened to whole pixels on both sides alike so
// that its centre stays the picture's (draw() then takes the same part of it as of the whole).
QRect shownPart(QSize size, std::optional<QSizeF> shape) {
    const QRect whole(QPoint(0, 0), size);
    if (!shape || !(shape->width() > 0) || !(shape->height() > 0)) return whole;
    const double aspect = shape->width() / shape->height();
    if (aspect < double(size.width()) / size.height()) {
        const int margin = int(std::floor((size.width() - aspect * size.height()) / 2));
        return margin > 0 ? whole.adjusted(margin, 0, -margin, 0) : whole;
    }
    const int margin = int(std::floor((size.height() - size.width() / aspect) / 2));
    return margin > 0 ? whole.adjusted(0, margin, 0, -margin) : whole;
}

// The pixels of `part` of `picture`, shared (no copy): valid while `picture` lives unchanged.
QImage partOf(const QImage& picture, const QRect& part) {
    if (part == picture.rect()) return picture;
    const int bytesPerPixel = picture.depth() / 8;
    return QImage(picture.constBits() + part.y() * picture.bytesPerLine() + part.x() * bytesPerPixel,
                  part.width(), part.height(), picture.bytesPerLine(), picture.format());
}

// The part kept.shown of `picture` blurred with a Gaussian of `sigma` pixels, the picture's edges
// extended, into kept.blurred. A blur this wide keeps nothing finer than a few pixels, so it is made
// on a copy of the whole picture reduced by about sigma / 2 (area averaging by halvings), and the
// shown part of it enlarged again by one bilinear pass; the copy's own blur makes up what the
// reduction and the enlargement do not spread (a box and a tent of the factor).
// Export keeps the full blur (`reduced` false).
void blurredBackdrop(const QImage& picture, double sigma, bool reduced, Segmented& kept) {
    const int factor = int(sigma / 2);
    if (!reduced || factor < 2) {
        if (kept.shown == picture.rect()) {
            image::gaussianBlur(picture, sigma, kept.blurred, image::BlurEdges::extended);
        } else {
            // A copy of its own: kept.blurred must not hold on to memory the next blur rewrites.
            image::gaussianBlur(picture, sigma, kept.smallBlurred, image::BlurEdges::extended);
            kept.blurred = partOf(kept.smallBlurred, kept.shown).copy();
        }
        return;
    }
    // The copy covers the whole picture, in whole pixels of about the factor each way; each axis is
    // reduced and enlarged again by its own factor, so that the blurred room lies under the sharp one.
    const QSize size(std::max(1, int(std::lround(double(picture.width()) / factor))),
                     std::max(1, int(std::lround(double(picture.height()) / factor))));
    const double fx = double(picture.width()) / size.width(), fy = double(picture.height()) / size.height();
    image::scaledPart(picture, 1 / fx, 1 / fy, QRect(QPoint(0, 0), size), kept.small);
    const double f = std::max(fx, fy);
    const double rest = std::sqrt(std::max(sigma * sigma - f * f / 4, 0.0)) / f;
    image::gaussianBlur(kept.small, rest, kept.smallBlurred, image::BlurEdges::extended);
    image::scaledPart(kept.smallBlurred, fx, fy, kept.shown, kept.blurred);
}

} // namespace

QImage applyCameraBackground(CameraBackground kind, const QImage& camera, const ProjectStyle& style,
                             RenderPlan::Purpose purpose, const std::optional<QString>& wallpaperLocation,
                             double time, std::optional<QSizeF> shownSize) {
    if (kind == CameraBackground::original || camera.isNull() || camera.width() <= 1 || camera.height() <= 1)
        return camera;
    thread_local Segmented kept;
    try {
        PersonSegmenter* segmenter = PersonSegmenter::ofThisThread();
        if (!segmenter) return camera;
        // The picture at the size it is shown at (draw() covers the rectangle with it).
        QSize size = camera.size();
        if (shownSize && shownSize->width() > 0 && shownSize->height() > 0) {
            const double cover =
                std::max(shownSize->width() / camera.width(), shownSize->height() / camera.height());
            const double scale = std::max(cover, 256.0 / camera.width());
            if (scale < 0.9) size = image::scaledSize(camera.size(), scale);
        }
        const auto quality = purpose == RenderPlan::Purpose::exportFile ? PersonSegmenter::Quality::balanced
                                                                        : PersonSegmenter::Quality::fast;
        // Only the part draw() shows is blurred and blended (the network still sees the whole picture).
        const QRect shown = shownPart(size, shownSize);
        if (kept.shown != shown) {
            kept.shown = shown;
            kept.hasBlurred = kept.hasPerson = false;
        }
        if (!kept.valid || kept.camera != camera.cacheKey() || kept.size != size || kept.quality != quality) {
            kept.valid = kept.hasBlurred = kept.hasPerson = false;
            // Let go of the last mask, so that the segmenter writes the new one into its memory.
            kept.mask = QImage();
            if (size != camera.size()) {
                // Reduced by halvings and one bilinear pass.
                image::scaledPart(camera, double(size.width()) / camera.width(), QRect(QPoint(0, 0), size),
                                  kept.picture, {}, image::ReductionFilter::halvings);
                if (kept.picture.width() <= 1 || kept.picture.height() <= 1) return camera;
            } else {
                kept.picture = camera;
            }
            const auto mask = segmenter->mask(kept.picture, quality, 0.004 * kept.picture.height());
            if (!mask) return camera;
            kept.mask = *mask;
            kept.camera = camera.cacheKey();
            kept.size = size;
            kept.quality = quality;
            kept.valid = true;
        }
        const QImage& picture = kept.picture;
        if (kind == CameraBackground::blur) {
            if (!kept.hasPerson) {
                if (!kept.hasBlurred) {
                    blurredBackdrop(picture, 0.035 * picture.height(),
                                    quality == PersonSegmenter::Quality::fast, kept);
                    kept.hasBlurred = true;
                }
                if (kept.blurred.size() != shown.size()) return camera;
                image::blendWithMask(partOf(picture, shown), kept.blurred, partOf(kept.mask, shown),
                                     kept.person);
                kept.hasPerson = !kept.person.isNull();
            }
            return kept.hasPerson ? kept.person : camera;
        }
        WallpaperRenderer::background(WallpaperRenderer::Style::of(style), wallpaperLocation, picture.width(),
                                      picture.height(), time, kept.backdrop);
        if (kept.backdrop.size() != picture.size()) return camera;
        image::blendWithMask(partOf(picture, shown), partOf(kept.backdrop, shown), partOf(kept.mask, shown),
                             kept.studio);
        return kept.studio.isNull() ? camera : kept.studio;
    } catch (const std::exception&) {
        kept.valid = false;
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

// The decoration's layer copied into `layer`, its rim and shadow drawn once per distinct
// decoration. A few are kept: a still bubble, and one or two being handed over while it moves.
bool decorationLayer(const Decoration& d, QImage& layer) {
    static BoundedCache<Decoration, QImage, DecorationHash> drawn(4);
    const std::optional<QImage> kept =
        drawn.lookupOrMake(d, [&]() -> std::optional<QImage> { return drawDecoration(d); });
    return kept && image::copyPicture(*kept, layer);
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
    // The layer's memory serves the next frame's camera: a picture of this size drawn anew for
    // every frame would cost fresh memory every frame.
    thread_local QImage layer;
    if (g > 0.01) {
        if (!decorationLayer(Decoration{area.size(), local, corner, ring, g, s}, layer)) return below;
    } else {
        if (!image::reusePicture(layer, area.size())) return below;
        layer.fill(Qt::transparent);
    }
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
