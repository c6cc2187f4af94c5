#include "render/AnimationPreview.h"

#include "render/CaptureAnimationScene.h"

#include "platform/image/Coordinates.h"
#include "platform/image/Crop.h"

#include <QPainterPath>

#include <cmath>
#include <deque>
#include <mutex>
#include <tuple>

namespace nembor {

namespace {

double smooth(double p) {
    return p * p * (3 - 2 * p);
}

// The last few pictures made, by what they were made from, newest first. A frame reuses the crops
// of the backdrop (so a layer that keeps a derived copy of its picture, such as the hologram's
// tint, finds it again) and the stage with the captures that have landed, which stays the same
// for most of the loop. Guarded by its mutex.
template <class Key> class PictureCache {
public:
    template <class Make> QImage get(const Key& key, Make make) {
        {
            std::lock_guard guard(lock_);
            for (const auto& [k, picture] : entries_)
                if (k == key) return picture;
        }
        QImage picture = make();
        std::lock_guard guard(lock_);
        entries_.emplace_front(key, picture);
        if (entries_.size() > limit) entries_.pop_back();
        return picture;
    }

private:
    static constexpr std::size_t limit = 8;
    std::mutex lock_;
    std::deque<std::pair<Key, QImage>> entries_;
};

using CropKey = std::tuple<qint64, int, int, int, int>; // backdrop, cut
using StageKey =
    std::tuple<int, bool, qint64, double, std::size_t>; // style, reduced, backdrop, scale, landed

PictureCache<CropKey>& crops() {
    static PictureCache<CropKey> cache;
    return cache;
}

PictureCache<StageKey>& stages() {
    static PictureCache<StageKey> cache;
    return cache;
}

} // namespace

QRectF AnimationPreview::landingCard(const QRectF& capture) {
    const double w = capture.width(), h = capture.height();
    const double n = w <= 1 ? 112 * h : std::clamp(112 * h / w, 56.0, 100.0);
    return QRectF(24, 500 - (n + 24), 112, n);
}

double AnimationPreview::flightLength() const {
    return reduceMotion || style == CaptureAnimationStyle::standard ? 0.25 : duration(style);
}

double AnimationPreview::cycleLength() const {
    return 4.8 + 3 * flightLength();
}

std::vector<AnimationLayer> AnimationPreview::flightLayers(const QRectF& source, double progress) const {
    const CaptureAnimationScene scene{source, landingCard(source), 1, source == wholeScreen};
    if (reduceMotion || style == CaptureAnimationStyle::standard) return reducedMotionLayers(scene, progress);
    return layers(style, scene, progress);
}

AnimationPreview::Frame AnimationPreview::frame(double time) const {
    const double d = flightLength(), c = cycleLength();
    double t = std::isfinite(time) ? std::fmod(time, c) : 0.0;
    if (t < 0) t += c;
    const auto landed = [&](const QRectF& r) { return Entry{r, flightLayers(r, 1)}; };
    const auto flying = [&](const QRectF& r, double start) {
        return Entry{r, flightLayers(r, (t - start) / d)};
    };
    Frame f;
    if (t < 0.35) return f;
    if (t < 1.2) {
        const double s = smooth(std::min((t - 0.35) / 0.7, 1.0));
        f.overlay = Drag{QRectF(174, 132, 452 * s, 160 * s)};
        return f;
    }
    if (t < 1.2 + d) {
        f.flying = flying(draggedArea, 1.2);
        return f;
    }
    f.landed.push_back(landed(draggedArea));
    if (t < 2.1 + d) return f;
    if (t < 2.7 + d) {
        const double u = t - 2.1 - d;
        const double alpha = (1 - std::pow(1 - std::min(u / 0.3, 1.0), 3)) * 70 / 255;
        f.overlay = Hover{alpha, QPointF(520, 380) + QPointF(-50, -80) * smooth(std::min(u / 0.6, 1.0))};
        return f;
    }
    if (t < 2.7 + 2 * d) {
        f.flying = flying(window, 2.7 + d);
        return f;
    }
    f.landed.push_back(landed(window));
    if (t < 3.6 + 2 * d) return f;
    if (t < 3.6 + 3 * d) {
        f.flying = flying(wholeScreen, 3.6 + 2 * d);
        return f;
    }
    f.landed.push_back(landed(wholeScreen));
    return f;
}

std::optional<QImage> AnimationPreview::image(const QImage& backdrop, double time, double scale) const {
    auto context = makeBitmapContext(800, 500, scale);
    if (!context) return std::nullopt;
    const Frame f = frame(time);
    const auto drawEntry = [&](QPainter& painter, const Entry& entry) {
        if (backdrop.isNull()) return;
        const QRectF r = entry.picture;
        const QRect cut = image::outwardRect(
            QRectF(r.x() * backdrop.width() / 800, r.y() * backdrop.height() / 500,
                   r.width() * backdrop.width() / 800, r.height() * backdrop.height() / 500));
        const QImage part =
            crops().get(CropKey{backdrop.cacheKey(), cut.x(), cut.y(), cut.width(), cut.height()},
                        [&] { return image::cropped(backdrop, cut); });
        if (!part.isNull()) AnimationLayer::draw(entry.layers, part, painter, scale);
    };
    // The backdrop and the landed captures: the same picture until another capture lands.
    const StageKey stageKey{int(style), reduceMotion, backdrop.cacheKey(), scale, f.landed.size()};
    context->image = stages().get(stageKey, [&] {
        BitmapContext stage = *context;
        QPainter painter;
        stage.begin(painter);
        if (!backdrop.isNull()) painter.drawImage(QRectF(0, 0, 800, 500), backdrop, QRectF(backdrop.rect()));
        for (const Entry& entry : f.landed)
            drawEntry(painter, entry);
        painter.end();
        return stage.image;
    });
    QPainter painter;
    context->begin(painter);
    if (f.overlay) {
        if (const auto* hover = std::get_if<Hover>(&*f.overlay)) {
            QPainterPath highlight;
            highlight.addRoundedRect(window, 10, 10);
            painter.fillPath(highlight, QColor::fromRgbF(80 / 255.f, 140 / 255.f, 1, float(hover->alpha)));
            // The pointer, drawn as a small camera.
            const QPointF p = hover->pointer;
            QPainterPath body;
            body.addRoundedRect(QRectF(p.x() - 9, p.y() - 6, 18, 13), 3, 3);
            const QColor grey = QColor::fromRgbF(40 / 255.f, 40 / 255.f, 40 / 255.f);
            painter.fillPath(body, grey);
            painter.strokePath(body, QPen(Qt::white, 1));
            QPainterPath lens;
            lens.addEllipse(QRectF(p.x() - 4, p.y() - 3, 8, 8));
            painter.fillPath(lens, Qt::white);
            painter.fillRect(QRectF(p.x() - 3, p.y() - 9, 6, 3), grey);
        } else if (const auto* drag = std::get_if<Drag>(&*f.overlay)) {
            const QRectF r = drag->rect;
            QPainterPath dim;
            dim.setFillRule(Qt::OddEvenFill);
            dim.addRect(wholeScreen);
            dim.addRect(r);
            painter.fillPath(dim, QColor::fromRgbF(0, 0, 0, 90 / 255.f));
            QPen dash(Qt::white, 1);
            dash.setDashPattern({5, 5});
            painter.setPen(dash);
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            const QPointF corner = r.bottomRight();
            for (const auto& [colour, width] :
                 {std::pair{QColor::fromRgbF(1, 1, 1, 160 / 255.f), 3.0},
                  std::pair{QColor::fromRgbF(20 / 255.f, 20 / 255.f, 20 / 255.f), 1.0}}) {
                painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
                painter.drawLine(corner - QPointF(9, 0), corner + QPointF(9, 0));
                painter.drawLine(corner - QPointF(0, 9), corner + QPointF(0, 9));
            }
        }
    }
    if (f.flying) drawEntry(painter, *f.flying);
    painter.end();
    return context->image;
}

} // namespace nembor
