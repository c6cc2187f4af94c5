#include "window-kit/TimeScale.h"

#include <algorithm>
#include <cmath>

namespace nembor {

TimeScale::TimeScale(QObject* parent) : QObject(parent) {}

void TimeScale::setDuration(double seconds) {
    const double value = std::isfinite(seconds) ? std::max(seconds, shortestDuration) : shortestDuration;
    if (value == duration_) return;
    duration_ = value;
    Q_EMIT changed();
}

void TimeScale::setWidth(double points) {
    const double value = std::isfinite(points) ? std::max(points, 0.0) : 0.0;
    if (value == width_) return;
    width_ = value;
    Q_EMIT changed();
}

void TimeScale::setZoom(double zoom) {
    const double value = std::isfinite(zoom) ? std::max(zoom, 1.0) : 1.0;
    if (value == zoom_) return;
    zoom_ = value;
    Q_EMIT changed();
}

void TimeScale::setScroll(double seconds) {
    const double value = std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0;
    if (value == scroll_) return;
    scroll_ = value;
    Q_EMIT changed();
}

double TimeScale::x(double seconds) const {
    return (seconds - scroll_) / duration_ * width_ * zoom_;
}

double TimeScale::timeAtX(double x) const {
    const double t = scroll_ + duration_ * (x / (std::max(width_, 1.0) * zoom_));
    return std::clamp(t, 0.0, duration_);
}

double TimeScale::secondsPerPoint() const {
    return duration_ / (std::max(width_, 1.0) * zoom_);
}

} // namespace nembor
