#pragma once

// What the session's on-screen controls (the control bar, the tray item) read of a running capture
// session and what they may ask of it. The recording controller is the one implementation; the
// controls hold no session state of their own and follow stateChanged().
//
// Threads: main thread only.

#include "model/CaptureMode.h"
#include "recording/PauseReason.h"

#include <QObject>

#include <optional>

namespace nembor {

// The controller's phase. Two phases are equal when their kinds are equal and, for paused, their
// reasons are equal.
struct RecordingPhase {
    enum class Kind { paused, idle, countdown, recording, saving };
    Kind kind = Kind::idle;
    PauseReason reason = PauseReason::user; // meaningful only when paused

    static RecordingPhase paused(PauseReason why) { return {Kind::paused, why}; }
    static RecordingPhase of(Kind k) { return {k, PauseReason::user}; }
    bool isPaused() const { return kind == Kind::paused; }
    // Recording, or paused for any reason.
    bool isActive() const { return kind == Kind::recording || kind == Kind::paused; }
    friend bool operator==(const RecordingPhase& a, const RecordingPhase& b) {
        return a.kind == b.kind && (a.kind != Kind::paused || a.reason == b.reason);
    }
};

class SessionControls : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~SessionControls() override = default;

    virtual RecordingPhase phase() const = 0;
    // The running session's mode; none outside a session.
    virtual std::optional<CaptureMode> sessionMode() const = 0;
    // The mode chosen for the next session.
    virtual CaptureMode mode() const = 0;
    virtual int stepCount() const = 0;
    // Whether the global add-step hot key is registered.
    virtual bool hotKeyAvailable() const = 0;
    // Recorded seconds of the session, paused time excluded, never negative.
    virtual double elapsed() const = 0;
    // A note on the running session the controls show while it records (a camera asked for
    // that could not be found, the last guide step added without its picture, or how many steps
    // are without theirs once later pictures are saved); none without one.
    virtual std::optional<QString> sessionNotice() const { return std::nullopt; }

    // Takes a guide step of the screen as it is now, or beeps when none can be taken.
    virtual void addStep() = 0;
    // The person's own pause.
    virtual void pauseByUser() = 0;
    // Both start the operation and return at once.
    virtual void resume() = 0;
    virtual void stopByUser() = 0;

Q_SIGNALS:
    // Any of phase, sessionMode, mode, stepCount, hotKeyAvailable or sessionNotice changed.
    void stateChanged();
};

} // namespace nembor
