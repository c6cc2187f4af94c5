#include "render/FrameRenderer.h"

#include "render/CameraComposite.h"
#include "render/CameraLayoutState.h"
#include "render/FrameBudget.h"
#include "render/CursorEffects.h"
#include "model/Easing.h"
#include "render/FrameStages.h"
#include "render/LogoRenderer.h"
#include "render/ScreenScene.h"
#include "render/SpeedBadge.h"
#include "render/TitleCardRenderer.h"
#include "render/TransitionWindow.h"
#include "render/WallpaperRenderer.h"

#include "platform/core/BoundedCache.h"
#include "platform/image/Coordinates.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/PicturePool.h"
#include "platform/image/Scaling.h"

#include <QPainter>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace nembor {

namespace {

// The screen part of a frame and where the camera goes with it.
struct SceneFrame {
    QImage picture;
    QRectF camera;     // the camera's rectangle
    double radius = 0; // its corner radius
    double decoration = 1;
    double visible = 0; // how much of the camera shows, before the plan's camera visibility
};

double shapeFraction(CameraShape shape) {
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

// `picture` drawn over `below` with its bottom-left corner at `at` (bottom-left frame pixels).
void drawAt(QImage& below, const QImage& picture, QPointF at, double opacity = 1) {
    QPainter painter(&below);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (opacity < 0.999) painter.setOpacity(std::max(opacity, 0.0));
    painter.drawImage(QPointF(at.x(), below.height() - at.y() - picture.height()), picture);
}

// The rounded mask of an inset screen: the same for every frame while the layout holds still, so
// the last few are kept.
QImage insetMask(double width, double height, double radius) {
    struct Key {
        double width, height, radius;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            const std::hash<double> h;
            return h(k.width) ^ (h(k.height) * 31) ^ (h(k.radius) * 1009);
        }
    };
    static BoundedCache<Key, QImage, KeyHash> masks(4);
    return masks
        .lookupOrMake(Key{width, height, radius},
                      [&] { return std::optional(ScreenScene::roundedMask(QSizeF(width, height), radius)); })
        .value_or(QImage());
}

// `background`, stretched over the frame when smaller, at the frame's round(width) ×
// round(height) pixels.
QImage atFrameSize(const QImage& background, double width, double height) {
    const QSize size(int(std::lround(width)), int(std::lround(height)));
    return background.isNull() || background.size() == size ? background
                                                            : image::areaResize(background, size);
}

// The screen of one frame at source time st: over the whole frame, or inset into the camera
// layout's screen rectangle, over the background (stretched over the frame when smaller).
SceneFrame sceneFrame(const FrameRenderer& renderer, const image::PendingPicture& source,
                      const RenderPlan& plan, const QImage& background, double st, double rate, double width,
                      double height) {
    const ProjectStyle& style = plan.style;
    const QRectF bubble =
        plan.cameraPlacement.bubbleRectAt(CameraPlacement::Bubble::of(style), st, width, height);
    SceneFrame frame;
    if (!plan.cameraVideo) {
        frame.picture = renderer.scene(source, plan, background, st, width, height, rate);
        frame.camera = bubble;
        frame.radius = bubble.height() * shapeFraction(style.cameraShape);
        frame.decoration = 1;
        frame.visible = style.showCamera ? 1 : 0;
        return frame;
    }
    const CameraLayoutState layout = layoutAt(plan.cameraMoments, style, st, width, height, bubble);
    frame.camera = layout.camera;
    frame.radius = layout.cornerRadius;
    frame.decoration = layout.decoration;
    frame.visible = layout.visible;
    if (FrameStages::coversFrame(layout.screen, width, height)) {
        frame.picture = renderer.scene(source, plan, background, st, width, height, rate);
        return frame;
    }
    const double w = layout.screen.width(), h = layout.screen.height();
    QImage inset = renderer.scene(source, plan, QImage(), st, w, h, rate);
    frame.picture = background.isNull()
                        ? image::transparentPicture(QSize(int(std::lround(width)), int(std::lround(height))))
                        : atFrameSize(background, width, height).copy();
    if (!inset.isNull()) {
        const QImage mask = insetMask(w, h, std::min(w, h) * style.cornerRadius * 0.045);
        QPainter painter(&inset);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.drawImage(0, 0, mask);
        painter.end();
        drawAt(frame.picture, inset, layout.screen.topLeft());
    }
    return frame;
}

} // namespace

namespace {

// Frame pictures are several megabytes each and a frame makes and drops a few of them. glibc
// serves such sizes with fresh memory maps by default: every one costs page faults on first touch,
// and unmapping it stalls every thread of the process, so frames rendering at once get slower than
// one. Served from the heap (the largest threshold glibc accepts, and a heap that is not trimmed
// back after each frame) the same memory is used again frame after frame.
//
// And from two heaps: with up to a heap per thread (glibc's default), each render thread keeps the
// most its own frames ever held, in heaps of at most 64 MB that fit one 4K picture each, and
// memory a thread dropped never serves another; so frames rendering at once held far more memory
// than they use, and touched fresh pages all along. Small allocations mostly stay in each
// thread's own cache; with one heap only, the exporter's decoding, rendering and encoding threads
// still queued on its lock, with two they do not.
bool keepFrameMemory() {
    constexpr int largestMapThreshold = 32 * 1024 * 1024;
    constexpr int trimThreshold = 512 * 1024 * 1024;
    return mallopt(M_MMAP_THRESHOLD, largestMapThreshold) == 1 &&
           mallopt(M_TRIM_THRESHOLD, trimThreshold) == 1 && mallopt(M_ARENA_MAX, 2) == 1;
}

// Set while the program starts, before its threads have taken heaps of their own.
[[maybe_unused]] const bool frameMemoryKept = keepFrameMemory();

} // namespace

const FrameRenderer& FrameRenderer::shared() {
    // Frames render on several threads at once (the exporter's pool, the preview's queue): each
    // frame's picture work stays on its own thread.
    [[maybe_unused]] static const bool ownThreads = (image::keepWorkOnCallingThreads(), true);
    static const FrameRenderer renderer;
    return renderer;
}

FrameRenderer::FrameRenderer() : arrow(makeCursorArtwork()), ring(makeRippleArtwork()) {}

namespace {

bool near(double a, double b) {
    return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(a));
}

bool sameCamera(const CameraState& a, const CameraState& b) {
    return near(a.zoom, b.zoom) && near(a.centerX, b.centerX) && near(a.centerY, b.centerY) &&
           near(a.tiltX, b.tiltX) && near(a.tiltY, b.tiltY) && near(a.swing, b.swing);
}

} // namespace

bool FrameRenderer::screenHeldStill(const RenderPlan& plan, double time, double width, double height) {
    if (FrameStages::cardAt(plan, time) || plan.transitionWindow(time)) return false;
    const double st = plan.edits.sourceTime(time);
    const double frame = std::max(plan.edits.rate(time), 1.0) / std::max(plan.frameRate, 1);
    const CameraState now = plan.camera.state(st);
    std::optional<QRectF> screen;
    if (plan.cameraVideo) {
        const QRectF bubble =
            plan.cameraPlacement.bubbleRectAt(CameraPlacement::Bubble::of(plan.style), st, width, height);
        screen = layoutAt(plan.cameraMoments, plan.style, st, width, height, bubble).screen;
    }
    for (const double t : {st - frame, st + frame}) {
        if (!sameCamera(plan.camera.state(t), now)) return false;
        if (screen) {
            const QRectF bubble =
                plan.cameraPlacement.bubbleRectAt(CameraPlacement::Bubble::of(plan.style), t, width, height);
            const QRectF other = layoutAt(plan.cameraMoments, plan.style, t, width, height, bubble).screen;
            if (!near(other.x(), screen->x()) || !near(other.y(), screen->y()) ||
                !near(other.width(), screen->width()) || !near(other.height(), screen->height()))
                return false;
        }
    }
    return true;
}

QSize FrameRenderer::previewDrawingSize(QSize output, QSize wanted) {
    if (wanted.isEmpty() || output.isEmpty()) return wanted;
    if (output.width() <= wanted.width() || output.height() <= wanted.height()) return wanted;
    return std::max(output.width(), output.height()) <= largestPreviewDrawing ? output : wanted;
}

QImage FrameRenderer::render(const image::PendingPicture& source, const QImage& camera, const QImage& held,
                             const RenderPlan& plan, double time, double width, double height) const {
    if (plan.purpose == RenderPlan::Purpose::preview && plan.previewAtExportSize && std::isfinite(width) &&
        std::isfinite(height) && width >= 1 && height >= 1 && width <= 1e5 && height <= 1e5) {
        const QSize wanted(int(std::lround(width)), int(std::lround(height)));
        const QSize drawn = previewDrawingSize(RenderPlan::outputSize(plan.style), wanted);
        if (drawn != wanted && screenHeldStill(plan, time, width, height)) {
            const QImage large = compose(source, camera, held, plan, time, drawn.width(), drawn.height());
            if (large.isNull()) return large;
            // One scale for both sides, the larger of the two, and the frame centred in it: a size
            // whose sides were rounded apart by a fraction of a pixel loses that fraction at its
            // edges rather than leaving a transparent row.
            const double scale =
                std::max(double(wanted.width()) / drawn.width(), double(wanted.height()) / drawn.height());
            const double left = (drawn.width() * scale - wanted.width()) / 2;
            const double top = (drawn.height() * scale - wanted.height()) / 2;
            const QRect region(int(std::floor(left)), int(std::floor(top)), wanted.width(), wanted.height());
            static image::PicturePool* const pool = new image::PicturePool(64u << 20); // outlives every frame
            QImage reduced = pool->take(wanted);
            image::scaledPart(large, scale, region, reduced,
                              QPointF(left - std::floor(left), top - std::floor(top)));
            return reduced;
        }
    }
    return compose(source, camera, held, plan, time, width, height);
}

QImage FrameRenderer::compose(const image::PendingPicture& source, const QImage& camera, const QImage& held,
                              const RenderPlan& plan, double time, double width, double height) const {
    const ProjectStyle& style = plan.style;
    // Frames of large outputs wait for room, so that the working pictures of the frames rendering
    // at once stay within the budget however many threads ask.
    const auto side = [](double v) {
        return std::isfinite(v) ? int(std::lround(std::clamp(v, 0.0, 1e6))) : 0;
    };
    const FrameBudget::Place room(FrameBudget::shared(), QSize(side(width), side(height)));

    // Logo and background.
    std::optional<QImage> logo;
    if (plan.logoURL) logo = LogoRenderer::image(*plan.logoURL);
    const std::optional<QImage> cardLogo = style.logo && style.logo->onCards ? logo : std::nullopt;
    // The scene moves and resamples the background anyway: it takes it as drawn, stretched over
    // the frame; cards and frames without a screen take it at the frame's size.
    const QImage backdrop = WallpaperRenderer::stretchableBackground(WallpaperRenderer::Style::of(style),
                                                                     plan.wallpaperURL, width, height, time);
    if (backdrop.isNull()) return {};
    std::optional<QImage> fullSize;
    const auto background = [&]() -> const QImage& {
        if (!fullSize) fullSize = atFrameSize(backdrop, width, height);
        return *fullSize;
    };

    const auto card = [&](const TitleCardContent& content, double cardTime) {
        return TitleCardRenderer::draw(content, TitleCardRenderer::Look::of(style), cardLogo, background(),
                                       cardTime, width, height);
    };

    // Card frames show the card alone.
    if (const auto cardFrame = FrameStages::cardAt(plan, time)) {
        return card(cardFrame->card == FrameStages::CardFrame::Card::intro ? *plan.intro : *plan.outro,
                    cardFrame->time);
    }
    if (source.isNull()) return background();

    // The screen at the source time, and the overlays above it.
    const double st = plan.edits.sourceTime(time);
    const double rate = plan.edits.rate(time);
    SceneFrame current = sceneFrame(*this, source, plan, backdrop, st, rate, width, height);
    // The frame is drawn into from here on: moved out so that it is not copied.
    QImage frame = std::move(current.picture);
    QImage overlay = overlays(plan, st, width, height);

    // The transition.
    double transitionFactor = 1;
    if (const auto window = plan.transitionWindow(time)) {
        const double p =
            window->length > 0 ? std::clamp((time - window->start) / window->length, 0.0, 1.0) : 1.0;
        switch (window->kind.kind) {
        case TransitionWindow::Kind::Case::outro:
            if (plan.outro) {
                const QImage outroCard = card(*plan.outro, time - window->start);
                frame = TransitionWindow::draw(frame, outroCard, window->transition, p, width, height);
                overlay = TransitionWindow::fadeOverlays(overlay, QImage(), p);
                transitionFactor = 1 - smootherstep(p);
            }
            break;
        case TransitionWindow::Kind::Case::intro:
            if (plan.intro) {
                const QImage introCard = card(*plan.intro, plan.intro->length);
                frame = TransitionWindow::draw(introCard, frame, window->transition, p, width, height);
                overlay = TransitionWindow::fadeOverlays(QImage(), overlay, p);
                transitionFactor = smootherstep(p);
            }
            break;
        case TransitionWindow::Kind::Case::cut:
            if (!held.isNull()) {
                const double frozenAt = window->kind.frozenAt;
                const SceneFrame heldFrame =
                    sceneFrame(*this, held, plan, backdrop, frozenAt, 1, width, height);
                frame =
                    TransitionWindow::draw(heldFrame.picture, frame, window->transition, p, width, height);
                overlay = TransitionWindow::fadeOverlays(overlays(plan, frozenAt, width, height), overlay, p);
            }
            break;
        }
    }

    // The camera.
    std::optional<QRectF> drawnCamera;
    if (!camera.isNull()) {
        const double opacity = plan.cameraVisibility(time) * current.visible;
        if (opacity > 0.004) {
            const QImage person = applyCameraBackground(style.cameraBackground, camera, style, plan.purpose,
                                                        plan.wallpaperURL, time, current.camera.size());
            frame = CameraComposite::draw(person, std::move(frame), CameraComposite::Look::of(style),
                                          current.camera, current.radius, false, width, height, opacity,
                                          current.decoration);
            drawnCamera = current.camera;
        }
    }

    // Captions, shortcut label and texts above the camera.
    if (!overlay.isNull()) {
        QPainter painter(&frame);
        painter.drawImage(0, 0, overlay);
    }

    // The logo.
    if (style.logo && logo && logo->height() > 0) {
        const double alpha = style.logo->opacity * transitionFactor;
        if (alpha > 0.004) {
            const QRectF place = FrameStages::logoRect(*style.logo, QSizeF(logo->size()), width, height);
            const QImage picture = ScreenScene::scaled(*logo, place.height() / logo->height());
            if (!picture.isNull()) {
                QPainter painter(&frame);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                if (alpha < 0.999) painter.setOpacity(alpha);
                painter.drawImage(image::flipRect(place, frame.height()), picture);
            }
        }
    }

    // The speed badge.
    if (style.showSpeed) {
        if (const auto reading = SpeedBadge::speedAt(plan.edits, time); reading && reading->opacity > 0.004) {
            const int badgeHeight = FrameStages::badgeHeight(width, height);
            if (const QImage badge = SpeedBadge::image(SpeedBadge::text(reading->speed), badgeHeight);
                !badge.isNull()) {
                const QRectF place = FrameStages::badgeRect(QSizeF(badge.size()), width, height, drawnCamera);
                drawAt(frame, badge, place.topLeft(), reading->opacity);
            }
        }
    }
    return frame;
}

QImage FrameRenderer::scene(const image::PendingPicture& source, const RenderPlan& plan,
                            const QImage& background, double sourceTime, double width, double height,
                            double rate) const {
    return ScreenScene(arrow, ring).render(source, plan, background, sourceTime, width, height, rate);
}

} // namespace nembor
