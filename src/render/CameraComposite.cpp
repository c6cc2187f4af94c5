#include "render/CameraComposite.h"

#include "platform/image/Compositing.h"
#include "platform/image/Coordinates.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/PictureBuffer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <deque>
#include <mutex>

namespace nembor {

QImage applyCameraBackground(CameraBackground, const QImage& camera) {
    return camera;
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

// The blurred shadow of a camera shape (`rect` rounded by `radius` on a transparent picture of
// `size`, in black at strength `strength`, blurred by `spread`). The camera keeps its shape for
// long stretches: the last few shadows are kept, so that most frames reuse one.
QImage bubbleShadow(QSize size, const QRectF& rect, double radius, double strength, double spread) {
    struct Kept {
        QSize size;
        QRectF rect;
        double radius, strength, spread;
        QImage shadow;
    };
    static std::mutex lock;
    static std::deque<Kept> kept; // guarded by lock, the most recent first
    {
        const std::lock_guard guard(lock);
        for (const Kept& k : kept)
            if (k.size == size && k.rect == rect && k.radius == radius && k.strength == strength &&
                k.spread == spread)
                return k.shadow;
    }
    QImage shadow = image::transparentPicture(size);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(rounded(rect, radius),
                   QColor::fromRgbF(0, 0, 0, float(std::clamp(0.7 * std::min(strength, 1.0), 0.0, 1.0))));
    }
    shadow = image::gaussianBlur(shadow, (0.5 * strength + 0.5) * spread);
    const std::lock_guard guard(lock);
    kept.push_front({size, rect, radius, strength, spread, shadow});
    if (kept.size() > 4) kept.pop_back();
    return shadow;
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
    QImage layer = image::transparentPicture(area.size());
    const QRectF local = target.translated(-area.topLeft());
    if (g > 0.01) {
        const QRectF grownRect = local.adjusted(-ring, -ring, ring, ring);
        const QPainterPath grownPath = rounded(grownRect, corner + ring);
        const double gs = 0.55 * g;
        // The shadow: the grown shape in black, blurred, a little lower.
        const QImage shadow = bubbleShadow(area.size(), grownRect, corner + ring, gs, s);
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.drawImage(QPointF(0, 0.12 * s), shadow);
        p.fillPath(grownPath, QColor::fromRgbF(1, 1, 1, float(std::clamp(0.9 * g, 0.0, 1.0))));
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
