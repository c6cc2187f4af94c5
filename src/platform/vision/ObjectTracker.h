#pragma once

// Follows the picture content of a box from frame to frame (OpenCV's CSRT tracker), with a
// confidence for every answer. The box moves and keeps its size.
//
// The tracker only answers where the content went; the caller decides whether to accept the
// answer. Every call to track() names the box the caller last accepted: when that does not cover
// the pixels this tracker last returned, the tracker goes back to the frame where the accepted
// box was found and searches the new frame from there, so a rejected answer never pulls the
// tracking away.
//
// The confidence is the normalised cross-correlation of the found patch with the patch first
// chosen, clamped to 0...1: near 1 while the content looks the same, near 0 when something else
// covers it. A box may reach past the frame's edge, following content that leaves the frame; it
// is then matched on the part that the frame shows.
//
// A tracker belongs to one thread at a time.

#include <QImage>
#include <QRectF>

#include <memory>
#include <optional>

namespace nembor {

struct TrackedObject {
    QRectF box;        // fractions of the frame, y downward
    double confidence; // 0 to 1
};

class ObjectTracker {
public:
    ObjectTracker();
    ObjectTracker(ObjectTracker&&) noexcept;
    ObjectTracker& operator=(ObjectTracker&&) noexcept;
    ~ObjectTracker();

    // Starts following what `box` (fractions, y downward) holds in `frame`. False when the box
    // holds no pixel of the frame.
    bool start(const QImage& frame, const QRectF& box);
    bool isStarted() const;

    // Where the content is in the next frame. Absent when the tracker is not started or the
    // search failed.
    std::optional<TrackedObject> track(const QImage& frame, const QRectF& lastAccepted);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How much the content of `boxB` in `frameB` looks like that of `boxA` in `frameA` (boxes in
// fractions, y downward), 0 to 1: the same measure as the tracker's confidence, taken on grey
// copies of the two patches reduced to one small common size, so that a shift of a pixel or two
// or a slight change of size hardly counts. Where a box reaches past its frame's edge, only the
// part of the boxes that both frames show is compared. 0 when that part holds no pixels.
double contentLikeness(const QImage& frameA, const QRectF& boxA, const QImage& frameB, const QRectF& boxB);

// Whether the box holds nothing to follow: a plain colour, or one with faint noise, as
// contentLikeness sees it (its reduced grey patch varies by less than 2 levels of 255).
bool isPlain(const QImage& frame, const QRectF& box);

} // namespace nembor
