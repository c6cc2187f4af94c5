#include "guides/StepFlightTimeline.h"

#include <algorithm>

namespace nembor {

namespace {

constexpr double minimumSide = 4;
constexpr double cardWidth = 112;
constexpr double cardMinHeight = 56;
constexpr double cardMaxHeight = 100;
constexpr double cornerMargin = 24;
constexpr double barGap = 8;
constexpr double timeTolerance = 1e-9;

double smootherstep(double u) {
    return u * u * u * (u * (6 * u - 15) + 10);
}

} // namespace

std::optional<StepFlightScene> makeStepFlightScene(const QRectF& area, const std::optional<QRectF>& barFrame,
                                                   const std::vector<QRectF>& screens,
                                                   const std::optional<QRectF>& mainScreen) {
    if (!(area.width() > minimumSide && area.height() > minimumSide)) return std::nullopt;
    std::optional<QRectF> screen;
    for (const QRectF& s : screens)
        if (s.intersects(area)) {
            screen = s;
            break;
        }
    if (!screen) screen = mainScreen;
    if (!screen) return std::nullopt;
    const QRectF bounds(0, 0, screen->width(), screen->height());
    const QRectF source = area.translated(-screen->topLeft()).intersected(bounds);
    if (!(source.width() > minimumSide && source.height() > minimumSide)) return std::nullopt;

    const double cardHeight =
        std::clamp(source.height() * cardWidth / source.width(), cardMinHeight, cardMaxHeight);
    QRectF card(cornerMargin, bounds.height() - (cardHeight + cornerMargin), cardWidth, cardHeight);
    if (barFrame && barFrame->intersects(*screen)) {
        const QRectF bar = barFrame->translated(-screen->topLeft());
        const double above = bar.top() - barGap - cardHeight;
        card.moveTop(above >= barGap ? above : bar.bottom() + barGap);
        card.moveLeft(std::min(std::max(bar.center().x() - cardWidth / 2, barGap),
                               bounds.width() - cardWidth - barGap));
    }
    CaptureAnimationScene scene;
    scene.source = source;
    scene.card = card;
    scene.unit = 1;
    scene.isFullScreen = source.width() >= bounds.width() - 1 && source.height() >= bounds.height() - 1;
    return StepFlightScene{scene, *screen};
}

StepFlightTimeline::StepFlightTimeline(CaptureAnimationStyle style_, const CaptureAnimationScene& scene_,
                                       bool reduced_)
    : style(style_), scene(scene_), reduced(reduced_), card(cardLayers(style_, scene_, reduced_)) {}

std::vector<AnimationLayer> StepFlightTimeline::cardLayers(CaptureAnimationStyle style,
                                                           const CaptureAnimationScene& scene, bool reduced) {
    std::vector<AnimationLayer> kept;
    for (const AnimationLayer& layer : reduced ? reducedMotionLayers(scene, 1) : layers(style, scene, 1)) {
        if (const auto* photo = layer.as<AnimationLayer::Photo>()) {
            if (photo->opacity > 0.999) kept.push_back(layer);
        } else if (const auto* picture = layer.as<AnimationLayer::Picture>()) {
            const bool whole =
                !picture->visibleAbove || *picture->visibleAbove >= picture->box.bottom() - 1e-9;
            if (picture->opacity > 0.999 && picture->card > 0.999 && whole) kept.push_back(layer);
        }
    }
    return kept;
}

std::vector<AnimationLayer> StepFlightTimeline::finalLayers() const {
    return reduced ? reducedMotionLayers(scene, 1) : layers(style, scene, 1);
}

StepFlightTimeline::Frame StepFlightTimeline::frame(double t) {
    if (!landedAt) {
        bool land = landsNow;
        if (!land && reduced) {
            if (t < reducedFlightSeconds)
                return Frame{Phase::flying, reducedMotionLayers(scene, 4 * std::max(t, 0.0)), 0};
            land = true;
        } else if (!land) {
            const double length = duration(style);
            if (length > 0 && t < length)
                return Frame{Phase::flying, layers(style, scene, std::max(t, 0.0) / length), 0};
            // A style without a flight (standard) has nothing in the air before it starts.
            if (t < 0) return Frame{Phase::flying, {}, 0};
            land = true;
        }
        landedAt = t;
        landsNow = false;
        return Frame{Phase::landing, finalLayers(), 1};
    }
    // Times are differences of clock readings: a nanosecond either way is the same moment.
    const double since = t - *landedAt;
    if (since >= restSeconds + fadeSeconds - timeTolerance) return Frame{Phase::done, {}, 0};
    if (since <= restSeconds + timeTolerance) return Frame{Phase::landed, card, 1};
    const double f = smootherstep(std::clamp((since - restSeconds) / fadeSeconds, 0.0, 1.0));
    const double alpha = 1 - f;
    if (alpha >= 0.9999) return Frame{Phase::fading, card, alpha};
    std::vector<AnimationLayer> faded;
    faded.reserve(card.size());
    for (const AnimationLayer& layer : card)
        faded.push_back(layer.fadedBy(alpha));
    return Frame{Phase::fading, std::move(faded), alpha};
}

std::optional<QImage> downscaleImage(const QImage& picture, int maxPixels) {
    if (picture.isNull()) return std::nullopt;
    const double s = double(maxPixels) / double(std::max(picture.width(), picture.height()));
    if (s >= 1) return picture;
    // The longer side is exactly the maximum, whatever the rounding of the factor.
    const auto side = [&](int length) {
        return length == std::max(picture.width(), picture.height()) ? maxPixels
                                                                     : std::max(1, int(length * s));
    };
    const QSize size(side(picture.width()), side(picture.height()));
    QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull()) return std::nullopt;
    return scaled;
}

} // namespace nembor
