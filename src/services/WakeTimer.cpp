#include "services/WakeTimer.h"

#include <algorithm>
#include <cmath>

namespace nembor {

WakeTimer::WakeTimer(QObject* parent, Clock clock) : QObject(parent), clock_(std::move(clock)) {
    step_.setSingleShot(true);
    step_.setTimerType(Qt::PreciseTimer);
    connect(&step_, &QTimer::timeout, this, &WakeTimer::poll);
}

void WakeTimer::start(double seconds, std::function<void()> done) {
    deadline_ = clock_() + std::max(0.0, seconds);
    done_ = std::move(done);
    scheduleStep();
}

void WakeTimer::stop() {
    step_.stop();
    done_ = {};
}

void WakeTimer::poll() {
    if (!done_) return;
    if (clock_() < deadline_) {
        scheduleStep();
        return;
    }
    step_.stop();
    auto done = std::move(done_);
    done_ = {};
    done();
}

void WakeTimer::scheduleStep() {
    const double remaining = std::clamp(deadline_ - clock_(), 0.0, kStepSeconds);
    step_.start(static_cast<int>(std::ceil(remaining * 1000)));
}

} // namespace nembor
