#include "hidden-areas/FrameTracker.h"

#include "platform/core/Logging.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

QRectF rectOf(const NormalizedBox& b) {
    return QRectF(b.x, b.y, b.width, b.height);
}

NormalizedBox boxOf(const QRectF& r) {
    return NormalizedBox{r.x(), r.y(), r.width(), r.height()};
}

// The overlap's width and height (negative or zero when the boxes do not overlap).
std::pair<double, double> overlap(const NormalizedBox& a, const NormalizedBox& b) {
    const double w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return {w, h};
}

double overlapArea(const NormalizedBox& a, const NormalizedBox& b) {
    const auto [w, h] = overlap(a, b);
    return w > 0 && h > 0 ? w * h : 0;
}

// Whether two boxes cover the same pixels of the frame.
bool samePixels(const QRectF& a, const QRectF& b, const QImage& frame) {
    const auto pixels = [&frame](const QRectF& r) {
        return QRect(
            QPoint(int(std::lround(r.left() * frame.width())), int(std::lround(r.top() * frame.height()))),
            QPoint(int(std::lround(r.right() * frame.width())) - 1,
                   int(std::lround(r.bottom() * frame.height())) - 1));
    };
    return pixels(a) == pixels(b);
}

} // namespace

FrameTracker::FrameTracker(BlurFollow::Target t, const BlurTracking::FaceFinder& faces,
                           const NormalizedBox& seed)
    : target(t), box(seed), faces_(faces) {}

std::expected<bool, BlurTracking::Failure> FrameTracker::step(const QImage& frame, bool isFirst) {
    switch (target) {
    case BlurFollow::Target::window:
        return true;
    case BlurFollow::Target::face:
        return faceStep(frame, isFirst);
    case BlurFollow::Target::area:
        return areaStep(frame, isFirst);
    }
    return true;
}

std::expected<bool, BlurTracking::Failure> FrameTracker::faceStep(const QImage& frame, bool isFirst) {
    auto found = faces_(frame);
    if (!found) return std::unexpected(found.error());
    const std::vector<NormalizedBox>& all = *found;

    if (isFirst || !face) {
        // The face that overlaps the box most; ties keep the earlier face.
        const NormalizedBox* chosen = all.empty() ? nullptr : &all.front();
        double chosenArea = chosen ? overlapArea(*chosen, box) : 0;
        for (std::size_t i = 1; i < all.size(); ++i) {
            const auto [w, h] = overlap(all[i], box);
            if (w > 0 && h > 0 && w * h > chosenArea) {
                chosen = &all[i];
                chosenArea = w * h;
            }
        }
        if (chosen) {
            const auto [w, h] = overlap(*chosen, box);
            if (w > 0 && h > 0 && w * h > 0) {
                face = *chosen;
                relation = NormalizedBox{(box.x - face->x) / face->width, (box.y - face->y) / face->height,
                                         box.width / face->width, box.height / face->height};
                return true;
            }
        }
        if (isFirst) isSeedFrameFailure = true;
        return false;
    }

    if (!relation || all.empty()) return false;
    const double cx = face->x + face->width / 2;
    const double cy = face->y + face->height / 2;
    const NormalizedBox* nearest = nullptr;
    double nearestDistance = 0;
    for (const NormalizedBox& f : all) {
        const double d = std::hypot(f.x + f.width / 2 - cx, f.y + f.height / 2 - cy);
        if (!nearest || d < nearestDistance) {
            nearest = &f;
            nearestDistance = d;
        }
    }
    if (nearestDistance > 1.5 * std::max(face->width, face->height)) return false;
    face = *nearest;
    box = NormalizedBox{face->x + relation->x * face->width, face->y + relation->y * face->height,
                        relation->width * face->width, relation->height * face->height};
    return true;
}

bool FrameTracker::areaStep(const QImage& image, bool isFirst) {
    // One grey picture of the frame serves every comparison of the step.
    const TrackingPicture frame(image);
    // The first frame of a run only keeps the seed. A run whose first frame could not be read
    // starts on the first frame it gets, from the seed box.
    if (isFirst || !objectTried_) {
        objectTried_ = true;
        first_.start(frame, rectOf(box));
        accept(frame);
        previous_ = frame;
        return true;
    }
    if (!object_.isStarted()) return false;
    const bool found = judge(frame, image);
    previous_ = frame;
    lostSteps_ = found ? 0 : lostSteps_ + 1;
    return found;
}

QRectF FrameTracker::ringOf(const QRectF& r, const QImage& image) {
    // As deep as a line or two of text: the box's height, within limits, in frame pixels.
    const double depth = std::clamp(r.height() * image.height(), 8.0, 48.0);
    const double dx = depth / image.width();
    const double dy = depth / image.height();
    return r.adjusted(-dx, -dy, dx, dy);
}

bool FrameTracker::ringStayed(const TrackingPicture& frame, const QImage& image) const {
    const QRectF ring = ringOf(rectOf(box), image);
    const double still = contentLikeness(previous_, ring, frame, ring, mostlyShare);
    qCDebug(logHiddenAreas, "area step: round it %.3f", still);
    return still >= minimumLikeness;
}

FrameTracker::Motion FrameTracker::surroundingsMotion(const TrackingPicture& frame, const QImage& image) {
    if (motion_) return *motion_;
    motion_ = Motion{};
    const QRectF ring = ringOf(rectOf(box), image);
    ObjectTracker surroundings;
    if (!surroundings.start(previous_, ring)) return *motion_;
    const auto answer = surroundings.track(frame, ring, ObjectTracker::Search::around, ringShare);
    if (!answer) return *motion_;
    qCDebug(logHiddenAreas, "area step: surroundings went %.3f (%.0f, %.0f) elsewhere %.3f", answer->likeness,
            (answer->box.x() - ring.x()) * image.width(), (answer->box.y() - ring.y()) * image.height(),
            answer->elsewhere);
    // It stayed where it looks most like itself at its place, or about as much there as anywhere
    // (sparse surroundings, a form's plain parts, place themselves loosely).
    if (answer->likeness < foundLikeness) return *motion_;
    if (samePixels(answer->box, ring, image)) {
        motion_->kind = Motion::stayed;
        return *motion_;
    }
    const double atPlace = contentLikeness(previous_, ring, frame, ring, ringShare);
    if (atPlace >= answer->likeness - clearMargin) {
        motion_->kind = Motion::stayed;
        return *motion_;
    }
    motion_->kind = answer->likeness - answer->elsewhere >= clearMargin ? Motion::moved : Motion::unclear;
    motion_->by = answer->box.topLeft() - ring.topLeft();
    return *motion_;
}

bool FrameTracker::judge(const TrackingPicture& frame, const QImage& image) {
    motion_.reset();
    const QRectF here = rectOf(box);
    const double stays = contentLikeness(accepted_, here, frame, here);
    qCDebug(logHiddenAreas, "area step: stays %.3f", stays);
    if (stays >= unmovedLikeness || acceptedIsPlain_) {
        // The content is at its place as it was accepted. When everything round it moved (a
        // scroll), it went with its surroundings, and what is at the box's place is a copy.
        changedIn_ = TrackingPicture();
        changed_ = ObjectTracker();
        inPlace_ = true;
        if (!acceptedIsPlain_ && !ringStayed(frame, image))
            if (const auto followed = followSurroundings(frame, image)) return *followed;
        return stays >= minimumLikeness;
    }
    // Nothing at the box changed since the last step: the content is still there. While it is
    // lost, it is looked for around the box, and in the whole frame at every few steps only.
    const bool quiet = contentLikeness(previous_, here, frame, here) >= unmovedLikeness;
    if (quiet && lostSteps_ == 0) return true;

    // Most of the content still in its place (a part of it changed, or a line alike but for a
    // character or two took its place): it went nowhere far, so the search stays around the box.
    const double mostly = contentLikeness(accepted_, here, frame, here, mostlyShare);
    // The box's latest look of the content, where it changed in place since it was accepted (a
    // field typed into), still mostly at its place.
    const bool latestHere = !changedIn_.isNull() &&
                            contentLikeness(changedIn_, here, frame, here, mostlyShare) >= minimumLikeness;
    // While lost for a while, or while nothing at the box changes, the whole frame is searched at
    // every few steps only.
    const bool far = mostly < minimumLikeness && !latestHere &&
                     ((!quiet && lostSteps_ < lostSearchAfter) || (lostSteps_ + 1) % lostSearchEvery == 0);
    // The latest look first: content changed in place, then moved (a display typed into, then its
    // window moved). Then the look accepted, but not to a place that shows only it while the latest
    // look is still at the box (a field typed into, beside an empty field like the one drawn on).
    if (!changedIn_.isNull()) {
        if (!changed_.isStarted()) changed_.start(changedIn_, here);
        if (moveToContent(frame, image, changed_, changedIn_, far, nullptr)) return true;
    }
    if (moveToContent(frame, image, object_, accepted_, far, latestHere ? &changedIn_ : nullptr)) return true;

    // Content that changed where it is, with what lies round it in place (digits typed into a
    // display), is still there while most of it is; not where everything round it moved (a line
    // alike but for a letter scrolled into its place).
    qCDebug(logHiddenAreas, "area step: held; most of it %.3f", mostly);
    const bool changedInPlace = mostly >= minimumLikeness && [&] {
        // What lay round the box stayed where it was.
        const auto stayedRound = surroundingsLikeness(accepted_, here, frame, here);
        return stayedRound && *stayedRound >= unmovedLikeness &&
               surroundingsMotion(frame, image).kind != Motion::moved;
    }();
    const bool found = stays >= minimumLikeness || changedInPlace;
    // What the box shows is the content's latest look while it is found, while the latest look is
    // still mostly there (a field that lost the focus), or while everything that changed at the box
    // since the content was there changed in place: what lay round it looks most like itself where
    // it was.
    inPlace_ = found || latestHere || (inPlace_ && surroundingsMotion(frame, image).kind == Motion::stayed);
    if (inPlace_) {
        // Started on it when it is looked for.
        changedIn_ = frame;
        changed_ = ObjectTracker();
    }
    return found;
}

std::optional<bool> FrameTracker::followSurroundings(const TrackingPicture& frame, const QImage& image) {
    const Motion motion = surroundingsMotion(frame, image);
    switch (motion.kind) {
    case Motion::unknown:
    case Motion::stayed:
        // Changed round it, not moved: the content held.
        return std::nullopt;
    case Motion::unclear:
        // Two readings alike: the content held while its surroundings changed, or it moved with them.
        return false;
    case Motion::moved:
        break;
    }
    const QRectF here = rectOf(box);
    const QRectF to = here.translated(motion.by);
    const double there = contentLikeness(accepted_, here, frame, to);
    qCDebug(logHiddenAreas, "area step: where the surroundings put it %.3f", there);
    // The content went where its surroundings went and is not whole there (out of view, or
    // changed): what came into the box's place is not it.
    if (there < foundLikeness) return false;
    moveBox(frame, to);
    return true;
}

bool FrameTracker::moveToContent(const TrackingPicture& frame, const QImage& image,
                                 const ObjectTracker& content, const TrackingPicture& seenIn, bool far,
                                 const TrackingPicture* latest) {
    const QRectF here = rectOf(box);
    // What lay round the content: in the last frame where it was at the box.
    const TrackingPicture& round = lostSteps_ == 0 ? previous_ : seenIn;
    // Within a few pixels of where the surroundings' move put the content.
    const auto withSurroundings = [&](const QRectF& r) {
        const QPointF off = (r.topLeft() - here.topLeft() - surroundingsMotion(frame, image).by);
        return std::abs(off.x()) * image.width() <= 4 && std::abs(off.y()) * image.height() <= 4;
    };
    for (const auto search : {ObjectTracker::Search::around, ObjectTracker::Search::wholeFrame}) {
        if (search == ObjectTracker::Search::wholeFrame && !far) break;
        const auto answer = content.track(frame, here, search);
        if (!answer) break;
        qCDebug(logHiddenAreas, "area step: %s found %.3f at %.0f, %.0f elsewhere %.3f at %.0f, %.0f",
                search == ObjectTracker::Search::around ? "around" : "whole frame", answer->likeness,
                answer->box.x() * image.width(), answer->box.y() * image.height(), answer->elsewhere,
                answer->elsewhereBox.x() * image.width(), answer->elsewhereBox.y() * image.height());
        // Not found around the box: the whole frame is searched.
        if (answer->likeness < foundLikeness) continue;
        QRectF to = answer->box;
        double alike = answer->likeness;
        const bool moved = surroundingsMotion(frame, image).kind == Motion::moved;
        if (answer->likeness - answer->elsewhere < clearMargin) {
            // Places that look alike: the one where the surroundings' move put the content, or
            // the one whose surroundings came with it (a scroll, a window dragged); where neither
            // or both did, none is taken.
            if (moved) {
                if (withSurroundings(answer->elsewhereBox) && !withSurroundings(answer->box)) {
                    to = answer->elsewhereBox;
                    alike = answer->elsewhere;
                } else if (!withSurroundings(answer->box)) {
                    break;
                }
            } else {
                const QRectF ring = ringOf(here, image);
                const auto roundAt = [&](const QRectF& r) {
                    return contentLikeness(round, ring, frame, ringOf(r, image), ringShare);
                };
                const double best = roundAt(answer->box);
                const double other = roundAt(answer->elsewhereBox);
                qCDebug(logHiddenAreas, "area step: look-alikes, surroundings %.3f and %.3f", best, other);
                if (std::max(best, other) < minimumLikeness || std::abs(best - other) < clearMargin) continue;
                if (other > best) {
                    to = answer->elsewhereBox;
                    alike = answer->elsewhere;
                }
            }
        } else if (moved && !withSurroundings(to)) {
            // Everything round the box moved one way and this place lies elsewhere: a copy, not
            // the content.
            qCDebug(logHiddenAreas, "area step: not where the surroundings went");
            break;
        }
        if (samePixels(to, here, image)) break;
        // Content that was there all along (as the empty field below one being typed into) does not
        // pull the box; nor does a place that shows only an older look of the content.
        const double before = contentLikeness(seenIn, here, seenIn, to);
        qCDebug(logHiddenAreas, "area step: before %.3f", before);
        if (alike < before + comingMargin) break;
        if (latest && contentLikeness(*latest, here, frame, to) < foundLikeness) break;
        moveBox(frame, to);
        return true;
    }
    return false;
}

void FrameTracker::moveBox(const TrackingPicture& frame, const QRectF& to) {
    // Placed where the run's first content matches best, within a pixel or two, so that the box
    // does not drift from it by half pixels over many moves.
    const auto anchored = first_.track(frame, to, ObjectTracker::Search::nearby);
    box = boxOf(anchored && anchored->likeness >= foundLikeness ? anchored->box : to);
    accept(frame);
}

void FrameTracker::accept(const TrackingPicture& frame) {
    accepted_ = frame;
    acceptedIsPlain_ = isPlain(frame, rectOf(box));
    object_.start(frame, rectOf(box));
    changedIn_ = TrackingPicture();
    changed_ = ObjectTracker();
    inPlace_ = true;
}

} // namespace nembor
