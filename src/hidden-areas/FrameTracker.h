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
    //  - While the content at the box's place looks (contentLikeness) at least unmovedLikeness
    //    like the content last accepted, or that content was plain (isPlain: nothing to follow),
    //    the box holds without asking the tracker.
    //  - Otherwise the box moves to the tracker's answer when the tracker is at least
    //    minimumConfidence sure of it and the content there looks at least minimumLikeness like
    //    the content last accepted, more like it than the content at the box's old place does,
    //    and more like it, by comingMargin, than like what the same place showed in the frame
    //    last accepted: the content came there. Content that was there all along (a still picture
    //    that the tracker drifts over, the empty rest of a field being typed into, a field just
    //    like it) does not pull the box. The moved box is accepted with its frame.
    //  - A box that holds counts as found while the content at its place still looks at least
    //    minimumLikeness like the content last accepted: content that changes in place (typing,
    //    a counter) is lost there, not followed away.
    //
    // Measured in contentLikeness on frames tracked at 320 × 180 to 640 × 360 (drawn frames, H.264
    // movies of a moving square and of a form typed into, a display recording of a terminal and
    // a calculator):
    //  - content still at the box's place scores 0.93 and more (a field with its focus ring and
    //    caret 0.93, the calculator's display 0.97, a plain patch with noise 0.997); the old place
    //    of content that moved one step scores 0.89 and less (a block moving a pixel a step 0.72
    //    to 0.89, 3 to 7 px a step 0.47 and less);
    //  - content gone from the box scores 0.62 and less (terminal lines scrolled away 0.62, a
    //    field with four letters typed 0.61 and less as more are typed);
    //  - the box moved onto its content scores 0.84 and more (found again 2 px off 0.86); other
    //    content the tracker offers scores up to 0.73 (another line of text), a terminal's title
    //    bar 0.41 to 0.56;
    //  - where the tracker offers content that was there all along (the field below one being
    //    typed into, the same spot of a still picture), its likeness to the content last accepted
    //    exceeds its likeness to what the place showed by 0.002 at most; where the content came
    //    there, by 0.12 and more (a block moving a pixel a step), 0.15 in the movie (two pixels)
    //    and 0.35 in the recording (the terminal dragged). A block moving 2 to 20 px a second is
    //    followed within half a pixel.
    static constexpr double minimumConfidence = 0.3;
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
    ObjectTracker object_;
    bool objectTried_ = false;
    QImage accepted_;              // the frame in which `box` was last accepted (areas)
    bool acceptedIsPlain_ = false; // the box held nothing to follow there
};

} // namespace nembor
