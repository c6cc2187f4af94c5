#pragma once

// The movie frames the frame renderer gets at one output time, read from a package's movies the
// way the compositor's tracks lay them out: the recording's frame at the source time (frozen at
// the first kept frame over the intro card and at the last one over the outro card), the camera
// movie's frame at the source time plus the camera lead (none over the cards, over stretches
// played more than 2.001 times as fast and outside the camera movie), and, inside a cut
// transition window, the recording's frame at the window's frozen time.
//
// A source belongs to one thread at a time (its movie readers do); frames are read exactly, with
// no tolerance. The time functions are pure.

#include "platform/media/VideoFrameReader.h"
#include "render/RenderPlan.h"

#include <QImage>
#include <QString>

#include <expected>
#include <memory>
#include <optional>

namespace nembor::bench {

// The pictures handed to FrameRenderer::render for one output time; a null QImage is a frame not
// given.
struct FrameInputs {
    double time = 0;       // output seconds
    double sourceTime = 0; // the recording time shown
    QImage source;
    QImage camera;
    QImage held;
};

class FrameSource {
public:
    // Opens "recording.mov" (required) and the plan's camera movie (when it has one and it opens)
    // of the package folder. Fails with one sentence naming the file that cannot be opened.
    static std::expected<FrameSource, QString> open(const QString& packageFolder, const RenderPlan& plan);

    FrameSource(FrameSource&&) noexcept;
    FrameSource& operator=(FrameSource&&) noexcept;
    ~FrameSource();

    // The frames of `plan` (the plan the source was opened for) at output time `time`; fails with
    // one sentence when a movie cannot be decoded.
    std::expected<FrameInputs, QString> frames(const RenderPlan& plan, double time);

    double recordingDuration() const { return recordingEnd; }
    std::optional<double> cameraDuration() const;

    // The recording time whose frame the output shows at `time`.
    static double sourceFrameTime(const EditMap& edits, double time, double recordingEnd);
    // The camera movie time shown at `time`, nothing where no camera frame is given.
    static std::optional<double> cameraFrameTime(const RenderPlan& plan, double time, double cameraEnd);
    // The recording time of the held frame at `time`, nothing outside cut transition windows.
    static std::optional<double> heldFrameTime(const RenderPlan& plan, double time, double recordingEnd);

    // The length of the frozen frame the compositor holds over cards and cuts: 1/60 s.
    static constexpr double holdLength = 10.0 / 600.0;

private:
    FrameSource() = default;

    double recordingEnd = 0;
    double cameraEnd = 0;
    std::unique_ptr<VideoFrameReader> recording;
    std::unique_ptr<VideoFrameReader> heldRecording; // a second reader, so cuts do not seek the first
    std::unique_ptr<VideoFrameReader> camera;
};

} // namespace nembor::bench
