#pragma once

// The one mapping between time and x that a timeline's ruler, lanes and keyframe rows share: a
// duration laid across a width, magnified by a zoom and moved by a scroll. At zoom 1 and scroll 0
// the whole duration fills the width: x(t) = t / D × W.
//
// The duration counts as 0.01 s when it is 0.01 or less, so that a project of no length still
// lays out; time at an x is worked out as if the width were at least 1 point, and is held to
// 0 … D.
//
// Threads: main thread only.

#include <QObject>

namespace nembor {

class TimeScale : public QObject {
    Q_OBJECT
public:
    static constexpr double shortestDuration = 0.01;

    explicit TimeScale(QObject* parent = nullptr);

    // The duration as laid out: at least shortestDuration.
    double duration() const { return duration_; }
    void setDuration(double seconds);
    double width() const { return width_; }
    void setWidth(double points);
    // 1 shows the whole duration; 2 shows half of it across the width.
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    // The time at the left edge.
    double scroll() const { return scroll_; }
    void setScroll(double seconds);

    // x of a time, not clamped.
    double x(double seconds) const;
    // The time at an x, held to 0 … duration.
    double timeAtX(double x) const;
    // Seconds per point.
    double secondsPerPoint() const;

Q_SIGNALS:
    // The mapping changed: everything placed by it moves.
    void changed();

private:
    double duration_ = shortestDuration;
    double width_ = 0;
    double zoom_ = 1;
    double scroll_ = 0;
};

} // namespace nembor
