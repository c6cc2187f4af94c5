#include "render/AnimationLayer.h"

#include "platform/image/ColorMatrix.h"
#include "platform/image/Compositing.h"
#include "platform/image/Coordinates.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/PictureBuffer.h"

#include <QLineF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace nembor {

namespace {

constexpr double hiddenOpacity = 0.002; // pictures, photos, backs, tiles, holograms
constexpr double hiddenAlpha = 0.001;   // flashes, rings, beams, shades
constexpr int bandCount = 18;

QColor rgb255(int r, int g, int b, double alpha) {
    return QColor::fromRgbF(r / 255.f, g / 255.f, b / 255.f, float(std::clamp(alpha, 0.0, 1.0)));
}

double cornerRadius(const QRectF& r, double radius) {
    return std::min(std::min(r.width(), r.height()) / 2, std::max(radius, 0.0));
}

QPainterPath roundedPath(const QRectF& r, double radius) {
    QPainterPath path;
    const double k = cornerRadius(r, radius);
    if (k > 0.01)
        path.addRoundedRect(r, k, k);
    else
        path.addRect(r);
    return path;
}

// Device pixels per painter unit (the painter's transforms here scale uniformly).
double deviceScale(const QPainter& painter) {
    const QTransform& t = painter.transform();
    return std::sqrt(std::abs(t.determinant()));
}

// Paints what `paint` draws (in the painter's coordinates) blurred with `sigma` and moved by
// `offset` (both in the painter's units, the offset unrotated), at the painter's opacity.
template <typename Paint>
void paintBlurred(QPainter& painter, const QRectF& bounds, double sigma, QPointF offset, Paint&& paint) {
    const double scale = deviceScale(painter);
    const double deviceSigma = std::max(sigma * scale, 0.0);
    const int margin = int(std::ceil(3 * deviceSigma)) + 1;
    QRect area =
        image::outwardRect(painter.transform().mapRect(bounds)).adjusted(-margin, -margin, margin, margin);
    // Only what can land on the device is drawn.
    const QRect device(QPoint(0, 0), QSize(painter.device()->width(), painter.device()->height()));
    const QPointF shift(offset.x() * scale, offset.y() * scale);
    const QRect reach = device.translated(-shift.toPoint()).adjusted(-margin, -margin, margin, margin);
    area = area.intersected(reach);
    if (area.isEmpty()) return;
    QImage shape = image::transparentPicture(area.size());
    {
        QPainter q(&shape);
        q.setRenderHint(QPainter::Antialiasing);
        q.setTransform(painter.transform() * QTransform::fromTranslate(-area.x(), -area.y()));
        paint(q);
    }
    const QImage blurred = deviceSigma > 0.3 ? image::gaussianBlur(shape, deviceSigma) : shape;
    painter.save();
    painter.resetTransform();
    painter.drawImage(QPointF(area.x() + shift.x(), area.y() + shift.y()), blurred);
    painter.restore();
}

// The part of the picture shown for `source` fractions, in picture pixels; empty when it lies
// outside the picture.
QRectF sourcePixels(const QImage& picture, const QRectF& source) {
    const QRectF whole(0, 0, picture.width(), picture.height());
    const QRectF part(source.x() * picture.width(), source.y() * picture.height(),
                      source.width() * picture.width(), source.height() * picture.height());
    return part.intersected(whole);
}

// The hologram's colouring: each colour row the Rec. 601 luma weights times the cyan tint.
const image::ColorMatrix& hologramTint() {
    static const image::ColorMatrix matrix = [] {
        image::ColorMatrix m;
        const std::array<double, 4> luma{0.299, 0.587, 0.114, 0};
        const auto row = [&](double k) {
            return std::array<double, 4>{luma[0] * k, luma[1] * k, luma[2] * k, 0};
        };
        m.red = row(60 / 255.0);
        m.green = row(220 / 255.0);
        m.blue = row(255 / 255.0);
        m.alpha = {0, 0, 0, 1};
        return m;
    }();
    return matrix;
}

// The tinted picture, re-tinted only when the picture changes (one entry, by identity).
QImage tintedPicture(const QImage& picture) {
    static std::mutex lock; // guards lastKey and lastTinted
    static qint64 lastKey = 0;
    static QImage lastTinted;
    {
        std::lock_guard guard(lock);
        if (lastKey == picture.cacheKey() && !lastTinted.isNull()) return lastTinted;
    }
    QImage tinted = image::applyColorMatrix(picture, hologramTint());
    std::lock_guard guard(lock);
    lastKey = picture.cacheKey();
    lastTinted = tinted;
    return tinted;
}

struct LayerPainter {
    QPainter& painter;
    const QImage& picture;

    void operator()(const AnimationLayer::Picture& l) const {
        if (l.opacity <= hiddenOpacity || l.box.width() <= 0.5 || l.box.height() <= 0.5) return;
        painter.save();
        if (l.visibleAbove)
            painter.setClipRect(QRectF(-100000, -100000, 200000, *l.visibleAbove + 100000),
                                Qt::IntersectClip);
        const double r = cornerRadius(l.box, l.radius);
        const QPainterPath outer = roundedPath(l.box, r + 2 * l.unit);
        if (l.shadow > 0) {
            const double alpha = l.opacity * l.shadow * 70 / 255;
            if (alpha > hiddenOpacity) {
                const double sigma = (10 * l.shadow + 6) * l.unit;
                paintBlurred(painter, l.box, sigma, QPointF(0, sigma / 3), [&](QPainter& q) {
                    q.fillPath(outer, QColor::fromRgbF(0, 0, 0, float(alpha)));
                });
            }
        }
        if (l.card > 0)
            painter.fillPath(outer, QColor::fromRgbF(1, 1, 1, float(std::min(l.opacity * l.card, 1.0))));
        const QRectF inner = l.box.adjusted(l.inset, l.inset, -l.inset, -l.inset);
        const QRectF part = sourcePixels(picture, l.source);
        if (inner.width() > 0.5 && inner.height() > 0.5 && !part.isEmpty()) {
            if (l.radius > 0.01) painter.setClipPath(roundedPath(inner, l.radius), Qt::IntersectClip);
            if (l.opacity < 0.999 && l.darkens) {
                // Fading through black: colour × opacity², alpha × opacity.
                const double o = l.opacity;
                painter.setOpacity(o / (1 + o));
                painter.fillRect(inner, Qt::black);
                painter.setOpacity(o * o);
            } else {
                painter.setOpacity(std::min(l.opacity, 1.0));
            }
            painter.drawImage(inner, picture, part);
        }
        painter.restore();
    }

    void operator()(const AnimationLayer::Photo& l) const {
        if (l.opacity <= hiddenOpacity) return;
        const QRectF local(-l.size.width() / 2, -l.size.height() / 2, l.size.width(), l.size.height());
        if (local.width() <= 0 || local.height() <= 0) return;
        QTransform turn;
        turn.translate(l.center.x(), l.center.y());
        turn.rotate(-l.angle);
        painter.save();
        const double opacity = std::min(l.opacity, 1.0);
        painter.setOpacity(opacity);
        const QPainterPath card = roundedPath(local, l.radius);
        if (l.shadow > 0) {
            const QPainterPath placed = turn.map(card);
            paintBlurred(painter, placed.boundingRect(), 10 * l.unit, QPointF(4 * l.unit, 10 * l.unit),
                         [&](QPainter& q) {
                             q.fillPath(placed,
                                        QColor::fromRgbF(0, 0, 0, float(std::min(l.shadow * 0.35, 1.0))));
                         });
        }
        painter.setTransform(turn, true);
        if (l.card > 0) painter.fillPath(card, QColor::fromRgbF(1, 1, 1, float(std::min(l.card, 1.0))));
        const double g = l.card * l.border;
        const double extra = l.border > 8 * l.unit ? 2.2 * g : 0;
        const QRectF inner(local.left() + g, local.top() + g, std::max(local.width() - 2 * g, 2 * l.unit),
                           std::max(local.height() - 2 * g - extra, 2 * l.unit));
        if (l.radius > 0.001)
            painter.setClipPath(roundedPath(inner, std::max(l.radius - 3 * l.unit, 2 * l.unit)),
                                Qt::IntersectClip);
        if (!picture.isNull()) painter.drawImage(inner, picture, QRectF(picture.rect()));
        painter.restore();
    }

    void operator()(const AnimationLayer::Back& l) const {
        if (l.opacity <= hiddenOpacity || l.box.isEmpty()) return;
        painter.save();
        const QPainterPath shape = roundedPath(l.box, l.radius);
        const double shadowAlpha = l.opacity * 60 / 255;
        if (shadowAlpha > hiddenOpacity)
            paintBlurred(painter, l.box, 12 * l.unit, QPointF(0, 4 * l.unit), [&](QPainter& q) {
                q.fillPath(shape, QColor::fromRgbF(0, 0, 0, float(shadowAlpha)));
            });
        painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, float(std::min(l.opacity, 1.0))));
        const double half = l.unit / 2;
        QPen pen(rgb255(220, 225, 235, l.opacity), l.unit);
        painter.strokePath(roundedPath(l.box.adjusted(half, half, -half, -half), l.radius - half), pen);
        painter.restore();
    }

    void operator()(const AnimationLayer::Tile& l) const {
        if (l.opacity <= hiddenOpacity || l.size.width() <= 0.05 || l.size.height() <= 0.05) return;
        const QRectF part = sourcePixels(picture, l.source);
        if (part.isEmpty()) return;
        painter.save();
        painter.translate(l.center);
        if (l.angle != 0) painter.rotate(-l.angle);
        painter.setOpacity(std::min(l.opacity, 1.0));
        painter.drawImage(QRectF(-l.size.width() / 2, -l.size.height() / 2, l.size.width(), l.size.height()),
                          picture, part);
        painter.restore();
    }

    void operator()(const AnimationLayer::Flash& l) const {
        if (l.alpha <= hiddenAlpha || l.rect.isEmpty()) return;
        painter.fillRect(l.rect, QColor::fromRgbF(1, 1, 1, float(std::min(l.alpha, 1.0))));
    }

    void operator()(const AnimationLayer::Iris& l) const {
        if (l.rect.isEmpty()) return;
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addRect(l.rect);
        const double r = std::max(l.radius, 0.0);
        path.addEllipse(l.center, r, r);
        painter.save();
        painter.setClipRect(l.rect, Qt::IntersectClip);
        painter.fillPath(path, rgb255(10, 10, 14, 1));
        painter.restore();
    }

    void operator()(const AnimationLayer::Ring& l) const {
        if (l.alpha <= hiddenAlpha || l.radius <= 0) return;
        const double middle = std::max(l.radius - l.width / 2, 0.0);
        QPainterPath circle;
        circle.addEllipse(l.center, middle, middle);
        const QPen pen(rgb255(90, 150, 255, l.alpha), l.width);
        const auto stroke = [&](QPainter& q) { q.strokePath(circle, pen); };
        if (l.blur > 0)
            paintBlurred(painter, circle.boundingRect().adjusted(-l.width, -l.width, l.width, l.width),
                         l.blur, {}, stroke);
        stroke(painter);
    }

    void operator()(const AnimationLayer::Hologram& l) const {
        if (l.opacity <= hiddenOpacity || l.box.width() <= 0.5 || l.box.height() <= 0.5 || picture.isNull())
            return;
        // The bands and scan lines are made at device resolution, then placed with the painter.
        const double scale = deviceScale(painter);
        const QSize size(std::max(1, int(std::ceil(l.box.width() * scale))),
                         std::max(1, int(std::ceil(l.box.height() * scale))));
        if (size.width() > 16384 || size.height() > 16384) return;
        const QImage tinted = tintedPicture(picture);
        QImage bands = image::transparentPicture(size);
        {
            QPainter q(&bands);
            q.setRenderHint(QPainter::SmoothPixmapTransform);
            const double bandHeight = double(size.height()) / bandCount;
            for (int i = 0; i < bandCount; ++i) {
                const double shift = (i < int(l.offsets.size()) ? l.offsets[size_t(i)] : 0.0) * scale;
                q.save();
                q.setClipRect(QRectF(0, i * bandHeight, size.width(), bandHeight));
                q.drawImage(QRectF(shift, 0, size.width(), size.height()), tinted, QRectF(tinted.rect()));
                q.restore();
            }
            // Scan lines: the top third of each pitch shows, and only rows from visibleFrom down.
            const int rows = std::max(1, int(std::ceil(l.box.height())));
            QImage mask(1, rows, QImage::Format_ARGB32_Premultiplied);
            const double pitch = l.box.height() / std::max(l.lines, 1.0);
            for (int j = 0; j < rows; ++j) {
                const bool on =
                    std::fmod(j + 0.5, pitch) < pitch / 3 && l.box.top() + j + 0.5 >= l.visibleFrom;
                mask.setPixel(0, j, on ? 0xffffffffu : 0u);
            }
            q.setRenderHint(QPainter::SmoothPixmapTransform, false);
            q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            q.drawImage(QRectF(0, 0, size.width(), double(rows) * size.height() / l.box.height()), mask,
                        QRectF(mask.rect()));
        }
        painter.save();
        painter.setOpacity(std::min(l.opacity * 210 / 255, 1.0));
        painter.drawImage(l.box, bands, QRectF(bands.rect()));
        painter.restore();
    }

    void operator()(const AnimationLayer::Beam& l) const {
        if (l.alpha <= hiddenAlpha) return;
        const QLineF line(l.from, l.to);
        if (line.length() <= 0.01) return;
        const QColor colour = QColor::fromRgbF(
            float(std::clamp(l.red / 255, 0.0, 1.0)), float(std::clamp(l.green / 255, 0.0, 1.0)),
            float(std::clamp(l.blue / 255, 0.0, 1.0)), float(std::min(l.alpha, 1.0)));
        const QPen pen(colour, l.width, Qt::SolidLine, Qt::FlatCap);
        const auto stroke = [&](QPainter& q) {
            q.setPen(pen);
            q.drawLine(line);
        };
        if (l.blur > 0) {
            const QRectF bounds =
                QRectF(l.from, l.to).normalized().adjusted(-l.width, -l.width, l.width, l.width);
            paintBlurred(painter, bounds, l.blur, {}, stroke);
        }
        painter.save();
        stroke(painter);
        painter.restore();
    }

    void operator()(const AnimationLayer::Shade& l) const {
        if (l.alpha <= hiddenAlpha || l.rect.isEmpty()) return;
        painter.fillRect(l.rect, rgb255(10, 10, 14, l.alpha));
    }
};

// Where a layer can put pixels, shadows and glows included (canvas units).
QRectF layerBounds(const AnimationLayer& layer) {
    const auto rotatedBounds = [](QPointF center, QSizeF size, double angle) {
        QTransform t;
        t.translate(center.x(), center.y());
        t.rotate(-angle);
        return t.mapRect(QRectF(-size.width() / 2, -size.height() / 2, size.width(), size.height()));
    };
    const auto grown = [](const QRectF& r, double m) { return r.normalized().adjusted(-m, -m, m, m); };
    return std::visit(
        [&](const auto& l) -> QRectF {
            using T = std::decay_t<decltype(l)>;
            if constexpr (std::is_same_v<T, AnimationLayer::Picture>) {
                const double sigma = (10 * l.shadow + 6) * l.unit;
                return grown(l.box, 2 * l.unit + 3 * sigma + sigma / 3 + 2);
            } else if constexpr (std::is_same_v<T, AnimationLayer::Photo>) {
                return grown(rotatedBounds(l.center, l.size, l.angle), 44 * l.unit + 2);
            } else if constexpr (std::is_same_v<T, AnimationLayer::Back>) {
                return grown(l.box, 40 * l.unit + 2);
            } else if constexpr (std::is_same_v<T, AnimationLayer::Tile>) {
                return grown(rotatedBounds(l.center, l.size, l.angle), 1);
            } else if constexpr (std::is_same_v<T, AnimationLayer::Flash> ||
                                 std::is_same_v<T, AnimationLayer::Iris> ||
                                 std::is_same_v<T, AnimationLayer::Shade>) {
                return l.rect.normalized();
            } else if constexpr (std::is_same_v<T, AnimationLayer::Ring>) {
                return grown(
                    QRectF(l.center.x() - l.radius, l.center.y() - l.radius, 2 * l.radius, 2 * l.radius),
                    l.width + 3 * l.blur + 2);
            } else if constexpr (std::is_same_v<T, AnimationLayer::Hologram>) {
                double shift = 0;
                for (double o : l.offsets)
                    shift = std::max(shift, o);
                return l.box.normalized()
                    .adjusted(0, 0, 0, 0)
                    .united(l.box.normalized().translated(shift, 0));
            } else {
                return grown(QRectF(l.from, l.to), l.width + 3 * l.blur + 2);
            }
        },
        layer.value);
}

} // namespace

void PlacedPicture::drawOver(QImage& canvas) const {
    if (!image.isNull()) image::drawOver(canvas, image, topLeft);
}

void BitmapContext::begin(QPainter& painter) {
    painter.begin(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
}

std::optional<BitmapContext> makeBitmapContext(double width, double height, double scale) {
    const double w = std::round(width * scale), h = std::round(height * scale);
    if (!std::isfinite(w) || !std::isfinite(h) || w > 16384 || h > 16384) return std::nullopt;
    BitmapContext context{image::transparentPicture(QSize(std::max(int(w), 1), std::max(int(h), 1))), scale};
    if (context.image.isNull()) return std::nullopt;
    return context;
}

AnimationLayer AnimationLayer::fadedBy(double factor) const {
    return std::visit(
        [&](auto l) -> AnimationLayer {
            using T = decltype(l);
            if constexpr (std::is_same_v<T, Iris>) {
                if (factor > 0.0001) return l;
                return Flash{l.rect, 0};
            } else if constexpr (requires { l.opacity; }) {
                l.opacity *= factor;
                return l;
            } else {
                l.alpha *= factor;
                return l;
            }
        },
        value);
}

AnimationLayer AnimationLayer::withRadiusScaledBy(double factor) const {
    return std::visit(
        [&](auto l) -> AnimationLayer {
            if constexpr (requires { l.radius; } && !std::is_same_v<decltype(l), Iris> &&
                          !std::is_same_v<decltype(l), Ring>)
                l.radius *= factor;
            return l;
        },
        value);
}

void AnimationLayer::draw(std::span<const AnimationLayer> layers, const QImage& picture, QPainter& painter,
                          double scale) {
    (void)scale; // the painter's transform carries it; shadows and glows read it from there
    const QImage source = image::toPictureFormat(picture);
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    for (const AnimationLayer& layer : layers)
        std::visit(LayerPainter{painter, source}, layer.value);
    painter.restore();
}

std::optional<PlacedPicture> AnimationLayer::image(const AnimationLayer& layer, const QImage& picture,
                                                   const QRectF& pictureRect, double canvasHeight) {
    (void)canvasHeight; // layer coordinates are already the canvas's top-left pixels
    if (pictureRect.isEmpty() &&
        (layer.as<Picture>() || layer.as<Photo>() || layer.as<Tile>() || layer.as<Hologram>()))
        return std::nullopt;
    // Skip what cannot show before allocating anything.
    const bool visible = std::visit(
        [](const auto& l) {
            using T = std::decay_t<decltype(l)>;
            if constexpr (std::is_same_v<T, Iris>)
                return !l.rect.isEmpty();
            else if constexpr (requires { l.opacity; })
                return l.opacity > hiddenOpacity;
            else
                return l.alpha > hiddenAlpha;
        },
        layer.value);
    if (!visible) return std::nullopt;
    QRect area = image::outwardRect(layerBounds(layer));
    area = area.intersected(QRect(-16384, -16384, 32768 + 16384, 32768 + 16384));
    if (area.isEmpty() || area.width() > 16384 || area.height() > 16384) {
        // Very large layers (a shade far beyond the frame) are cut to a sane size.
        area = area.intersected(QRect(-8192, -8192, 16384, 16384));
        if (area.isEmpty()) return std::nullopt;
    }
    PlacedPicture placed{image::transparentPicture(area.size()), area.topLeft()};
    {
        QPainter painter(&placed.image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter.translate(-area.x(), -area.y());
        const QImage source = image::toPictureFormat(picture);
        std::visit(LayerPainter{painter, source}, layer.value);
    }
    return placed;
}

} // namespace nembor
