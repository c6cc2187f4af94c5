#include "platform/core/ModelClock.h"

#include "platform/core/MonotonicClock.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>

namespace nembor {

namespace {

class SystemClock final : public ModelClock {
public:
    double now() const override { return monotonicSeconds(); }

    TimerID startTimer(double delay, std::function<void()> fire) override {
        const TimerID id = ++lastID;
        auto* timer = new QTimer(&owner);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, &owner, [this, id, fire = std::move(fire)] {
            cancelTimer(id);
            fire();
        });
        timers[id] = timer;
        timer->start(std::max(0, int(delay * 1000 + 0.5)));
        return id;
    }

    void cancelTimer(TimerID id) override {
        const auto found = timers.find(id);
        if (found == timers.end()) return;
        if (found->second) {
            found->second->stop();
            found->second->deleteLater();
        }
        timers.erase(found);
    }

private:
    QObject owner;
    TimerID lastID = 0;
    std::map<TimerID, QPointer<QTimer>> timers;
};

} // namespace

std::shared_ptr<ModelClock> ModelClock::systemClock() {
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace nembor
