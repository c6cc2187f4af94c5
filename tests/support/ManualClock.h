#pragma once

// A clock the test moves by hand: timers fire in order while it advances, so that undo merging
// and delayed saves are checked without sleeping.

#include "platform/core/ModelClock.h"

#include <algorithm>
#include <functional>
#include <map>

namespace nembor::test {

class ManualClock final : public ModelClock {
public:
    double now() const override { return time; }
    TimerID startTimer(double delay, std::function<void()> fire) override {
        timers[++lastID] = {time + delay, std::move(fire)};
        return lastID;
    }
    void cancelTimer(TimerID id) override { timers.erase(id); }

    // Moves the time on, firing every timer that falls due on the way, in order.
    void advance(double seconds) {
        const double until = time + seconds;
        for (;;) {
            auto due = timers.end();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.at <= until + 1e-12 && (due == timers.end() || it->second.at < due->second.at))
                    due = it;
            if (due == timers.end()) break;
            time = std::max(time, due->second.at);
            auto fire = std::move(due->second.fire);
            timers.erase(due);
            fire();
        }
        time = until;
    }
    std::size_t pending() const { return timers.size(); }

private:
    struct Timer {
        double at;
        std::function<void()> fire;
    };
    double time = 1000;
    TimerID lastID = 0;
    std::map<TimerID, Timer> timers;
};

} // namespace nembor::test
