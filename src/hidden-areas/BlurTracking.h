#pragma once

// Tracking: the path of a hidden area that follows a window, a face or the picture content of
// its box, and the stretches where the target was lost.
//
// Window following reads only the recording's window log. Face and area following look at
// frames of the recording every 0.1 s, one run per fixed point (the anchor and the keyframes):
// a backward run from the first fixed point to the range start, and a forward run from each
// fixed point to the next one (the last one to the range end). Faces are found on this computer;
// nothing is uploaded.
//
// Every function is free of shared state. track() and trackWithoutProgress() take long; run
// them on a worker thread (BlurTrackingTask) and stop them through the stop token.

#include "model/BlurRegion.h"
#include "model/NormalizedBox.h"
#include "model/WindowLog.h"

#include "hidden-areas/TrackingFrames.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace nembor::BlurTracking {

enum class Failure {
    noWindowData,
    noWindow,
    noFace,
    faceDetectionUnavailable,
    unreadableRecording,   // not one frame of the range could be read
    unreadableAnchorFrame, // the frame where the user placed the area could not be read
    damagedBox,            // a fixed point's box is not a box (not finite, or not wider or taller than 0),
                           // or the area's range is not finite
    unexpectedError,       // the work stopped on an exception (no memory, a library's error)
};

// The sentence shown under the follow picker.
QString message(Failure failure);

// Why a tracking call ended without a path: a failure, or cancellation.
struct TrackingError {
    std::optional<Failure> failure; // absent: cancelled

    static TrackingError cancelled() { return {}; }
    bool isCancelled() const { return !failure; }
    QString message() const;
    bool operator==(const TrackingError&) const = default;
};

// Samples in ascending time and the lost stretches [start, end], ascending.
struct TrackingResult {
    std::vector<PathSample> samples;
    std::vector<std::vector<double>> lost;
};

// The faces of one frame, as boxes of the frame (y downward), or faceDetectionUnavailable.
using FaceFinder = std::function<std::expected<std::vector<NormalizedBox>, Failure>(const QImage&)>;
// Called after every processed frame with the fraction done, 0 to 1.
using Progress = std::function<void(double)>;
// Opens the recording's frames; null when the recording cannot be read.
using FramesOpener = std::function<std::unique_ptr<TrackingFrames>()>;

// --- Window following -------------------------------------------------------------------------

// The fixed point in effect at a time (the last one at or before it, else the first) and the
// followed window's box at that fixed point's time.
struct WindowReference {
    BlurKeyframe fixedPoint;
    std::optional<NormalizedBox> windowBox;
};
WindowReference windowReference(std::int64_t window, std::span<const BlurKeyframe> fixedPoints,
                                const WindowLog& log, double time);
// The area's box at a time: its place relative to the window's top-left corner at the reference,
// scaled as the window is resized; absent while the window is not in the log.
std::optional<NormalizedBox> windowBox(std::int64_t window, std::span<const BlurKeyframe> fixedPoints,
                                       const WindowLog& log, double time);
// The path that follows a window from start to end. `fixedPoints` is never empty.
TrackingResult trackWindow(std::int64_t window, std::span<const BlurKeyframe> fixedPoints,
                           const WindowLog& log, double start, double end);

// --- Frame tracking ---------------------------------------------------------------------------

// One run: the fixed point that seeds it and its times in the order they are tracked.
struct Run {
    BlurKeyframe seed;
    std::vector<double> times;
};
// The backward run from the first fixed point, then a forward run from each; fixed points are in
// ascending time and inside [start, end]. Every step of the range is listed: track() hands it a
// range held to the recording.
std::vector<Run> runs(std::span<const BlurKeyframe> fixedPoints, double start, double end);

// The range is put in order and held to the recording, from 0 to frames.duration() when known; a
// range that is not finite fails with damagedBox.
std::expected<TrackingResult, TrackingError> track(TrackingFrames& frames, const BlurFollow& follow,
                                                   double start, double end, const FaceFinder& faces,
                                                   const Progress& progress, std::stop_token stop = {});
std::expected<TrackingResult, TrackingError> trackWithoutProgress(TrackingFrames& frames,
                                                                  const BlurFollow& follow, double start,
                                                                  double end, const FaceFinder& faces,
                                                                  std::stop_token stop = {});

// The faces that OpenCV's frontal-face detector finds in the frame; faceDetectionUnavailable
// when its data is not installed or it cannot run. Uses one detector per thread.
std::expected<std::vector<NormalizedBox>, Failure> detectFaces(const QImage& frame);

// Each inner sample becomes the mean of itself and its two neighbours (faces only).
std::vector<PathSample> smooth(std::span<const PathSample> samples);
// Drops samples whose box equals both the last kept one and the next one.
std::vector<PathSample> compact(std::span<const PathSample> samples);

struct FrameResult {
    double time = 0;
    bool missed = false;
};
// The stretches of misses, each from its first miss to the next found frame (or the last result).
std::vector<std::vector<double>> lostPairs(std::span<const FrameResult> results);

// --- The editor's tracking of one area --------------------------------------------------------

// The area with its tracked path, lost stretches and, for a window, the followed window; an area
// without follow comes back unchanged. The range is the area's range put in order and held to the
// recording (from 0 to the length of its frames, when they tell it); the area keeps its own range,
// and a range that is not finite fails with damagedBox. A window is
// followed from the log (noWindowData without one, noWindow when no window lies under the
// anchor's centre); faces and areas from the frames that `openFrames` gives. The progress, when
// given, is reported as in track() (a window reports 1 once).
std::expected<BlurRegion, TrackingError> trackRegion(const BlurRegion& region,
                                                     const std::optional<WindowLog>& log,
                                                     const FramesOpener& openFrames, const FaceFinder& faces,
                                                     const Progress* progress, std::stop_token stop = {});

} // namespace nembor::BlurTracking
