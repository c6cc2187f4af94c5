#include "render/CalloutRenderer.h"

#include "render/TransitionLayers.h"

#include "platform/core/BoundedCache.h"
#include "platform/image/Compositing.h"
#include "platform/image/Coordinates.h"
#include "platform/image/DropShadow.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/RoundedRectMask.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace nembor::CalloutRenderer {

namespace {

double sm(double x) {
    return x * x * x * (x * (6 * x - 15) + 10);
}
double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}
// The timing span of a callout: its length × 0.7 / 0.6, at most 1 s.
double timeSpan(const Callout& c) {
    return std::min((c.end - c.start) * 0.7 / 0.6, 1.0);
}

struct Key {
    QUuid id;
    Callout::Kind kind;
    double ax, ay, bx, by;
    RGBA color;
    QString text;
    int width, height;
    double scale;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        std::size_t h = qHash(k.id);
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::size_t(k.kind));
        for (double v : {k.ax, k.ay, k.bx, k.by, k.scale})
            mix(std::hash<double>{}(v));
        mix(std::hash<RGBA>{}(k.color));
        mix(qHash(k.text));
        mix(std::hash<int>{}(k.width));
        mix(std::hash<int>{}(k.height));
        return h;
    }
};

// The callouts already drawn, for every thread; lives until the process ends.
BoundedCache<Key, Drawn, KeyHash>& cache() {
    static auto* drawn = new BoundedCache<Key, Drawn, KeyHash>(cacheLimit);
    return *drawn;
}

// The marked area of a box, circle or spotlight (bottom-left frame pixels).
QRectF areaRect(const Callout& c, double w, double h) {
    return QRectF(w * std::min(c.a.x, c.b.x), h * (1 - std::max(c.a.y, c.b.y)), w * std::abs(c.a.x - c.b.x),
                  h * std::abs(c.a.y - c.b.y));
}

QPointF tail(const Callout& c, double w, double h) {
    return QPointF(w * c.a.x, h * (1 - c.a.y));
}
QPointF tip(const Callout& c, double w, double h) {
    return QPointF(w * c.b.x, h * (1 - c.b.y));
}

QRectF grownBy(const QRectF& r, double d) {
    return r.adjusted(-d, -d, d, d);
}

void drawSpotlight(QImage& out, const Callout& c, double alpha, double s) {
    const double w = out.width(), h = out.height();
    const QRectF hole = grownBy(areaRect(c, w, h), 6 * s);
    const double radius = std::min(std::min(hole.width(), hole.height()) / 3, 14 * s);
    const double sigma = 5 * s;
    QImage veil(out.size(), image::pictureFormat);
    veil.fill(QColor::fromRgbF(0, 0, 0, float(std::clamp(0.6 * alpha, 0.0, 1.0))));
    const QRectF holeTopLeft = image::flipRect(hole, h);
    const int margin = int(std::ceil(3 * sigma)) + 2;
    const QRect area = image::outwardRect(holeTopLeft).adjusted(-margin, -margin, margin, margin);
    if (!area.isEmpty() && area.intersects(veil.rect())) {
        const QImage mask =
            image::roundedRectMask(area.size(), holeTopLeft.translated(-area.topLeft()), radius);
        const QImage soft = image::gaussianBlur(mask, sigma);
        QPainter p(&veil);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.drawImage(area.topLeft(), soft);
    }
    image::drawOver(out, veil);
}

// Draws `image` of `extent` (bottom-left) onto `out`, scaled by k about `anchor` (bottom-left),
// at `opacity`.
void place(QImage& out, const QImage& picture, const QRect& extent, QPointF anchor, double k,
           double opacity) {
    const double h = out.height();
    QRectF target = image::flipRect(QRectF(extent), h);
    if (std::abs(k - 1) > 0.001) {
        const QPointF a = image::flipPoint(anchor, h);
        target = QRectF(a + (target.topLeft() - a) * k, target.size() * k);
    }
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(std::clamp(opacity, 0.0, 1.0));
    if (std::abs(k - 1) <= 0.001)
        p.drawImage(target.topLeft(), picture);
    else
        p.drawImage(target, picture, QRectF(picture.rect()));
}

} // namespace

double opacity(const Callout& c, double t) {
    if (!(c.start <= t && t <= c.end && c.start < c.end)) return 0;
    const double span = timeSpan(c);
    const double in = std::min((t - c.start) / (span * 0.35), 1.0);
    const double fadeOut = (c.end - t) / (span * 0.25);
    return sm(clamp01(fadeOut)) * sm(clamp01(1.8 * in));
}

std::size_t cacheCount() {
    return cache().count();
}
void clearCache() {
    cache().clear();
}

std::optional<Drawn> rasterize(const Callout& c, int width, int height, double s) {
    using K = Callout::Kind;
    if (c.kind == K::spotlight || width <= 0 || height <= 0 || !(s > 0)) return std::nullopt;
    const double w = width, h = height;
    const QPointF p0 = tail(c, w, h), p1 = tip(c, w, h);
    QRectF base;
    switch (c.kind) {
    case K::box:
    case K::circle:
    case K::spotlight:
        base = areaRect(c, w, h);
        break;
    case K::number:
    case K::note:
        base = QRectF(p0, QSizeF(0, 0));
        break;
    case K::arrow:
        base = QRectF(p0, p1).normalized();
        break;
    }
    if (c.kind == K::arrow && std::hypot(p1.x() - p0.x(), p1.y() - p0.y()) <= 4) return std::nullopt;

    // Text style and metrics.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(1, int(std::lround((c.kind == K::number ? 17 : 16) * s))));
    font.setWeight(c.kind == K::number ? QFont::Bold : QFont::DemiBold);
    const QColor textColor = c.color.luma() > 0.6 ? QColor::fromRgbF(0.08f, 0.08f, 0.08f) : QColor(Qt::white);
    const QString text = c.kind == K::note && c.text.isEmpty() ? QStringLiteral(" ") : c.text;
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    const double ascent = metrics.ascent(), descent = metrics.descent();

    QRectF badge = base;
    if (c.kind == K::number) {
        const double side = std::max(ascent + descent + 14 * s, 16 * s + textWidth);
        badge = QRectF(p0.x() - side / 2, p0.y() - side / 2, side, side);
    } else if (c.kind == K::note) {
        const double bh = 16 * s + ascent + descent;
        const double bw = std::min(0.6 * w, 26 * s + textWidth);
        badge = QRectF(p0.x() - bw / 2, p0.y() - bh / 2, bw, bh);
    }
    const QRect bitmap = image::outwardRect(grownBy(badge, 24 * s));
    if (!(bitmap.width() > 2 && bitmap.width() < 16384 && bitmap.height() > 2 && bitmap.height() < 16384))
        return std::nullopt;

    // Frame coordinates (bottom-left) into the bitmap's pixels.
    const QTransform toBitmap(1, 0, 0, -1, -bitmap.x(), bitmap.y() + bitmap.height());
    const QColor colour = c.color.toQColor();
    const double lw = 4 * s;

    QImage shadowed = image::transparentPicture(bitmap.size());
    if (shadowed.isNull()) return std::nullopt;
    {
        QPainter p(&shadowed);
        p.setRenderHint(QPainter::Antialiasing);
        p.setTransform(toBitmap);
        switch (c.kind) {
        case K::box: {
            const QRectF r = grownBy(base, lw / 2);
            const double radius = std::min(std::min(r.width(), r.height()) / 3, 10 * s);
            QPainterPath path;
            path.addRoundedRect(r, radius, radius);
            QColor fill = colour;
            fill.setAlphaF(0.1f);
            p.fillPath(path, fill);
            p.strokePath(path, QPen(colour, lw));
            break;
        }
        case K::circle: {
            QPainterPath path;
            path.addEllipse(grownBy(base, 2 * lw));
            p.strokePath(path, QPen(colour, lw));
            break;
        }
        case K::arrow: {
            const double theta = std::atan2(p1.y() - p0.y(), p1.x() - p0.x());
            const double hl = 18 * s;
            const QPointF along(std::cos(theta), std::sin(theta));
            p.setPen(QPen(colour, 1.2 * lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(p0, p1 - along * 0.8 * hl);
            const double spread = 0.17 * std::numbers::pi;
            QPainterPath head;
            head.moveTo(p1);
            head.lineTo(p1 - hl * QPointF(std::cos(theta - spread), std::sin(theta - spread)));
            head.lineTo(p1 - hl * QPointF(std::cos(theta + spread), std::sin(theta + spread)));
            head.closeSubpath();
            p.fillPath(head, colour);
            break;
        }
        case K::number:
        case K::note: {
            QPainterPath outline;
            if (c.kind == K::number)
                outline.addEllipse(badge);
            else
                outline.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
            p.fillPath(outline, colour);
            break;
        }
        case K::spotlight:
            break;
        }
    }
    QImage picture =
        image::withDropShadow(shadowed, image::Shadow{Qt::black, 0.35, 3 * s, QPointF(0, 1.5 * s)});
    if (c.kind == K::number || c.kind == K::note) {
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setTransform(toBitmap);
        QPainterPath outline;
        if (c.kind == K::number)
            outline.addEllipse(badge);
        else
            outline.addRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p.strokePath(outline, QPen(QColor::fromRgbF(1, 1, 1, 0.9f), 1.5 * s));
        const QPointF baseline(badge.center().x() - std::min(badge.width() - 26 * s, textWidth) / 2,
                               badge.center().y() - (ascent - descent) / 2);
        p.resetTransform();
        p.setFont(font);
        p.setPen(textColor);
        p.drawText(toBitmap.map(baseline), text);
    }
    const QPointF anchor = c.kind == K::arrow ? p0 : badge.center();
    return Drawn{picture, bitmap, anchor};
}

std::optional<Drawn> cachedImage(const Callout& c, int width, int height, double scale) {
    const Key key{c.id, c.kind, c.a.x, c.a.y, c.b.x, c.b.y, c.color, c.text, width, height, scale};
    return cache().lookupOrMake(key, [&] { return rasterize(c, width, height, scale); });
}

QImage composite(std::span<const Callout> callouts, const QImage& picture, double t, double s) {
    QImage out = image::toPictureFormat(picture).copy();
    if (out.isNull()) return out;
    const int width = out.width(), height = out.height();
    const double w = width, h = height;
    using K = Callout::Kind;
    for (const Callout& c : callouts) {
        const double alpha = opacity(c, t);
        if (alpha <= 0.004) continue;
        const double in = std::min((t - c.start) / (timeSpan(c) * 0.35), 1.0);
        if (c.kind == K::spotlight) {
            drawSpotlight(out, c, alpha, s);
            continue;
        }
        const std::optional<Drawn> d = cachedImage(c, width, height, s);
        if (!d) continue;
        if (const auto state = c.entranceState(t)) {
            const QRectF r = image::flipRect(QRectF(d->extent), h);
            for (const AnimationLayer& layer : entranceLayers(state->entrance, r, w, h, state->progress)) {
                const AnimationLayer shown = state->closing < 0.9999 ? layer.fadedBy(state->closing) : layer;
                if (const auto placed = AnimationLayer::image(shown, d->image, QRectF(d->extent), h))
                    placed->drawOver(out);
            }
            continue;
        }
        const double p = sm(std::max(in, 0.0));
        double k = 1;
        QImage shown = d->image;
        switch (c.kind) {
        case K::box:
        case K::circle:
            k = 1.08 - 0.08 * p;
            break;
        case K::arrow:
            if (p < 0.999) {
                // Revealed from the tail: the picture shows up to Q0 and not past one pixel beyond.
                const QPointF p0 = tail(c, w, h), p1 = tip(c, w, h);
                const double length = std::max(std::hypot(p1.x() - p0.x(), p1.y() - p0.y()), 1.0);
                const QPointF dir = (p1 - p0) / length;
                const QPointF q0 = p0 + dir * p * (length + 18 * s);
                const QPointF q1 = q0 + dir;
                const QTransform toBitmap(1, 0, 0, -1, -d->extent.x(), d->extent.y() + d->extent.height());
                QLinearGradient gradient(toBitmap.map(q0), toBitmap.map(q1));
                gradient.setColorAt(0, QColor::fromRgbF(1, 1, 1, 1));
                gradient.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
                shown = d->image.copy();
                QPainter mask(&shown);
                mask.setCompositionMode(QPainter::CompositionMode_DestinationIn);
                mask.fillRect(shown.rect(), gradient);
            }
            break;
        case K::number:
        case K::note: {
            const double q = std::max(in, 0.0) - 1;
            k = 0.6 + 0.4 * (1 + 2.70158 * q * q * q + 1.70158 * q * q);
            break;
        }
        case K::spotlight:
            break;
        }
        place(out, shown, d->extent, d->anchor, k, alpha < 0.999 ? alpha : 1.0);
    }
    return out;
}

} // namespace nembor::CalloutRenderer
