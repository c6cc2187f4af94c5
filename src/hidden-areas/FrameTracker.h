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

    // Below this confidence an area's tracked content counts as lost.
    static constexpr double minimumConfidence = 0.3;
    // After a miss, a box counts as found again only when its content looks at least this much
    // like the content of the box last accepted (contentLikeness), so that the area does not
    // settle on other content that the tracker happens to score above minimumConfidence. (A
    // calculator's display, found again up to 2 px off, scores 0.86 and more against itself; a
    // terminal's title bar that the tracker took for it scores 0.50 to 0.56.)
    static constexpr double minimumLikenessAfterMiss = 0.7;

    BlurFollow::Target target;
    NormalizedBox box;
    std::optional<NormalizedBox> face;     // the followed face, once locked
    std::optional<NormalizedBox> relation; // the box in units of the locked face's box
    bool isSeedFrameFailure = false;       // the run's first frame had no face over the box

private:
    std::expected<bool, BlurTracking::Failure> faceStep(const QImage& frame, bool isFirst);
    bool areaStep(const QImage& frame, bool isFirst);

    const BlurTracking::FaceFinder& faces_;
    ObjectTracker object_;
    bool objectTried_ = false;
    QImage accepted_;     // the frame in which `box` was last accepted (areas)
    bool missed_ = false; // the last step lost the area's content
};

} // namespace nembor
