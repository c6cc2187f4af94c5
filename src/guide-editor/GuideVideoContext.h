#pragma once

// What a guide editor model needs of the video its guide belongs to: the project's editor model
// is the only kind. The guide model holds it weakly (through videoObject()) and asks it for the
// cut list, the intro length, the playhead, the recording's length and size, the player, the tab
// of the project window, a frame of the recording, its clicks, and putting a cut part back.
//
// Main thread only.

#include "model/EditList.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>
#include <optional>

namespace nembor {

class GuideVideoContext {
public:
    virtual ~GuideVideoContext() = default;

    // The object whose lifetime is the video's: the guide model forgets the video when it goes.
    virtual QObject* videoObject() = 0;

    // The project style's cut list.
    virtual const EditList& guideEditList() const = 0;
    // The intro card's length at the front of the output, seconds (0 without a card).
    virtual double guideIntroLength() const = 0;
    // The playhead, seconds of the recording.
    virtual double guidePlayheadTime() const = 0;
    virtual double recordingDuration() const = 0;
    virtual QSize recordingPixelSize() const = 0;
    virtual void pausePlayer() = 0;
    // Moves the playhead to a time of the recording.
    virtual void seekToRecordingTime(double sourceTime) = 0;
    virtual bool showsGuideTab() const = 0;
    virtual void showVideoTab() = 0;
    // The recording's exact frame at a time, at most maximumSize pixels on each side; `done` runs
    // on the main thread with none when it cannot be read, and not at all once the video is gone.
    virtual void readRecordingFrame(double sourceTime, int maximumSize,
                                    std::function<void(std::optional<QImage>)> done) = 0;
    virtual bool hasRecordedClicks() const = 0;
    virtual void makeStepsFromClicks() = 0;
    // Puts back the left-out part that starts at that time of the recording.
    virtual void toggleRemovedAt(double sourceTime) = 0;
};

} // namespace nembor
