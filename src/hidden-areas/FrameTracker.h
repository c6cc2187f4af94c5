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
    // Measured on frames tracked at 320 × 180 to 640 × 360 (drawn frames, H.264 movies of a moving
    // square and of a form typed into, display recordings of real programs: terminals scrolled by
    // lines and by the wheel, a pager, windows dragged at 200 to 2000 px a second and resized):
    // see the values below.
    static constexpr double foundLikeness = 0.75;
    static constexpr double clearMargin = 0.1;
    static constexpr double minimumLikeness = 0.7;
    static constexpr double comingMargin = 0.1;
    static constexpr double unmovedLikeness = 0.9;

    BlurFollow::Target target;
    NormalizedBox box;
    std::optional<NormalizedBox> face;     // the followed face, once locked
    std::optional<NormalizedBox> relation; // the box in units of the locked face's box
    bool isSeedFrameFailure = false;       // the run's first frame had no face over the box

private:
    std::expected<bool, BlurTracking::Failure> faceStep(const QImage& frame, bool isFirst);
    bool areaStep(const QImage& frame, bool isFirst);

    void accept(const QImage& frame);

    const BlurTracking::FaceFinder& faces_;
    ObjectTracker object_; // started on the content last accepted
    ObjectTracker first_;  // started on the run's first content
    bool objectTried_ = false;
    QImage accepted_;              // the frame in which `box` was last accepted (areas)
    bool acceptedIsPlain_ = false; // the box held nothing to follow there
};

} // namespace nembor
