#include "recording/WindowLogger.h"

#include "platform/input/InputEvents.h"
#include "platform/input/OwnWindows.h"

#include <QCoreApplication>

#include <cmath>
#include <map>

namespace nembor {

namespace {

double pausedBefore(double t, const std::vector<PauseTimeline::Pause>& pauses) {
    double paused = 0;
    for (const auto& p : pauses)
        if (p.start < t) paused += std::min(t, p.end.value_or(t)) - p.start;
    return paused;
}

// Rounds to the millisecond, halves away from zero.
double toMillisecond(double v) {
    return std::round(v * 1000.0) / 1000.0;
}

} // namespace

WindowLogger::WindowLogger(Area area) : area_(std::move(area)) {
    windows_ = [this]() -> std::vector<WindowInfo> {
        if (!list_) {
            auto opened = WindowList::open();
            if (!opened) return {};
            list_ = std::move(*opened);
        }
        return list_->onScreen();
    };
}

WindowLogger::WindowLogger(Area area, Windows windows)
    : area_(std::move(area)), windows_(std::move(windows)) {}
WindowLogger::~WindowLogger() = default;

void WindowLogger::start() {
    if (timer_) return;
    sample();
    timer_ = std::make_unique<QTimer>();
    timer_->setInterval(sampleMilliseconds);
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { sample(); });
    timer_->start();
}

void WindowLogger::stop() {
    timer_.reset();
}

void WindowLogger::sample() {
    const auto area = area_ ? area_() : std::nullopt;
    if (!area || !(area->width() > 0) || !(area->height() > 0)) return;
    lastArea_ = *area;
    Look look{uptimeSeconds(), visibleWindows(*area)};
    if (!looks_.empty() && looks_.back().sameWindows(look)) return;
    looks_.push_back(std::move(look));
}

std::vector<WindowLogger::Entry> WindowLogger::visibleWindows(QRectF area) const {
    return keepVisible(windows_ ? windows_() : std::vector<WindowInfo>{}, area,
                       QCoreApplication::applicationPid());
}

std::vector<WindowLogger::Entry> WindowLogger::keepVisible(const std::vector<WindowInfo>& windows,
                                                           QRectF area, std::int64_t ownPid) {
    std::vector<Entry> kept;
    for (const WindowInfo& w : windows) {
        if (!w.ordinary) continue;
        if ((w.pid != 0 && w.pid == ownPid) || OwnWindows::contains(w.id)) continue;
        if (w.opacity && !(*w.opacity > 0)) continue;
        if (!(w.frame.width() > 1) || !(w.frame.height() > 1)) continue;
        if (!w.frame.intersects(area)) continue;
        kept.emplace_back(w.id, w.frame);
    }
    return kept;
}

std::optional<WindowLog> WindowLogger::windowLog(const std::vector<PauseTimeline::Pause>& pauses,
                                                 double start, double duration) const {
    if (!lastArea_) return std::nullopt;
    return buildLog(looks_, *lastArea_, pauses, start, duration);
}

WindowLog WindowLogger::buildLog(const std::vector<Look>& looks, QRectF area,
                                 const std::vector<PauseTimeline::Pause>& pauses, double start,
                                 double duration) {
    std::vector<WindowLog::Snapshot> snapshots;
    std::map<std::uint32_t, std::int64_t> ids;
    for (const Look& look : looks) {
        double v = look.time - pausedBefore(look.time, pauses) - start;
        if (!(v > 0)) v = 0;
        if (v > duration) break;
        std::vector<WindowLog::Window> windows;
        windows.reserve(look.windows.size());
        for (const auto& [number, frame] : look.windows) {
            auto it = ids.find(number);
            if (it == ids.end()) it = ids.emplace(number, std::int64_t(ids.size()) + 1).first;
            windows.push_back(WindowLog::Window{
                it->second,
                NormalizedBox{(frame.x() - area.x()) / area.width(), (frame.y() - area.y()) / area.height(),
                              frame.width() / area.width(), frame.height() / area.height()}});
        }
        v = toMillisecond(v);
        if (snapshots.empty()) {
            snapshots.push_back({v, std::move(windows)});
        } else if (!(v > snapshots.back().time)) {
            snapshots.back().windows = std::move(windows);
        } else if (windows != snapshots.back().windows) {
            snapshots.push_back({v, std::move(windows)});
        }
    }
    WindowLog log;
    log.interval = sampleMilliseconds / 1000.0;
    for (auto& s : snapshots)
        if (log.snapshots.empty() || s.windows != log.snapshots.back().windows)
            log.snapshots.push_back(std::move(s));
    return log;
}

} // namespace nembor
