#include "render/ScreenScene.h"

#include "render/CalloutRenderer.h"
#include "render/CameraTrack.h"
#include "render/CursorEffects.h"
#include "render/FrameAverage.h"
#include "render/FrameRenderer.h"
#include "render/FrameStages.h"
#include "render/ScratchPool.h"
#include "render/ScreenLayout.h"

#include "platform/image/Coordinates.h"
#include "platform/image/Crop.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/PerspectiveWarp.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/PicturePool.h"
#include "platform/image/RoundedRectMask.h"
#include "platform/image/Scaling.h"

#include <QPainter>
#include <QPolygon>
#include <QPolygonF>
#include <QRegion>
#include <QRadialGradient>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numbers>
#include <optional>
#include <vector>

namespace nembor {

namespace {

using Pose = ScreenScene::Pose;

constexpr double degrees = std::numbers::pi / 180;

// A rotation by `angle` degrees, counter-clockwise with y upward.
QTransform rotation(double angle) {
    const double a = angle * degrees;
    return QTransform(std::cos(a), std::sin(a), -std::sin(a), std::cos(a), 0, 0);
}

// The largest y of a rectangle: with y upward, its top edge.
double maxY(const QRectF& r) {
    return r.y() + r.height();
}

// What the scene needs of the camera at one time.
struct Moment {
    CameraState state;
    Pose pose;
};

Moment momentAt(const CameraTrack& camera, const ScreenLayout& layout, double time, double width,
                double height) {
    Moment m;
    m.state = camera.state(time);
    const CameraState& c = m.state;
    const QRectF& screen = layout.screen;
    Pose& pose = m.pose;
    pose.zoom = c.zoom;
    pose.focus =
        QPointF(screen.left() + c.centerX * screen.width(), maxY(screen) - c.centerY * screen.height());
    pose.tiltX = c.tiltX;
    pose.tiltY = c.tiltY;
    const QPointF v = CameraTrack::viewportCenter(layout, c.centerX, c.centerY, c.zoom);
    QTransform t = QTransform::fromTranslate(-v.x(), -v.y()) * QTransform::fromScale(c.zoom, c.zoom) *
                   QTransform::fromTranslate(width / 2, height / 2);
    if (c.swing != 0) {
        const QPointF p = t.map(pose.focus);
        t = t * QTransform::fromTranslate(-p.x(), -p.y()) * rotation(c.swing) *
            QTransform::fromTranslate(p.x(), p.y());
    }
    pose.transform = t;
    pose.distance = 1.6 * std::max(width, height);
    return m;
}

bool tilted(const Pose& pose) {
    return pose.tiltX != 0 || pose.tiltY != 0;
}

// The canvas corners of the screen rectangle: top-left, top-right, bottom-right, bottom-left as
// a viewer sees them (with y upward the top edge has the largest y).
std::array<QPointF, 4> corners(const QRectF& s) {
    return {QPointF(s.left(), maxY(s)), QPointF(s.right(), maxY(s)), QPointF(s.right(), s.y()),
            QPointF(s.left(), s.y())};
}

// The mapping of the screen picture (sw × sh, top-left pixels) onto the output picture
// (top-left pixels) at one pose; `zoom` is the zoom the screen picture was made at. Nothing when
// a tilted pose gives no usable quadrilateral.
std::optional<QTransform> placement(const Pose& pose, const QRectF& screen, double zoom, double sw, double sh,
                                    double height) {
    const QTransform flip = image::flipTransform(height);
    if (!tilted(pose)) {
        // Screen picture pixel (a, b) lies at canvas (minX + a/z, maxY − b/z).
        return QTransform(1 / zoom, 0, 0, -1 / zoom, screen.left(), maxY(screen)) * pose.transform * flip;
    }
    QPolygonF quad;
    for (const QPointF& corner : corners(screen))
        quad << flip.map(ScreenScene::project(corner, pose));
    const QPolygonF picture(QRectF(0, 0, sw, sh));
    QTransform mapping;
    const QPolygonF from{picture[0], picture[1], picture[2], picture[3]};
    if (!QTransform::quadToQuad(from, quad, mapping)) return std::nullopt;
    return mapping;
}

// The part of the screen picture's plane that `toOutput` brings into a width × height output, in
// the screen picture's pixels; nothing when it cannot be told (a mapping that is not invertible
// there, or one whose horizon crosses the output).
std::optional<QRectF> visiblePart(const QTransform& toOutput, double width, double height) {
    bool invertible = false;
    const QTransform back = toOutput.inverted(&invertible);
    if (!invertible) return std::nullopt;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const QPointF& p : {QPointF(0, 0), QPointF(width, 0), QPointF(width, height), QPointF(0, height)}) {
        const double w = back.m13() * p.x() + back.m23() * p.y() + back.m33();
        if (!(w > 1e-9)) return std::nullopt;
        const QPointF q = back.map(p);
        left = std::min(left, q.x());
        right = std::max(right, q.x());
        top = std::min(top, q.y());
        bottom = std::max(bottom, q.y());
    }
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return std::nullopt;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The union of what every placement shows of `extent` (screen picture pixels), grown by
// `margin`, in whole pixels inside the extent.
QRect neededPart(const std::vector<std::optional<QTransform>>& placements, const QRectF& extent,
                 double margin, double width, double height) {
    QRectF needed;
    for (const auto& place : placements) {
        if (!place) continue;
        const std::optional<QRectF> part = visiblePart(*place, width, height);
        if (!part) return image::outwardRect(extent);
        needed = needed.isNull() ? *part : needed.united(*part);
    }
    if (needed.isNull()) return {};
    return image::outwardRect(needed.adjusted(-margin, -margin, margin, margin).intersected(extent));
}

// The screen's drop shadow, made small (its blur hides the resolution) and the mapping from its
// pixels to the screen picture's.
struct Shadow {
    QImage picture;
    QTransform toScreen;
};

std::optional<Shadow> makeShadow(double strength, double u, double sw, double sh, double r) {
    const double sigma = (0.5 * strength + 0.5) * u;
    const double alpha = std::min(strength, 1.0) * 0.7;
    if (!(sigma > 0) || !(alpha > 0)) return std::nullopt;
    const double f = std::min(1.0, 4 / sigma);
    const QRectF extent(-3 * u, -3 * u, sw + 6 * u, sh + 6 * u); // screen pixels
    QImage picture = image::transparentPicture(
        QSize(int(std::ceil(extent.width() * f)), int(std::ceil(extent.height() * f))));
    if (picture.isNull()) return std::nullopt;
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        const double k = std::clamp(r, 0.0, std::min(sw, sh) / 2) * f;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(alpha)));
        painter.drawRoundedRect(QRectF(3 * u * f, 3 * u * f, sw * f, sh * f), k, k);
    }
    picture = image::gaussianBlur(picture, sigma * f);
    // 0.45u lower on screen: with y downward, further down.
    return Shadow{picture,
                  QTransform::fromScale(1 / f, 1 / f) * QTransform::fromTranslate(-3 * u, -3 * u + 0.45 * u)};
}

// makeShadow's shadows for the last few sets of its arguments: a still screen casts the same
// shadow frame after frame, and a zoom's frames cast new ones.
std::optional<Shadow> keptShadow(double strength, double u, double sw, double sh, double r) {
    struct Kept {
        std::array<double, 5> arguments;
        std::optional<Shadow> shadow;
    };
    constexpr std::size_t most = 4;
    static std::mutex mutex;
    static std::vector<Kept>* const kept = new std::vector<Kept>; // outlives every rendering thread
    const std::array<double, 5> arguments{strength, u, sw, sh, r};
    {
        const std::lock_guard lock(mutex);
        for (const Kept& k : *kept)
            if (k.arguments == arguments) return k.shadow;
    }
    std::optional<Shadow> made = makeShadow(strength, u, sw, sh, r);
    const std::lock_guard lock(mutex);
    if (kept->size() >= most) kept->erase(kept->begin());
    kept->push_back({arguments, made});
    return made;
}

// Where the background of one sample goes: the mapping of its pixels onto the frame's, and the
// part of it the frame shows (past its edges where the move uncovers the frame).
struct BackgroundPlace {
    QTransform toFrame;
    QRect part;
    bool pastEdges = false; // the part reaches past the background's edges
};

// `background` (stretched over the frame when smaller) moved by the camera (zoomed about `centre`
// by bz).
BackgroundPlace backgroundPlace(const QImage& background, QPointF centre, double bz, double width,
                                double height) {
    const QTransform moved = QTransform::fromTranslate(-centre.x(), -centre.y()) *
                             QTransform::fromScale(bz, bz) * QTransform::fromTranslate(width / 2, height / 2);
    const double W = std::round(width), H = std::round(height);
    const QTransform stretched = background.size() == QSize(int(W), int(H))
                                     ? QTransform()
                                     : QTransform::fromScale(W / background.width(), H / background.height());
    BackgroundPlace place;
    place.toFrame = stretched * image::flipTransform(H) * moved * image::flipTransform(H);
    if (place.toFrame.isIdentity()) return place;
    const std::optional<QRectF> needed = visiblePart(place.toFrame, std::round(width), std::round(height));
    place.part = needed ? image::outwardRect(needed->adjusted(-2, -2, 2, 2)) : background.rect();
    place.pastEdges = !background.rect().contains(place.part);
    return place;
}

// `background` (stretched over W × H when smaller) at W × H pixels.
QImage fullBackground(const QImage& background, int W, int H) {
    if (background.isNull()) return image::transparentPicture(QSize(W, H));
    if (background.size() == QSize(W, H)) return background;
    return image::areaResize(background, QSize(W, H));
}

// The background's pixels over the parts of a scene's samples that reach past its edges, its edge
// pixels carried on there: made once for every sample.
struct ExtendedBackground {
    QImage picture;
    QPoint origin; // its top-left pixel in the background's pixels
};

// The background of one sample at `place`, its edge pixels carried on where the move uncovers the
// frame (from `extended`, which covers the place's part when it reaches past the edges). Drawn
// into `frame`, replacing it.
void drawBackground(QPainter& painter, const QImage& background, const BackgroundPlace& place,
                    const ExtendedBackground& extended) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (place.toFrame.isIdentity()) {
        painter.resetTransform();
        painter.drawImage(QPointF(0, 0), background);
        return;
    }
    if (!place.pastEdges) {
        painter.setTransform(place.toFrame);
        painter.drawImage(QPointF(0, 0), background);
    } else {
        painter.setTransform(QTransform::fromTranslate(extended.origin.x(), extended.origin.y()) *
                             place.toFrame);
        painter.drawImage(QPointF(0, 0), extended.picture);
    }
}

// The pixels of a W × H output that warping the picture covering `extent` (screen picture
// pixels) by `toOutput` can touch: the bilinear warp reaches half a source pixel past the edges,
// so the extent grown by a pixel, and a pixel more. The whole output when a corner of it falls
// behind the horizon.
QRect warpReach(const QTransform& toOutput, const QRectF& extent, int W, int H) {
    const QRect output(0, 0, W, H);
    const QRectF grown = extent.adjusted(-1, -1, 1, 1);
    QPolygonF reach;
    for (const QPointF& p : {grown.topLeft(), grown.topRight(), grown.bottomRight(), grown.bottomLeft()}) {
        const double w = toOutput.m13() * p.x() + toOutput.m23() * p.y() + toOutput.m33();
        if (!(w > 1e-9)) return output;
        const QPointF q = toOutput.map(p);
        if (!std::isfinite(q.x()) || !std::isfinite(q.y())) return output;
        reach << q;
    }
    return image::outwardRect(reach.boundingRect()).adjusted(-1, -1, 1, 1).intersected(output);
}

// How far from its point the cursor, its halo and click rings can reach, in pixels of a picture
// drawing a recorded point `pointScale` pixels wide: well past the largest of them.
double cursorReach(const CursorEffects& effects, double pointScale) {
    return 2 * 96 * pointScale * std::max(1.0, std::sqrt(effects.cursorSize)) *
           std::max(1.0, effects.cursorSize);
}

// Where on the output the cursor of a sample at `place` can paint: `area` (screen picture pixels,
// from cursorArea) mapped there and grown by two pixels for the smooth edges of what the painter
// draws. Nothing when a corner of it falls behind the horizon.
std::optional<QRectF> paintedByCursor(const QTransform& place, const QRectF& area) {
    QPolygonF corners;
    for (const QPointF& p : {area.topLeft(), area.topRight(), area.bottomRight(), area.bottomLeft()}) {
        const double w = place.m13() * p.x() + place.m23() * p.y() + place.m33();
        if (!(w > 1e-9)) return std::nullopt;
        const QPointF q = place.map(p);
        if (!std::isfinite(q.x()) || !std::isfinite(q.y())) return std::nullopt;
        corners << q;
    }
    return corners.boundingRect().adjusted(-2, -2, 2, 2);
}

// True when some of the `width` pixels of `row` are not transparent (not 0).
bool paintedRow(const std::uint32_t* row, int width) {
    int x = 0;
#if defined(__SSE2__)
    for (; x + 16 <= width; x += 16) {
        const auto* at = reinterpret_cast<const __m128i*>(row + x);
        const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(at), _mm_loadu_si128(at + 1)),
                                         _mm_or_si128(_mm_loadu_si128(at + 2), _mm_loadu_si128(at + 3)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) != 0xffff) return true;
    }
#endif
    for (; x < width; ++x)
        if (row[x] != 0) return true;
    return false;
}

// The bounding box of the pixels of `picture` (the toolkit's format) that are not transparent.
QRect paintedPart(const QImage& picture) {
    const int width = picture.width(), height = picture.height();
    int top = -1, bottom = -1, left = width, right = -1;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(picture.constScanLine(y));
        // Most rows are empty: told by or-ing their pixels, sixteen at a time, before looking for
        // where a row's painted pixels start and end.
        if (!paintedRow(row, width)) continue;
        int first = 0;
        while (first < width && row[first] == 0)
            ++first;
        if (first == width) continue;
        int last = width - 1;
        while (row[last] == 0)
            --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A picture for a scene's finished frame, with undefined pixels. Frames are made for every
// frame shown; their memory is kept between frames (a few frames' worth) rather than fresh pages
// faulted in each time.
QImage framePicture(QSize size) {
    static image::PicturePool* const pool = new image::PicturePool(96u << 20); // outlives every frame
    return pool->take(size);
}

// The recording's own pixels with the hidden areas and then the callouts drawn in, once for
// every sample; the source itself, not yet converted, when there are none.
image::PendingPicture recordingPixels(const image::PendingPicture& source, const RenderPlan& plan,
                                      double sourceTime) {
    const ProjectStyle& style = plan.style;
    if (source.isNull() || source.width() < 1 || source.height() < 1) return {};
    if (style.blurs.empty() && style.callouts.empty()) return source;
    QImage picture = source.image();
    if (picture.isNull()) return {};
    if (!style.blurs.empty()) picture = FrameRenderer::hideAreas(style.blurs, picture, sourceTime);
    if (!style.callouts.empty())
        picture = CalloutRenderer::composite(style.callouts, picture, sourceTime, plan.recordingScale);
    return picture;
}

// The time samples of one frame over the shutter, with the camera at each.
struct Samples {
    std::vector<double> times;
    std::vector<Moment> moments;
    double preBlur = 0;       // the screen's blur, so that samples far apart still run together
    bool screenStill = false; // several samples for the cursor alone: the screen holds still
};

// How far the cursor moves on the output from t0 to t1 (poses p0 and p1), in output pixels; 0
// when no cursor shows.
double cursorTravel(const RenderPlan& plan, const QRectF& S, double t0, double t1, const Pose& p0,
                    const Pose& p1) {
    if (!plan.style.showCursor || !plan.cursor) return 0;
    const auto a = CursorTrack::position(plan.cursor->xs, plan.cursor->ys, t0);
    const auto b = CursorTrack::position(plan.cursor->xs, plan.cursor->ys, t1);
    if (!a || !b) return 0;
    const auto canvas = [&](QPointF f) {
        return QPointF(S.left() + f.x() * S.width(), maxY(S) - f.y() * S.height());
    };
    const QPointF d = ScreenScene::project(canvas(*a), p0) - ScreenScene::project(canvas(*b), p1);
    return std::hypot(d.x(), d.y());
}

// How far the screen (the farthest of its corners) and the cursor when it shows move on the
// output from t0 to t1, in output pixels.
struct Displacement {
    double screen = 0;
    double cursor = 0;
};

Displacement displacementOver(const RenderPlan& plan, const ScreenLayout& layout, double t0, double t1,
                              double width, double height) {
    const QRectF& S = layout.screen;
    Displacement displacement;
    const Pose p0 = momentAt(plan.camera, layout, t0, width, height).pose;
    const Pose p1 = momentAt(plan.camera, layout, t1, width, height).pose;
    for (const QPointF& corner : corners(S)) {
        const QPointF d = ScreenScene::project(corner, p0) - ScreenScene::project(corner, p1);
        displacement.screen = std::max(displacement.screen, std::hypot(d.x(), d.y()));
    }
    displacement.cursor = cursorTravel(plan, S, t0, t1, p0, p1);
    return displacement;
}

// The samples of the frame at `time` (whose camera is `now`) over a shutter of `shutter` seconds:
// as many as the screen's movement needs, at most 4 for the preview and 8 otherwise.
Samples samplesOver(const RenderPlan& plan, const ScreenLayout& layout, const Moment& now, double time,
                    double shutter, double width, double height) {
    Samples samples{{time}, {now}, 0};
    if (!(shutter > 0)) return samples;
    const Displacement displacement =
        displacementOver(plan, layout, time - shutter / 2, time + shutter / 2, width, height);
    const int cap = plan.purpose == RenderPlan::Purpose::preview ? 4 : 8;
    const int count = ScreenScene::motionSampleCount(cap, std::max(displacement.screen, displacement.cursor),
                                                     width, height);
    samples.times = ScreenScene::motionSampleTimes(count, time, shutter);
    if (count < 2) return samples;
    samples.moments.clear();
    for (double t : samples.times)
        samples.moments.push_back(momentAt(plan.camera, layout, t, width, height));
    // Neighbouring samples whose screens lie this far apart (pixels) get the screen blurred between
    // them; a screen holding still while the cursor moves keeps its every pixel.
    const int n = int(samples.times.size());
    const double step = displacement.screen * ((samples.times.back() - samples.times.front()) / (n - 1)) /
                        std::max(shutter, 0.000001);
    if (step > 1.2) samples.preBlur = 0.5 * step;
    samples.screenStill = displacement.screen < 1e-6;
    return samples;
}

// The screen picture's size (sw × sh pixels), its scale from the recording and its corner radius.
struct ScreenPicture {
    double width = 0;
    double height = 0;
    double scale = 0;
    double radius = 0;
};

// What every sample of one scene draws: the shadow in the screen picture's space, the pixels the
// screen is resampled from (with the mapping to the screen picture and the corners still to cut
// in them), and the cursor.
struct SceneLayers {
    ScreenPicture screen;
    std::optional<Shadow> shadow;
    QImage source;             // the recording reduced, or the blurred screen part
    QTransform sourceToScreen; // its pixels to screen picture pixels
    image::RoundedCorners corners;
    bool shadowInSource = false; // the shadow is drawn into `source`, beneath the screen
    double opaqueInset = 0;      // screen pixels from the edges past which the screen is opaque
    CursorScene cursorScene;
    CursorEffects cursorStyle;
    double pointScale = 0; // output pixels per recorded screen point
};

// A screen picture with at least this many of its pixels per recorded pixel is resampled from the
// recording itself, once: the bilinear warp's footprint still covers most of what each of its
// pixels shows. Smaller, the part shown is first reduced to the screen picture's size by a
// filter that weighs every recorded pixel under each of its pixels, so that small text stays
// crisp and does not alias, and the warp then works at about the picture's own scale. A screen
// changing size (a zoom under way) or blurred for motion, whose fine detail cannot be read,
// keeps the direct warp down to movingDirectScale, as its reduction would cost a pass over the
// whole recorded screen.
constexpr double directScale = 0.75;
constexpr double movingDirectScale = 0.65;

// How far to move the screen picture so that its pixel grid falls on the output's whole pixels, when
// every placement moves it by the same amount without scaling or turning it (a still camera, with
// or without the cursor moving): the reduced part is then copied into the output pixel for pixel,
// as crisp as the reduction made it, instead of being blended between neighbours by a fraction of
// a pixel. Less than half a pixel each way; otherwise (0, 0).
QPointF wholePixelShift(const std::vector<std::optional<QTransform>>& placements) {
    std::optional<QPointF> shift;
    for (const auto& place : placements) {
        if (!place) continue;
        const QTransform& m = *place;
        constexpr double e = 1e-6;
        if (std::abs(m.m11() - 1) > e || std::abs(m.m22() - 1) > e || std::abs(m.m12()) > e ||
            std::abs(m.m21()) > e || std::abs(m.m13()) > e || std::abs(m.m23()) > e ||
            std::abs(m.m33() - 1) > e)
            return {};
        const QPointF p(std::round(m.dx()) - m.dx(), std::round(m.dy()) - m.dy());
        if (shift && (std::abs(p.x() - shift->x()) > 1e-3 || std::abs(p.y() - shift->y()) > 1e-3)) return {};
        shift = p;
    }
    return shift.value_or(QPointF());
}

// Whether the screen picture keeps its size from the frame before to the frame after `time` (no
// zoom under way), its zoom at `time` being z.
bool steadySize(const RenderPlan& plan, const ScreenLayout& layout, double time, double z, double width,
                double height) {
    const double frame = 1.0 / std::max(plan.frameRate, 1);
    for (const double t : {time - frame, time + frame})
        if (std::abs(momentAt(plan.camera, layout, t, width, height).pose.zoom - z) > 1e-4 * z) return false;
    return true;
}

// The last few reductions of steady screens, by recording frame, scale and part. The output frames
// that show one recording frame (a recording slower than the output, a paused preview drawn
// again) reduce it once. Their memory comes from a pool: a reduction dropped goes back to it once
// no frame reads it, and the next one takes it without faulting in fresh pages.
class ReducedScreens {
public:
    QImage reduced(const image::PendingPicture& recording, double scale, const QRect& region) {
        const Key key{recording.cacheKey(), scale, region};
        {
            const std::lock_guard lock(mutex_);
            for (const auto& [k, picture] : kept_)
                if (k == key) return picture;
        }
        QImage into = pool_.take(region.size());
        if (!recording.reducedPart(scale, region, into))
            image::scaledPart(recording.image(), scale, region, into, {}, image::ReductionFilter::lanczos);
        const std::lock_guard lock(mutex_);
        if (kept_.size() >= kept) kept_.erase(kept_.begin());
        kept_.emplace_back(key, into);
        return into;
    }

private:
    struct Key {
        qint64 recording = 0;
        double scale = 0;
        QRect region;
        bool operator==(const Key&) const = default;
    };
    static constexpr std::size_t kept = 3;
    image::PicturePool pool_{64u << 20};
    std::mutex mutex_;
    std::vector<std::pair<Key, QImage>> kept_;
};

ReducedScreens& reducedScreens() {
    static ReducedScreens* const shared = new ReducedScreens; // outlives every rendering thread
    return *shared;
}

// The recording's pixels under the part `region` of the screen picture (the recording scaled by
// `scale`), with `reach` pixels around for a filter.
QRect recordingUnder(const QRect& region, double scale, int reach) {
    return image::outwardRect(QRectF(region.x() / scale, region.y() / scale, region.width() / scale,
                                     region.height() / scale))
        .adjusted(-reach, -reach, reach, reach);
}

// The part `region` of the screen picture (the recording scaled by `scale`) reduced by `filter`
// from only the part of the recording under it (with the filters' reach) where the recording is
// still to be converted. That part starts at a multiple of 8 pixels, so that halvings pair the
// recording's pixels as they would over the whole of it.
void scaledRecording(const image::PendingPicture& recording, double scale, const QRect& region, QImage& into,
                     image::ReductionFilter filter) {
    QRect wanted = recordingUnder(region, scale, 2 + int(std::ceil(2 / std::min(scale, 1.0))));
    wanted.setTopLeft(QPoint(wanted.left() & ~7, wanted.top() & ~7));
    QPoint origin;
    const QImage pixels = recording.part(wanted, origin);
    // The part's first pixel is the recording's `origin`: the region moves by the whole pixels of
    // where that lands on the screen picture, and by the rest as a phase.
    const double x = origin.x() * scale, y = origin.y() * scale;
    const QPoint whole(int(std::ceil(x)), int(std::ceil(y)));
    image::scaledPart(pixels, scale, region.translated(-whole), into, QPointF(whole.x() - x, whole.y() - y),
                      filter);
}

// The pixels the screen is drawn from, for the part `region` of the screen picture. Each sample
// warps them into the output and cuts the screen's corners in the same pass. A screen from
// directScale up (movingDirectScale when not `steady`) is warped straight from the recording; a
// smaller one from its part made at the screen picture's size, moved onto the output's whole
// pixels by `shift`; a pre-blurred one from that part rounded and blurred. A steady screen's part
// is reduced by Lanczos (and kept for the next frames showing the same recording frame), the
// others' by halvings and a bilinear pass.
void makeScreenSource(SceneLayers& layers, const image::PendingPicture& recording, const QRect& region,
                      QPointF shift, double preBlur, bool steady, Scratch& scratch) {
    const image::ReductionFilter filter =
        steady ? image::ReductionFilter::lanczos : image::ReductionFilter::halvings;
    const ScreenPicture& screen = layers.screen;
    const QRectF screenRect(0, 0, screen.width, screen.height);
    if (preBlur > 0) {
        QImage part = pictureOver(scratch.part, region.size());
        scaledRecording(recording, screen.scale, region, part, filter);
        image::cutToRoundedRect(part, QRectF(-region.x(), -region.y(), screen.width, screen.height),
                                screen.radius);
        scratch.blurred =
            pictureOver(scratch.blurredPixels, part.size()); // the blur's size: its memory is kept
        image::gaussianBlur(part, preBlur, scratch.blurred);
        layers.source = scratch.blurred;
        layers.sourceToScreen = QTransform::fromTranslate(region.x(), region.y());
        layers.corners = {};
        return;
    }
    if (screen.scale >= (steady ? directScale : movingDirectScale)) {
        // The recording itself resampled once into the output: the part of it under the region
        // (with the resampling's reach) where it is still to be converted, all of it where not.
        const double s = screen.scale;
        QPoint origin;
        layers.source = recording.part(recordingUnder(region, s, 2), origin);
        layers.sourceToScreen =
            QTransform::fromTranslate(origin.x(), origin.y()) * QTransform::fromScale(s, s);
        layers.corners = {QRectF(-origin.x(), -origin.y(), screen.width / s, screen.height / s),
                          screen.radius / s};
        return;
    }
    // Reduced further, the part shown is made at the screen picture's size first, filtered so that
    // small text stays crisp and does not alias, and moved by `shift` onto the output's pixels.
    if (steady) {
        layers.source = reducedScreens().reduced(recording, screen.scale, region);
    } else {
        layers.source = pictureOver(scratch.part, region.size());
        scaledRecording(recording, screen.scale, region, layers.source, filter);
    }
    const QPointF origin = QPointF(region.topLeft()) + shift;
    layers.sourceToScreen = QTransform::fromTranslate(origin.x(), origin.y());
    layers.corners = {screenRect.translated(-origin), screen.radius};
}

// The scene's shadow drawn once beneath the blurred screen part, into one picture covering what
// some sample shows of both, for scenes whose samples would each draw it again.
void putShadowBeneath(SceneLayers& layers, const std::vector<std::optional<QTransform>>& placements,
                      Scratch& scratch, int W, int H) {
    const Shadow& shadow = *layers.shadow;
    const QRectF screenRect(0, 0, layers.screen.width, layers.screen.height);
    const QRectF shadowRect = shadow.toScreen.mapRect(QRectF(shadow.picture.rect()));
    const QRect extent = neededPart(placements, shadowRect.united(screenRect), 2, W, H);
    if (extent.isEmpty()) return;
    QImage base = pictureOver(scratch.base, extent.size());
    const QTransform toBase = QTransform::fromTranslate(-extent.x(), -extent.y());
    // Well inside the screen's edges, its rounded corners and the reach of its pre-blur, the
    // opaque screen covers the shadow, which is drawn only around that.
    const double k = layers.opaqueInset;
    const QRect inner =
        image::outwardRect(QRectF(k, k, layers.screen.width - 2 * k, layers.screen.height - 2 * k))
            .adjusted(1, 1, -1, -1)
            .translated(-extent.topLeft());
    // There, with nothing beneath, laying the source over the transparent picture gives the
    // source's own pixels: they are copied, when the source sits on whole pixels, instead of the
    // picture being cleared and blended.
    const QTransform sourceToBase = layers.sourceToScreen * toBase;
    const bool wholePixels = sourceToBase.type() <= QTransform::TxTranslate &&
                             sourceToBase.dx() == std::round(sourceToBase.dx()) &&
                             sourceToBase.dy() == std::round(sourceToBase.dy()) &&
                             layers.source.format() == base.format();
    const QPoint offset(int(sourceToBase.dx()), int(sourceToBase.dy()));
    const QRect copied =
        wholePixels ? inner.intersected(layers.source.rect().translated(offset)).intersected(base.rect())
                    : QRect();
    for (int y = 0; y < base.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(base.scanLine(y));
        if (y < copied.top() || y > copied.bottom()) {
            std::fill_n(row, base.width(), 0u);
            continue;
        }
        std::fill_n(row, copied.left(), 0u);
        std::fill(row + copied.right() + 1, row + base.width(), 0u);
        std::memcpy(row + copied.left(),
                    layers.source.constScanLine(y - offset.y()) + 4 * std::size_t(copied.left() - offset.x()),
                    4 * std::size_t(copied.width()));
    }
    QPainter painter(&base);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (inner.width() > 0 && inner.height() > 0)
        painter.setClipRegion(QRegion(base.rect()).subtracted(QRegion(inner)));
    painter.setTransform(shadow.toScreen * toBase);
    painter.drawImage(QPointF(0, 0), shadow.picture);
    painter.resetTransform();
    if (copied.isEmpty())
        painter.setClipping(false);
    else
        painter.setClipRegion(QRegion(base.rect()).subtracted(QRegion(copied)));
    painter.setTransform(sourceToBase);
    painter.drawImage(QPointF(0, 0), layers.source);
    painter.end();
    layers.source = base;
    layers.sourceToScreen = QTransform::fromTranslate(extent.x(), extent.y());
    layers.corners = {};
    layers.shadowInSource = true;
}

// The part of the output that the screen at placement `place` covers with opaque pixels (the
// recording is opaque): its rectangle less its rounded corners, its anti-aliased edges and the
// reach of its pre-blur, as a convex polygon of whole pixels and as a region. Empty when that
// cannot be told.
struct Opaque {
    QPolygonF polygon;
    QRegion region;
};

Opaque opaqueScreen(const SceneLayers& layers, const QTransform& place) {
    const double k = layers.opaqueInset;
    const QRectF inner(k, k, layers.screen.width - 2 * k, layers.screen.height - 2 * k);
    if (!(inner.width() > 4) || !(inner.height() > 4)) return {};
    QPolygonF polygon;
    for (const QPointF& p : {inner.topLeft(), inner.topRight(), inner.bottomRight(), inner.bottomLeft()}) {
        const double w = place.m13() * p.x() + place.m23() * p.y() + place.m33();
        if (!(w > 1e-9)) return {};
        const QPointF q = place.map(p);
        if (!std::isfinite(q.x()) || !std::isfinite(q.y()) || std::abs(q.x()) > 1e6 || std::abs(q.y()) > 1e6)
            return {};
        polygon << q;
    }
    // Whole pixels well inside the polygon: its edges moved a pixel and a half inward.
    const QPointF centre = (polygon[0] + polygon[1] + polygon[2] + polygon[3]) / 4;
    QPolygon inside;
    for (const QPointF& q : polygon) {
        const QPointF d = centre - q;
        const double length = std::hypot(d.x(), d.y());
        if (!(length > 3)) return {};
        const QPointF moved = q + d * (2.2 / length);
        inside << QPoint(int(std::lround(moved.x())), int(std::lround(moved.y())));
    }
    return {QPolygonF(inside), QRegion(inside)};
}

// Where the row at height y crosses the convex polygon: its first and last x (first > last when
// it misses the polygon).
std::pair<double, double> rowSpan(const QPolygonF& polygon, double y) {
    double first = INFINITY, last = -INFINITY;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF a = polygon[i], b = polygon[(i + 1) % polygon.size()];
        if ((y < a.y() && y < b.y()) || (y > a.y() && y > b.y())) continue;
        const double x =
            a.y() == b.y() ? std::min(a.x(), b.x()) : a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        const double x2 = a.y() == b.y() ? std::max(a.x(), b.x()) : x;
        first = std::min(first, x);
        last = std::max(last, x2);
    }
    return {first, last};
}

// The columns [from, to) that the opaque polygon covers over the whole height of row y of a
// W pixels wide output (an empty range when it covers none).
std::pair<int, int> coveredColumns(const Opaque& opaque, int y, int W) {
    if (opaque.polygon.isEmpty()) return {0, 0};
    const auto a = rowSpan(opaque.polygon, y), b = rowSpan(opaque.polygon, y + 1);
    const double first = std::max(a.first, b.first), last = std::min(a.second, b.second);
    if (!(first < last)) return {0, 0};
    const int left = std::clamp(int(std::ceil(first)), 0, W);
    return {left, std::clamp(int(std::floor(last)), left, W)};
}

// One sample of a scene made ready to be drawn a band of rows at a time: where its screen goes,
// what of it is opaque, and its background, shadow, screen and cursor made ready at their places.
struct SampleDrawing {
    double time = 0;
    std::optional<QTransform> place;
    Opaque opaque;
    const BackgroundPlace* backgroundPlace = nullptr; // none without a background
    std::optional<image::WarpedPicture> background;   // a moved background, warped
    std::optional<image::WarpedPicture> shadow;
    std::optional<image::WarpedPicture> screen;
    std::optional<image::WarpedPicture> tiltedCursor; // a tilted sample's cursor layer, warped
    QRect cursorRows; // the rows an upright sample's cursor can paint (empty when none)
};

// The output rows (of H) the cursor of an upright sample at `place` can paint at `time`: around
// where it is and where it rings.
QRect cursorRows(const SceneLayers& layers, const QTransform& place, double time, int W, int H) {
    const CursorTrack& track = *layers.cursorScene.track;
    const auto at = CursorTrack::position(track.xs, track.ys, time);
    if (!at) return {};
    const double sw = layers.screen.width, sh = layers.screen.height;
    const double reach = cursorReach(layers.cursorStyle, layers.pointScale);
    const auto around = [&](double x, double y) {
        return place.mapRect(QRectF(sw * x - reach, sh * y - reach, 2 * reach, 2 * reach));
    };
    QRectF box = around(at->x(), at->y());
    for (const CursorTrack::Ripple& r : CursorTrack::ripples(track.clicks, time))
        box = box.united(around(r.x, r.y));
    if (!std::isfinite(box.top()) || !std::isfinite(box.bottom())) return QRect(0, 0, W, H);
    // Only the rows the cursor paints, within that reach.
    const QRectF area =
        cursorArea(QSizeF(sw, sh), layers.cursorScene, layers.cursorStyle, time, layers.pointScale);
    if (area.isEmpty()) return {};
    if (const std::optional<QRectF> painted = paintedByCursor(place, area)) box = box.intersected(*painted);
    const QRectF inside = box.intersected(QRectF(-4, -4, W + 8, H + 8));
    if (inside.isEmpty()) return {};
    return image::outwardRect(inside).adjusted(0, -2, 0, 2).intersected(QRect(0, 0, W, H));
}

// A tilted sample's cursor, drawn flat in the screen picture's pixels around where it is (in
// `layerPixels`, which the result reads until the sample is drawn), the part it drew on made ready
// to be warped like the screen; nothing when it draws nothing.
std::optional<image::WarpedPicture> tiltedCursor(const SceneLayers& layers, const QTransform& place,
                                                 double time, PicturePixels& layerPixels, int W, int H) {
    const auto at = CursorTrack::position(layers.cursorScene.track->xs, layers.cursorScene.track->ys, time);
    if (!at) return std::nullopt;
    const QSizeF screenSize(layers.screen.width, layers.screen.height);
    const double reach = cursorReach(layers.cursorStyle, layers.pointScale);
    const QPointF p(screenSize.width() * at->x(), screenSize.height() * at->y());
    // The layer covers what the cursor paints, with two pixels for its smooth edges, within the
    // reach around its point, and only as far as the output shows the screen picture's plane (with
    // two pixels that the warp reads past its edges): a tiny recording enlarged many times draws
    // its cursor and click rings larger than the output.
    const QRectF area =
        cursorArea(screenSize, layers.cursorScene, layers.cursorStyle, time, layers.pointScale);
    if (area.isEmpty()) return std::nullopt;
    QRect box = image::outwardRect(QRectF(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach))
                    .intersected(image::outwardRect(area.adjusted(-2, -2, 2, 2)));
    if (const std::optional<QRectF> shown = visiblePart(place, W, H))
        box = box.intersected(image::outwardRect(shown->adjusted(-2, -2, 2, 2)));
    if (box.isEmpty()) return std::nullopt;
    QImage layer = pictureOver(layerPixels, box.size());
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        painter.translate(-box.x(), -box.y());
        drawCursor(painter, screenSize, layers.cursorScene, layers.cursorStyle, time, layers.pointScale);
    }
    // Only the part the cursor drew on is warped, read where it lies in the layer: the reach is
    // far wider than the cursor.
    const QRect drawn = paintedPart(layer);
    if (drawn.isEmpty()) return std::nullopt;
    const QImage part(layer.constBits() + std::ptrdiff_t(drawn.y()) * layer.bytesPerLine() + drawn.x() * 4,
                      drawn.width(), drawn.height(), layer.bytesPerLine(), layer.format());
    const QTransform toOutput = QTransform::fromTranslate(box.x() + drawn.x(), box.y() + drawn.y()) * place;
    return image::WarpedPicture(part, toOutput, warpReach(toOutput, QRectF(part.rect()), W, H));
}

// One sample made ready to draw: its background (at `backgroundPlace`, when there is one),
// the shadow outside the screen's opaque part, the screen resampled once from the scene's source
// through its placement (affine, or projective when tilted), and the cursor.
SampleDrawing prepareSample(const SceneLayers& layers, const std::optional<QTransform>& place, double time,
                            const QImage& background, const BackgroundPlace* backgroundPlace,
                            const ExtendedBackground& extended, PicturePixels& cursorLayer, int W, int H) {
    SampleDrawing s;
    s.time = time;
    s.place = place;
    // The background is left out where the opaque screen covers it.
    if (place && !layers.source.isNull()) s.opaque = opaqueScreen(layers, *place);
    s.backgroundPlace = backgroundPlace;
    if (backgroundPlace && !backgroundPlace->toFrame.isIdentity()) {
        const bool pastEdges = backgroundPlace->pastEdges;
        const QTransform toFrame = pastEdges
                                       ? QTransform::fromTranslate(extended.origin.x(), extended.origin.y()) *
                                             backgroundPlace->toFrame
                                       : backgroundPlace->toFrame;
        s.background.emplace(pastEdges ? extended.picture : background, toFrame, QRect(0, 0, W, H));
    }
    if (!place) return s;
    if (layers.shadow && !layers.shadowInSource) {
        const Shadow& shadow = *layers.shadow;
        const QTransform toOutput = shadow.toScreen * *place;
        s.shadow.emplace(shadow.picture, toOutput, warpReach(toOutput, QRectF(shadow.picture.rect()), W, H));
    }
    if (!layers.source.isNull()) {
        const QTransform toOutput = layers.sourceToScreen * *place;
        s.screen.emplace(layers.source, toOutput, warpReach(toOutput, QRectF(layers.source.rect()), W, H),
                         layers.corners);
    }
    if (!layers.cursorScene.track || !layers.cursorStyle.showCursor) return s;
    if (place->isAffine())
        s.cursorRows = cursorRows(layers, *place, time, W, H);
    else
        s.tiltedCursor = tiltedCursor(layers, *place, time, cursorLayer, W, H);
    return s;
}

// The screen's shadow of one sample in the rows top .. top + rows − 1, warped around the opaque
// screen only: in bands of rows from the top of its reach, each drawn left and right of the
// columns the opaque screen covers on every row of the band (whole, where it covers none).
void drawShadowRows(QImage& frame, image::WarpedPicture& shadow, const Opaque& opaque, int top, int rows,
                    Scratch& scratch) {
    const QRect reach = shadow.target();
    if (reach.isEmpty()) return;
    constexpr int bandRows = 32;
    const int from = std::max(top, reach.top()), to = std::min(top + rows, reach.bottom() + 1);
    if (from >= to) return;
    const QRect rowsDrawn(reach.left(), top, reach.width(), rows);
    for (int first = reach.top() + (from - reach.top()) / bandRows * bandRows; first < to;
         first += bandRows) {
        const int count = std::min(bandRows, reach.bottom() + 1 - first);
        int left = reach.right() + 1, right = reach.right() + 1; // the covered columns [left, right)
        if (!opaque.polygon.isEmpty()) {
            const auto a = rowSpan(opaque.polygon, first + 0.5),
                       b = rowSpan(opaque.polygon, first + count - 0.5);
            const double firstX = std::max(a.first, b.first), lastX = std::min(a.second, b.second);
            if (firstX < lastX) {
                left = std::clamp(int(std::ceil(firstX)), reach.left(), reach.right() + 1);
                right = std::clamp(int(std::floor(lastX)), left, reach.right() + 1);
            }
        }
        const QRect before(reach.left(), first, left - reach.left(), count);
        const QRect after(right, first, reach.right() + 1 - right, count);
        for (const QRect& part : {before, after})
            if (!part.isEmpty()) shadow.draw(frame, part.intersected(rowsDrawn), scratch.warped);
    }
}

// The rows top .. top + rows − 1 of one sample drawn into `frame` (W × H), replacing them: the
// background (moved, its edge pixels carried on past its edges, left out where the opaque screen
// covers it, transparent when there is none), the shadow, the screen and the cursor. Every pixel
// comes out as drawing the whole sample at once gives it.
void drawSampleRows(QImage& frame, SampleDrawing& s, const SceneLayers& layers, const QImage& background,
                    const ExtendedBackground& extended, int top, int rows, Scratch& scratch, int W) {
    const QRect band(0, top, W, rows);
    if (!s.backgroundPlace) {
        for (int y = top; y < top + rows; ++y)
            std::memset(frame.scanLine(y), 0, std::size_t(W) * 4);
    } else if (!s.background || !s.background->replace(frame, top, top + rows, [&](int y) {
                   return coveredColumns(s.opaque, y, W);
               })) {
        QPainter painter(&frame);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        painter.setClipRegion(s.opaque.region.isEmpty() ? QRegion(band)
                                                        : QRegion(band).subtracted(s.opaque.region));
        drawBackground(painter, background, *s.backgroundPlace, extended);
    }
    if (s.shadow) drawShadowRows(frame, *s.shadow, s.opaque, top, rows, scratch);
    if (s.screen) s.screen->draw(frame, band, scratch.warped);
    if (s.tiltedCursor) s.tiltedCursor->draw(frame, band, scratch.warped);
    if (s.cursorRows.intersects(band)) {
        // Drawn on the frame from its top down to the band's last row: the rows above the band are
        // done with, and a clip or a picture starting at the band would have the painter round
        // the cursor's edges differently. The rows below are left to their own bands.
        QImage above(frame.bits(), W, top + rows, frame.bytesPerLine(), frame.format());
        QPainter painter(&above);
        painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
        painter.setTransform(*s.place);
        drawCursor(painter, QSizeF(layers.screen.width, layers.screen.height), layers.cursorScene,
                   layers.cursorStyle, s.time, layers.pointScale);
    }
}

// The background of one sample, moved with the camera: a third of its zoom, following the
// wallpaper's own centre or, for other backgrounds, the screen's.
BackgroundPlace sampleBackground(const QImage& background, const RenderPlan& plan, const ScreenLayout& layout,
                                 const CameraState& state, double width, double height) {
    const double bz = 1 + 0.35 * (state.zoom - 1);
    const QPointF centre =
        plan.wallpaperURL ? CameraTrack::viewportCenter(layout, state.centerX, state.centerY, bz)
                          : CameraTrack::viewportCenter(layout, state.centerX, state.centerY, state.zoom);
    return backgroundPlace(background, centre, bz, width, height);
}

// The spotlight: everything but the focus darkened by `amount`.
void drawSpotlight(QImage& picture, const Moment& now, double amount, double width, double height, int H) {
    const QPointF centre = image::flipPoint(ScreenScene::project(now.pose.focus, now.pose), H);
    const double inner = 0.2 * std::min(width, height), outer = 0.85 * std::max(width, height);
    QRadialGradient gradient(centre, outer);
    gradient.setColorAt(0, QColor::fromRgbF(0, 0, 0, 0));
    gradient.setColorAt(std::clamp(inner / outer, 0.0, 1.0), QColor::fromRgbF(0, 0, 0, 0));
    gradient.setColorAt(1, QColor::fromRgbF(0, 0, 0, float(std::min(amount, 1.0))));
    gradient.setSpread(QGradient::PadSpread);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), gradient);
}

} // namespace

QPointF ScreenScene::project(QPointF point, const Pose& pose) {
    if (!tilted(pose)) return pose.transform.map(point);
    const double dx = (point.x() - pose.focus.x()) * pose.zoom;
    const double dy = (point.y() - pose.focus.y()) * pose.zoom;
    const double ty = pose.tiltY * degrees, tx = pose.tiltX * degrees;
    const double y1 = dy * std::cos(ty);
    const double z1 = -dy * std::sin(ty);
    const double x1 = dx * std::cos(tx) - z1 * std::sin(tx);
    const double depth = dx * std::sin(tx) + z1 * std::cos(tx);
    double gap = pose.distance - depth;
    if (gap <= 1) gap = 1;
    const double k = pose.distance / gap;
    const QPointF f = pose.transform.map(pose.focus);
    return {x1 * k + f.x(), y1 * k + f.y()};
}

int ScreenScene::motionSampleCount(int cap, double displacement, double width, double height) {
    const double unit = std::min(width, height) / 1080;
    const double threshold = unit >= 1 ? 3 * unit : 3;
    if (cap < 2 || !(displacement > threshold)) return 1;
    const double count = std::ceil(displacement / threshold);
    return count >= cap ? cap : static_cast<int>(count);
}

std::vector<double> ScreenScene::motionSampleTimes(int count, double centre, double span) {
    if (count < 2) return {centre};
    std::vector<double> times;
    times.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        times.push_back(centre - span / 2 + span * (i + 0.5) / count);
    return times;
}

QImage ScreenScene::roundedMask(QSizeF size, double radius) {
    if (!(size.width() > 0) || !(size.height() > 0)) return {};
    const QSize canvas(int(std::ceil(size.width())), int(std::ceil(size.height())));
    return image::roundedRectMask(canvas, QRectF(QPointF(0, 0), size), radius);
}

QImage ScreenScene::scaled(const QImage& picture, double s) {
    if (picture.isNull()) return {};
    if (s >= 0.8) {
        const QSize size = image::scaledSize(picture.size(), s);
        if (size.isEmpty()) return {};
        if (size == picture.size()) return image::toPictureFormat(picture);
        return image::toPictureFormat(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return image::lanczosScale(picture, s);
}

namespace {

// The bytes of one band of the samples a scene averages: with its sums (twice as many) and the
// warped rows laid over it, it stays in the core's own cache (17 rows at 1920 pixels wide).
constexpr int averagedBandBytes = 128 * 1024;

// The scene at one size from samples already chosen: the averaged samples over the background,
// without the spotlight. `preBlur` is in this size's pixels.
QImage drawSamples(const image::PendingPicture& picture, const RenderPlan& plan, const QImage& background,
                   double st, double width, double height, const std::vector<double>& times, double preBlur,
                   const CursorArtwork& arrow, const CursorArtwork& ripple, bool withCursor) {
    const int W = int(std::lround(width)), H = int(std::lround(height));
    const ProjectStyle& style = plan.style;
    const ScreenLayout layout =
        CameraTrack::screenLayout(width, height, picture.width(), picture.height(), style.padding);
    const QRectF& S = layout.screen;
    const Moment now = momentAt(plan.camera, layout, st, width, height);
    const double z = now.pose.zoom;

    SceneLayers layers;
    ScreenPicture& screen = layers.screen;
    screen.width = z * S.width();
    screen.height = z * S.height();
    screen.scale = picture.width() > 1 ? screen.width / picture.width() : screen.width;
    screen.radius = z * style.cornerRadius * 0.045 * std::min(S.width(), S.height());
    if (!(screen.width > 0) || !(screen.height > 0)) return fullBackground(background, W, H);

    Samples samples{times, {}, preBlur};
    for (double t : times)
        samples.moments.push_back(t == st ? now : momentAt(plan.camera, layout, t, width, height));
    const int n = int(samples.times.size());

    std::vector<std::optional<QTransform>> placements;
    placements.reserve(samples.moments.size());
    for (const Moment& m : samples.moments)
        placements.push_back(placement(m.pose, S, z, screen.width, screen.height, H));

    // The shadow, in the screen picture's space, shared by every sample.
    double u = 0;
    if (style.shadow > 0.01) {
        u = z * std::min(S.width(), S.height()) * 0.035;
        layers.shadow = keptShadow(style.shadow, u, screen.width, screen.height, screen.radius);
    }

    // The pixels the screen is drawn from, only where a sample can show it.
    const ScratchLease scratch;
    const QRect region =
        neededPart(placements, QRectF(0, 0, screen.width, screen.height), 3 * samples.preBlur + 2, W, H);
    // Small text is kept crisp where it can be read: a screen blurred for motion or changing size
    // (a zoom under way) shows none of that detail.
    const bool steady = samples.preBlur <= 0 && steadySize(plan, layout, st, z, width, height);
    if (!region.isEmpty())
        makeScreenSource(layers, picture, region, wholePixelShift(placements), samples.preBlur, steady,
                         *scratch);
    layers.opaqueInset = std::max(screen.radius, 0.0) + 3 * samples.preBlur + 2;
    if (layers.shadow && samples.preBlur > 0 && n >= 2 && !layers.source.isNull())
        putShadowBeneath(layers, placements, *scratch, W, H);

    layers.cursorScene =
        CursorScene{plan.cursor && withCursor ? &*plan.cursor : nullptr, &plan.cursorShapes, &arrow, &ripple};
    layers.cursorStyle = CursorEffects::of(style);
    layers.pointScale = screen.scale * plan.recordingScale;

    // Where each sample's background goes; the parts past its edges extended once for all.
    std::vector<BackgroundPlace> backgroundPlaces;
    ExtendedBackground extended;
    if (!background.isNull()) {
        QRect pastEdges;
        for (const Moment& m : samples.moments) {
            backgroundPlaces.push_back(sampleBackground(background, plan, layout, m.state, width, height));
            if (backgroundPlaces.back().pastEdges) pastEdges |= backgroundPlaces.back().part;
        }
        if (!pastEdges.isEmpty())
            extended = {image::croppedExtended(background, pastEdges), pastEdges.topLeft()};
    }
    std::vector<SampleDrawing> drawings;
    drawings.reserve(std::size_t(n));
    if (scratch->cursors.size() < std::size_t(n)) scratch->cursors.resize(std::size_t(n));
    for (std::size_t i = 0; i < std::size_t(n); ++i)
        drawings.push_back(prepareSample(layers, placements[i], samples.times[i], background,
                                         background.isNull() ? nullptr : &backgroundPlaces[i], extended,
                                         scratch->cursors[i], W, H));

    // One sample draws straight into the picture returned.
    if (n < 2) {
        QImage single = framePicture(QSize(W, H));
        if (!single.isNull())
            drawSampleRows(single, drawings.front(), layers, background, extended, 0, H, *scratch, W);
        return single;
    }
    // Several are drawn and averaged a band of rows at a time, small enough that the band of
    // every sample and its sums stay in the cache until the band's mean is taken.
    QImage frame = pictureOver(scratch->frame, QSize(W, H));
    QImage out = framePicture(QSize(W, H));
    if (frame.isNull() || out.isNull()) return {};
    const int bandRows = std::min(H, std::max(8, averagedBandBytes / (W * 4)));
    for (int top = 0; top < H; top += bandRows) {
        const int rows = std::min(bandRows, H - top);
        FrameAverage average(QSize(W, rows), scratch->sums);
        for (std::size_t i = 0; i < drawings.size(); ++i) {
            drawSampleRows(frame, drawings[i], layers, background, extended, top, rows, *scratch, W);
            // The last sample goes straight into the mean.
            if (i + 1 < drawings.size())
                average.add(frame, top);
            else
                average.resultWithInto(frame, out, top);
        }
    }
    return out;
}

// The cursor of every sample drawn at the full size over `frame` (the samples' average drawn
// without it): each sample into a layer around where the cursor goes, the layers averaged and the
// average laid over the frame, as averaging the samples with the cursor would give it.
void drawCursorSamples(QImage& frame, const image::PendingPicture& picture, const RenderPlan& plan,
                       const ScreenLayout& layout, double z, const Samples& samples,
                       const CursorArtwork& arrow, const CursorArtwork& ripple) {
    const CursorEffects effects = CursorEffects::of(plan.style);
    if (!plan.cursor || !effects.showCursor) return;
    const QRectF& S = layout.screen;
    const double sw = z * S.width(), sh = z * S.height();
    const double pointScale = sw / picture.width() * plan.recordingScale;
    const double reach = cursorReach(effects, pointScale);
    const CursorScene scene{&*plan.cursor, &plan.cursorShapes, &arrow, &ripple};
    std::vector<std::optional<QTransform>> places;
    // The layer covers what the samples' cursors paint, within the reach around their points.
    QRectF around, painted;
    for (std::size_t i = 0; i < samples.times.size(); ++i) {
        places.push_back(placement(samples.moments[i].pose, S, z, sw, sh, frame.height()));
        const auto at = CursorTrack::position(plan.cursor->xs, plan.cursor->ys, samples.times[i]);
        if (!places.back() || !at) continue;
        const QPointF p = places.back()->map(QPointF(sw * at->x(), sh * at->y()));
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return;
        const QRectF box(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach);
        around = around.isNull() ? box : around.united(box);
        const QRectF area = cursorArea(QSizeF(sw, sh), scene, effects, samples.times[i], pointScale);
        if (area.isEmpty()) continue;
        const QRectF drawn = paintedByCursor(*places.back(), area).value_or(box);
        painted = painted.isNull() ? drawn : painted.united(drawn);
    }
    const QRect part =
        image::outwardRect(around).intersected(image::outwardRect(painted)).intersected(frame.rect());
    if (painted.isNull() || part.isEmpty()) return;
    // The layer and its sums in a scratch set's memory, kept from frame to frame.
    const ScratchLease scratch;
    QImage layer = pictureOver(scratch->frame, part.size());
    FrameAverage average(part.size(), scratch->sums);
    for (std::size_t i = 0; i < samples.times.size(); ++i) {
        layer.fill(Qt::transparent);
        if (places[i]) {
            QPainter painter(&layer);
            painter.setRenderHints(QPainter::SmoothPixmapTransform | QPainter::Antialiasing);
            painter.setTransform(*places[i] * QTransform::fromTranslate(-part.x(), -part.y()));
            drawCursor(painter, QSizeF(sw, sh), scene, effects, samples.times[i], pointScale);
        }
        average.add(layer);
    }
    QPainter painter(&frame);
    painter.drawImage(part.topLeft(), average.result());
}

// `picture` with the spotlight of the moment `now`, when it has one.
QImage withSpotlight(QImage picture, const Moment& now, double width, double height) {
    if (now.state.spotlight > 0.001 && !picture.isNull())
        drawSpotlight(picture, now, now.state.spotlight, width, height, picture.height());
    return picture;
}

} // namespace

QImage ScreenScene::render(const image::PendingPicture& source, const RenderPlan& plan,
                           const QImage& background, double sourceTime, double width, double height,
                           double rate) const {
    const int W = std::isfinite(width) ? int(std::lround(std::max(width, 0.0))) : 0;
    const int H = std::isfinite(height) ? int(std::lround(std::max(height, 0.0))) : 0;
    if (W < 1 || H < 1) return {};
    const ProjectStyle& style = plan.style;
    const double st = sourceTime;

    const image::PendingPicture picture = recordingPixels(source, plan, st);
    if (picture.isNull()) return fullBackground(background, W, H).copy();

    const ScreenLayout layout =
        CameraTrack::screenLayout(width, height, picture.width(), picture.height(), style.padding);
    const Moment now = momentAt(plan.camera, layout, st, width, height);
    const double shutter = FrameStages::shutter(style.motionBlur, rate, plan.frameRate);
    const Samples samples = samplesOver(plan, layout, now, st, shutter, width, height);

    // A screen holding still is drawn once, the cursor's samples laid over it.
    if (samples.times.size() >= 2 && samples.screenStill) {
        QImage result =
            drawSamples(picture, plan, background, st, width, height, {st}, 0, arrow, ripple, false);
        if (!result.isNull())
            drawCursorSamples(result, picture, plan, layout, now.pose.zoom, samples, arrow, ripple);
        return withSpotlight(std::move(result), now, width, height);
    }
    // Samples blurred this much lose nothing drawn at a half or a quarter of the size: their
    // average is made there and enlarged once. A pre-blur of 2 pixels leaves under 1% of any
    // detail finer than half the size holds; the quarter size waits for 5, as enlarging four
    // times blurs more of its own. The cursor is not blurred with the screen: its samples are
    // drawn at the full size into a layer around it, averaged there and laid over.
    const auto reducible = [&](int f) { return samples.preBlur >= (f == 1 ? 2.0 : 2.5 * f); };
    int f = 1;
    while (f < 4 && samples.times.size() >= 2 && reducible(f) && W >= 128 * f && H >= 128 * f)
        f *= 2;
    if (f == 1)
        return withSpotlight(drawSamples(picture, plan, background, st, width, height, samples.times,
                                         samples.preBlur, arrow, ripple, true),
                             now, width, height);
    const QSize small(int(std::lround(width / f)), int(std::lround(height / f)));
    // A background no larger than the small size is stretched over it as over the full size.
    const QImage reducedBackground =
        background.width() <= small.width() && background.height() <= small.height()
            ? background
            : image::areaResize(background, small);
    QImage result = image::areaResize(drawSamples(picture, plan, reducedBackground, st, double(small.width()),
                                                  double(small.height()), samples.times, samples.preBlur / f,
                                                  arrow, ripple, false),
                                      QSize(W, H));
    if (!result.isNull())
        drawCursorSamples(result, picture, plan, layout, now.pose.zoom, samples, arrow, ripple);
    return withSpotlight(std::move(result), now, width, height);
}

} // namespace nembor
