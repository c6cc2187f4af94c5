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
        return true;
    }
    if (!object_.isStarted()) return false;
    // The box holds while its content stays, moves only to a clear answer where the content came
    // with its surroundings, and is found while its content is there (see the header).
    const QRectF here = rectOf(box);
    const double stays = contentLikeness(accepted_, here, frame, here);
    qCDebug(logHiddenAreas, "area step: stays %.3f", stays);
    if (stays >= unmovedLikeness || acceptedIsPlain_) return stays >= minimumLikeness;
    // Most of the content still in its place (a part of it changed, or a line alike but for a
    // character or two took its place): it went nowhere far, so the search stays around the box.
    const double mostly = contentLikeness(accepted_, here, frame, here, mostlyShare);
    if (moveToContent(frame, image, object_, accepted_, mostly < minimumLikeness)) return true;
    // Content that changed in place and has left it since (a display typed into, then its window
    // moved) is looked for as it last was at the box.
    if (!changedIn_.isNull() && contentLikeness(changedIn_, here, frame, here) < minimumLikeness &&
        moveToContent(frame, image, changed_, changedIn_, true))
        return true;
    // Content that changed where it is, with what lies round it in place (digits typed into a
    // display), is still there while most of it is.
    qCDebug(logHiddenAreas, "area step: held; most of it %.3f", mostly);
    const bool changedInPlace = mostly >= minimumLikeness && [&] {
        // What lay round the box stayed where it was.
        const auto stayedRound = surroundingsLikeness(accepted_, here, frame, here);
        return stayedRound && *stayedRound >= unmovedLikeness;
    }();
    if (stays < minimumLikeness && changedInPlace) {
        changedIn_ = frame;
        changed_.start(frame, here);
    }
    return stays >= minimumLikeness || changedInPlace;
}

bool FrameTracker::moveToContent(const TrackingPicture& frame, const QImage& image,
                                 const ObjectTracker& content, const TrackingPicture& seenIn, bool far) {
    const QRectF here = rectOf(box);
    for (const auto search : {ObjectTracker::Search::around, ObjectTracker::Search::wholeFrame}) {
        if (search == ObjectTracker::Search::wholeFrame && !far) break;
        const auto answer = content.track(frame, here, search);
        if (!answer) break;
        qCDebug(logHiddenAreas, "area step: %s found %.3f elsewhere %.3f",
                search == ObjectTracker::Search::around ? "around" : "whole frame", answer->likeness,
                answer->elsewhere);
        // Not clear around the box: the whole frame is searched.
        if (answer->likeness < foundLikeness || answer->likeness - answer->elsewhere < clearMargin) continue;
        if (samePixels(answer->box, here, image)) break;
        const double before = contentLikeness(seenIn, here, seenIn, answer->box);
        const auto around = surroundingsLikeness(seenIn, here, frame, answer->box);
        qCDebug(logHiddenAreas, "area step: before %.3f surroundings %.3f", before, around.value_or(-1));
        // The surroundings came with it (a scroll, a window dragged), or what lies round both
        // places stayed where it was while the content moved over it (an object dragged); not a
        // look-alike among other things.
        const auto stayedRoundBoth = [&] {
            return surroundingsLikeness(seenIn, here.united(answer->box), frame, here.united(answer->box));
        };
        const bool agrees = !around || *around >= agreeingSurroundings || [&] {
            const auto still = stayedRoundBoth();
            return !still || *still >= agreeingSurroundings;
        }();
        if (answer->likeness >= before + comingMargin && agrees) {
            // Placed where the run's first content matches best, within a pixel or two, so that
            // the box does not drift from it by half pixels over many moves.
            const auto anchored = first_.track(frame, answer->box, ObjectTracker::Search::nearby);
            box = boxOf(anchored && anchored->likeness >= foundLikeness ? anchored->box : answer->box);
            accept(frame);
            return true;
        }
        break;
    }
    return false;
}

void FrameTracker::accept(const TrackingPicture& frame) {
    accepted_ = frame;
    acceptedIsPlain_ = isPlain(frame, rectOf(box));
    object_.start(frame, rectOf(box));
    changedIn_ = TrackingPicture();
    changed_ = ObjectTracker();
}

} // namespace nembor
