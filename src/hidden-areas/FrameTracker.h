#pragma once

// The state of one tracking run over its frames: the area's current box and what it follows.
// A new tracker for every run; it lives on the thread of its tracking call.

#include "hidden-areas/BlurTracking.h"

#include "platform/vision/ObjectTracker.h"

namespace nembor {

class FrameTracker {
public:
    FrameTracker(BlurFollow::Target target, const BlurTracking::FaceFinder& faces, const NormalizedBox& seed);

    // Moves the box on to the frame; true when the target was found in it. The run's first frame
    // only locks the face (faces) or keeps the seed (areas). Fails when the face finder fails.
    std::expected<bool, BlurTracking::Failure> step(const QImage& frame, bool isFirst);

    // An area's box moves only where its content went; where that cannot be told, it holds.
    // "Looks like" is contentLikeness, at the frame's own scale, where two lines of text differ.
    //  - While the content at the box's place looks at least unmovedLikeness like the content last
    //    accepted, or that content was plain (isPlain: nothing to follow), the box holds without a
    //    search.
    //  - Otherwise the content is searched for around the box, and in the whole frame when it is not
    //    found clearly there. The box moves to the best place when that place is clear: it looks at
    //    least foundLikeness like the content last accepted, and by clearMargin more than any place
    //    away from it (a look-alike line, an empty field like the one typed into); and when the
    //    content came there: the place looks more like it, by comingMargin, than what the same
    //    place showed in the frame last accepted (content that was there all along, as the empty
    //    field below one being typed into, does not pull the box). The moved box is accepted with
    //    its frame, set where the run's first content matches best within two pixels.
    //  - A box that holds counts as found while the content at its place still looks at least
    //    minimumLikeness like the content last accepted: content that changes in place (typing,
    //    another line scrolled into the place) is lost there, not followed away.
    //
    // Measured in contentLikeness on frames tracked at 320 × 180 to 640 × 360 (drawn frames, H.264
    // movies of a moving square and of a form typed into, screen recordings of real programs:
    // terminals scrolled by lines and by the wheel, a pager, windows dragged at 200 to 2000 px a
    // second and resized, a prompt typed into beside the secret):
    //  - content still in its place scores 0.967 and more;
    //  - another line of text of the same kind scores up to 0.72 (a line scrolled into the
    //    secret's place, look-alike lines elsewhere in the frame); a field being typed into, from
    //    its first letters, 0.2 to 0.64;
    //  - content found where it moved scores 0.82 and more (a line scrolled, a window dragged at
    //    2000 px a second), with the best other place at most 0.72 (0.1 and more below it), and
    //    what the place showed before at most 0.70 (0.12 and more below it);
    //  - the empty field below one typed into scores 0.99 where it is, but showed the same before
    //    (1.0): it did not come there.
    static constexpr double foundLikeness = 0.8;
    static constexpr double clearMargin = 0.1;
    static constexpr double minimumLikeness = 0.8;
    static constexpr double comingMargin = 0.1;
    static constexpr double unmovedLikeness = 0.9;
    static constexpr double agreeingSurroundings = 0.6;

    BlurFollow::Target target;
    NormalizedBox box;
    std::optional<NormalizedBox> face;     // the followed face, once locked
    std::optional<NormalizedBox> relation; // the box in units of the locked face's box
    bool isSeedFrameFailure = false;       // the run's first frame had no face over the box

private:
    std::expected<bool, BlurTracking::Failure> faceStep(const QImage& frame, bool isFirst);
    bool areaStep(const QImage& frame, bool isFirst);

    void accept(const TrackingPicture& frame);

    const BlurTracking::FaceFinder& faces_;
    ObjectTracker object_; // started on the content last accepted
    ObjectTracker first_;  // started on the run's first content
    bool objectTried_ = false;
    TrackingPicture accepted_;     // the frame in which `box` was last accepted (areas)
    bool acceptedIsPlain_ = false; // the box held nothing to follow there
};

} // namespace nembor
