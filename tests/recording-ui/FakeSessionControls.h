#pragma once

// Session controls whose state a test sets, counting the operations the windows call.

#include "recording/SessionControls.h"

#include <functional>

namespace nembor {

class FakeSessionControls : public SessionControls {
public:
    RecordingPhase phaseValue = RecordingPhase::of(RecordingPhase::Kind::recording);
    std::optional<CaptureMode> sessionModeValue = CaptureMode::video;
    CaptureMode modeValue = CaptureMode::video;
    int steps = 0;
    bool hotKey = true;
    double seconds = 0;
    std::optional<QString> notice;

    int addSteps = 0, pauses = 0, resumes = 0, stops = 0;
    std::function<void()> onStop; // what the controller does on a stop, such as dropping its views

    RecordingPhase phase() const override { return phaseValue; }
    std::optional<CaptureMode> sessionMode() const override { return sessionModeValue; }
    CaptureMode mode() const override { return modeValue; }
    int stepCount() const override { return steps; }
    bool hotKeyAvailable() const override { return hotKey; }
    double elapsed() const override { return seconds; }
    std::optional<QString> sessionNotice() const override { return notice; }

    void addStep() override { ++addSteps; }
    void pauseByUser() override { ++pauses; }
    void resume() override { ++resumes; }
    void stopByUser() override {
        ++stops;
        if (onStop) onStop();
    }

    // Sets the phase and tells the windows.
    void enter(RecordingPhase phase) {
        phaseValue = phase;
        Q_EMIT stateChanged();
    }
};

} // namespace nembor
