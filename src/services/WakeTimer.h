#pragma once

// A one-shot wait measured on the clock that keeps counting while the computer sleeps
// (CLOCK_BOOTTIME). Qt's timers stop during suspend, so the wait is cut into short steps and the
// boot clock is read again after each: a wait that should have ended during sleep ends within
// one step of waking.
//
// Threads: the thread that made it; the callback runs there.

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace nembor {

class WakeTimer : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<double()>; // seconds

    WakeTimer(QObject* parent, Clock clock);

    // Calls done once, `seconds` after now on the clock. A new start replaces a pending wait.
    void start(double seconds, std::function<void()> done);
    void stop();
    bool isActive() const { return static_cast<bool>(done_); }
    // Seconds left on the clock; 0 when nothing waits.
    double remaining() const { return done_ ? std::max(0.0, deadline_ - clock_()) : 0.0; }

    // Reads the clock and fires when the deadline has passed; the step timer calls it.
    void poll();

    // Longest step between two readings of the clock.
    static constexpr double kStepSeconds = 30;

private:
    void scheduleStep();

    Clock clock_;
    QTimer step_;
    double deadline_ = 0;
    std::function<void()> done_;
};

} // namespace nembor
