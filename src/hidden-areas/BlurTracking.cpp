#include "hidden-areas/BlurTracking.h"

#include "hidden-areas/FrameTracker.h"

#include "platform/core/Logging.h"
#include "platform/vision/FaceDetector.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace nembor::BlurTracking {

namespace {

constexpr double kStep = 0.1;
constexpr double kSameTime = 1e-6;
constexpr double kBeforeEvent = 0.001;

std::optional<NormalizedBox> boxOfWindow(std::int64_t window, const WindowLog& log, double time) {
    for (const WindowLog::Window& w : log.windows(time))
        if (w.id == window) return w.box;
    return std::nullopt;
}

std::array<double, 4> numbers(const NormalizedBox& b) {
    return {b.x, b.y, b.width, b.height};
}

struct Range {
    double start;
    double end;
};

// The seconds that tracking covers: the range put in order and held to the recording, from 0 to
// its length (when known), so that no range, however large, lists more steps than the recording
// has. A range whose ends are not both finite is damaged: absent.
std::optional<Range> heldToRecording(double start, double end, std::optional<double> length) {
    if (!std::isfinite(start) || !std::isfinite(end)) return std::nullopt;
    const double last =
        length && std::isfinite(*length) && *length > 0 ? *length : std::numeric_limits<double>::max();
    return Range{std::clamp(std::min(start, end), 0.0, last), std::clamp(std::max(start, end), 0.0, last)};
}

} // namespace

QString message(Failure failure) {
    switch (failure) {
    case Failure::noWindowData:
        //: Hide an Area, when A Window is chosen in a project recorded before window positions were saved
        //: with the recording.
        return QCoreApplication::translate("BlurTracking",
                                           "This recording has no window data. Recordings of a whole "
                                           "screen made from this version on have it.");
    case Failure::noWindow:
        //: Alert when A Window finds nothing
        return QCoreApplication::translate("BlurTracking", "No window found under this area.");
    case Failure::noFace:
        //: Alert when A Face finds nothing
        return QCoreApplication::translate("BlurTracking", "No face found in this area.");
    case Failure::faceDetectionUnavailable:
        //: Shown under the Follow picker when A Face is chosen and face detection cannot run on this
        //: computer.
        return QCoreApplication::translate("BlurTracking",
                                           "Face detection is not available on this computer.");
    case Failure::unreadableRecording:
        //: Shown under the Follow picker when no picture of the recording could be read for tracking.
        return QCoreApplication::translate(
            "BlurTracking", "The recording’s pictures could not be read, so the area cannot follow "
                            "anything.");
    case Failure::damagedBox:
        //: Shown under the Follow picker when the area's stored place is damaged (not a box).
        return QCoreApplication::translate(
            "BlurTracking", "This area’s place in the recording is damaged, so it cannot follow anything. "
                            "Draw the area again.");
    case Failure::unexpectedError:
        //: Shown under the Follow picker when tracking stopped on an unexpected error, such as running
        //: out of memory.
        return QCoreApplication::translate(
            "BlurTracking", "Tracking stopped on an unexpected error, so the area cannot follow anything.");
    case Failure::unreadableAnchorFrame:
        //: Shown under the Follow picker when the picture where the area was placed could not be read.
        return QCoreApplication::translate(
            "BlurTracking", "The recording’s picture where this area was placed could not be read.");
    }
    return {};
}

QString TrackingError::message() const {
    if (failure) return BlurTracking::message(*failure);
    //: Tracking of a hidden area was stopped by the user.
    return QCoreApplication::translate("BlurTracking", "Tracking was cancelled.");
}

// --- Window following -------------------------------------------------------------------------

WindowReference windowReference(std::int64_t window, std::span<const BlurKeyframe> fixedPoints,
                                const WindowLog& log, double time) {
    const BlurKeyframe* inEffect = &fixedPoints.front();
    for (const BlurKeyframe& k : fixedPoints)
        if (k.time <= time) inEffect = &k;
    return WindowReference{*inEffect, boxOfWindow(window, log, inEffect->time)};
}

std::optional<NormalizedBox> windowBox(std::int64_t window, std::span<const BlurKeyframe> fixedPoints,
                                       const WindowLog& log, double time) {
    const auto now = boxOfWindow(window, log, time);
    if (!now) return std::nullopt;
    const WindowReference ref = windowReference(window, fixedPoints, log, time);
    const BlurKeyframe& k = ref.fixedPoint;
    if (!ref.windowBox || !(ref.windowBox->width > 0) || !(ref.windowBox->height > 0)) return k.box();
    const NormalizedBox& r = *ref.windowBox;
    const double sx = now->width / r.width;
    const double sy = now->height / r.height;
    return NormalizedBox{now->x + (k.x - r.x) * sx, now->y + (k.y - r.y) * sy, k.width * sx, k.height * sy};
}

TrackingResult trackWindow(std::int64_t window, std::span<const BlurKeyframe> fixedPoints,
                           const WindowLog& log, double start, double end) {
    TrackingResult out;
    if (fixedPoints.empty()) return out;

    std::vector<double> events;
    for (const WindowLog::Snapshot& s : log.snapshots)
        if (s.time > start && s.time < end) events.push_back(s.time);
    for (const BlurKeyframe& k : fixedPoints)
        if (k.time > start && k.time < end) events.push_back(k.time);
    std::ranges::sort(events);
    events.erase(std::unique(events.begin(), events.end()), events.end());

    NormalizedBox current = fixedPoints.front().box();
    bool present = false;
    double absentSince = start;
    const auto evaluate = [&](double u) {
        if (const auto b = windowBox(window, fixedPoints, log, u)) {
            current = *b;
            if (!present) {
                out.lost.push_back({absentSince, u});
                present = true;
            }
        } else if (present) {
            present = false;
            absentSince = u;
        }
        out.samples.push_back(PathSample{u, current});
    };

    if (const auto b = windowBox(window, fixedPoints, log, start)) {
        current = *b;
        present = true;
    } else {
        present = false;
        absentSince = start;
    }
    out.samples.push_back(PathSample{start, current});
    for (double t : events) {
        evaluate(t - kBeforeEvent);
        evaluate(t);
    }
    evaluate(end);
    if (!present) out.lost.push_back({absentSince, end});

    out.samples = compact(out.samples);
    return out;
}

// --- Frame tracking ---------------------------------------------------------------------------

std::vector<Run> runs(std::span<const BlurKeyframe> fixedPoints, double start, double end) {
    std::vector<Run> out;
    if (fixedPoints.empty()) return out;

    Run backward{fixedPoints.front(), {}};
    for (long k = 0;; ++k) {
        const double t = backward.seed.time - double(k) * kStep;
        if (t < start) break;
        backward.times.push_back(t);
    }
    backward.times.push_back(start);
    out.push_back(std::move(backward));

    for (std::size_t i = 0; i < fixedPoints.size(); ++i) {
        const bool last = i + 1 == fixedPoints.size();
        const double until = last ? end : fixedPoints[i + 1].time;
        Run forward{fixedPoints[i], {}};
        for (long k = 0;; ++k) {
            const double t = forward.seed.time + double(k) * kStep;
            if (!(t < until)) break;
            forward.times.push_back(t);
        }
        if (last) forward.times.push_back(end);
        if (forward.times.empty()) forward.times.push_back(forward.seed.time);
        out.push_back(std::move(forward));
    }
    return out;
}

namespace {

struct Record {
    double time;
    NormalizedBox box;
    bool missed;
};

std::expected<TrackingResult, TrackingError> trackFrames(TrackingFrames& frames, const BlurFollow& follow,
                                                         double start, double end, const FaceFinder& faces,
                                                         const Progress* progress, std::stop_token stop) {
    const std::optional<Range> range = heldToRecording(start, end, frames.duration());
    if (!range) return std::unexpected(TrackingError{Failure::damagedBox});
    start = range->start;
    end = range->end;
    std::vector<BlurKeyframe> fixedPoints = follow.trackingKeyframes();
    for (BlurKeyframe& k : fixedPoints) {
        // A box from a damaged project is refused before any pixel arithmetic; a finite box far
        // off the frame is tracked as the part of it the frame shows (none: lost).
        const std::array<double, 7> values{start, end, k.time, k.x, k.y, k.width, k.height};
        if (!std::ranges::all_of(values, [](double v) { return std::isfinite(v); }) || !(k.width > 0) ||
            !(k.height > 0))
            return std::unexpected(TrackingError{Failure::damagedBox});
        k.time = std::clamp(k.time, start, end);
    }
    if (fixedPoints.empty()) return TrackingResult{};

    const std::vector<Run> all = runs(fixedPoints, start, end);
    std::size_t total = 0;
    for (const Run& r : all)
        total += r.times.size();
    total = std::max<std::size_t>(total, 1);
    const double anchorTime = std::clamp(follow.anchor.time, start, end);

    // A frame being decoded (a group of pictures read backward can take a while at a large size)
    // gives up as soon as the tracking is stopped.
    frames.stopWhen([stop] { return stop.stop_requested(); });
    std::vector<Record> records;
    records.reserve(total);
    std::size_t processed = 0;
    for (const Run& run : all) {
        const bool anchorRun = std::abs(run.seed.time - anchorTime) < kSameTime;
        FrameTracker tracker(follow.target, faces, run.seed.box());
        frames.willRequest(run.times);
        for (std::size_t i = 0; i < run.times.size(); ++i) {
            const double t = run.times[i];
            if (stop.stop_requested()) return std::unexpected(TrackingError::cancelled());
            const auto frame = frames.frameAt(t);
            const bool first = i == 0;
            if (stop.stop_requested()) return std::unexpected(TrackingError::cancelled());
            if (!frame) {
                // Without the frame where the user placed the box there is nothing to follow. When
                // not even the range's other end can be read, the whole recording is unreadable.
                if (first && anchorRun) {
                    if (processed == 0 && !frames.frameAt(t == start ? end : start))
                        return std::unexpected(TrackingError{Failure::unreadableRecording});
                    return std::unexpected(TrackingError{Failure::unreadableAnchorFrame});
                }
                continue;
            }
            const auto found = tracker.step(*frame, first);
            if (!found) return std::unexpected(TrackingError{found.error()});
            if (first && anchorRun && !*found && follow.target == BlurFollow::Target::face &&
                tracker.isSeedFrameFailure)
                return std::unexpected(TrackingError{Failure::noFace});
            records.push_back(Record{t, tracker.box, !*found});
            ++processed;
            if (progress && *progress) (*progress)(double(processed) / double(total));
        }
    }
    if (processed == 0) return std::unexpected(TrackingError{Failure::unreadableRecording});

    std::ranges::stable_sort(records, {}, &Record::time);
    std::vector<PathSample> samples;
    std::vector<FrameResult> results;
    for (const Record& r : records) {
        if (!samples.empty() && std::abs(r.time - samples.back().time) <= kSameTime) continue;
        samples.push_back(PathSample{r.time, r.box});
        results.push_back(FrameResult{r.time, r.missed});
    }
    if (follow.target == BlurFollow::Target::face) samples = smooth(samples);
    return TrackingResult{compact(samples), lostPairs(results)};
}

} // namespace

std::expected<TrackingResult, TrackingError> track(TrackingFrames& frames, const BlurFollow& follow,
                                                   double start, double end, const FaceFinder& faces,
                                                   const Progress& progress, std::stop_token stop) {
    return trackFrames(frames, follow, start, end, faces, &progress, std::move(stop));
}

std::expected<TrackingResult, TrackingError> trackWithoutProgress(TrackingFrames& frames,
                                                                  const BlurFollow& follow, double start,
                                                                  double end, const FaceFinder& faces,
                                                                  std::stop_token stop) {
    return trackFrames(frames, follow, start, end, faces, nullptr, std::move(stop));
}

std::expected<std::vector<NormalizedBox>, Failure> detectFaces(const QImage& frame) {
    thread_local std::optional<std::expected<FaceDetector, VisionError>> detector;
    if (!detector) {
        detector.emplace(FaceDetector::open());
        if (!*detector) qCWarning(logHiddenAreas) << (*detector).error().message;
    }
    if (!*detector) return std::unexpected(Failure::faceDetectionUnavailable);
    auto found = (*detector)->faces(frame);
    if (!found) {
        qCWarning(logHiddenAreas) << found.error().message;
        return std::unexpected(Failure::faceDetectionUnavailable);
    }
    std::vector<NormalizedBox> out;
    out.reserve(found->size());
    for (const QRectF& r : *found)
        out.push_back(NormalizedBox{r.x(), r.y(), r.width(), r.height()});
    return out;
}

std::vector<PathSample> smooth(std::span<const PathSample> samples) {
    std::vector<PathSample> out(samples.begin(), samples.end());
    if (samples.size() < 3) return out;
    for (std::size_t i = 1; i + 1 < samples.size(); ++i) {
        const auto a = numbers(samples[i - 1].box);
        const auto b = numbers(samples[i].box);
        const auto c = numbers(samples[i + 1].box);
        std::array<double, 4> m{};
        for (int k = 0; k < 4; ++k)
            m[k] = (a[k] + b[k] + c[k]) * (1.0 / 3.0);
        out[i].box = NormalizedBox{m[0], m[1], m[2], m[3]};
    }
    return out;
}

std::vector<PathSample> compact(std::span<const PathSample> samples) {
    if (samples.size() < 3) return {samples.begin(), samples.end()};
    std::vector<PathSample> out{samples.front()};
    for (std::size_t i = 1; i + 1 < samples.size(); ++i)
        if (samples[i].box != out.back().box || samples[i].box != samples[i + 1].box)
            out.push_back(samples[i]);
    out.push_back(samples.back());
    return out;
}

std::vector<std::vector<double>> lostPairs(std::span<const FrameResult> results) {
    std::vector<std::vector<double>> out;
    std::optional<double> since;
    for (const FrameResult& r : results) {
        if (r.missed && !since) since = r.time;
        if (!r.missed && since) {
            out.push_back({*since, r.time});
            since.reset();
        }
    }
    if (since) out.push_back({*since, results.back().time});
    return out;
}

// --- The editor's tracking of one area --------------------------------------------------------

std::expected<BlurRegion, TrackingError> trackRegion(const BlurRegion& region,
                                                     const std::optional<WindowLog>& log,
                                                     const FramesOpener& openFrames, const FaceFinder& faces,
                                                     const Progress* progress, std::stop_token stop) {
    if (!region.follow) return region;
    BlurRegion out = region;
    BlurFollow& follow = *out.follow;
    // A range that is not a number of seconds is refused. Any other is held to the recording while
    // it is tracked; the area keeps it as it is.
    if (!heldToRecording(region.start, region.end, std::nullopt))
        return std::unexpected(TrackingError{Failure::damagedBox});

    TrackingResult result;
    if (follow.target == BlurFollow::Target::window) {
        if (!log || log->snapshots.empty()) return std::unexpected(TrackingError{Failure::noWindowData});
        // The log bounds the work; the recording's length, when its frames tell it, keeps the
        // path's times inside the recording.
        std::optional<double> length;
        if (const std::unique_ptr<TrackingFrames> frames = openFrames ? openFrames() : nullptr)
            length = frames->duration();
        const Range range = *heldToRecording(region.start, region.end, length);
        const double t = std::clamp(follow.anchor.time, range.start, range.end);
        const auto present = [&](std::int64_t id) {
            return std::ranges::any_of(log->windows(t),
                                       [&](const WindowLog::Window& w) { return w.id == id; });
        };
        if (!follow.window || !present(*follow.window)) {
            const auto under = log->window(follow.anchor.x + follow.anchor.width / 2,
                                           follow.anchor.y + follow.anchor.height / 2, t);
            if (!under) return std::unexpected(TrackingError{Failure::noWindow});
            follow.window = under->id;
        }
        if (stop.stop_requested()) return std::unexpected(TrackingError::cancelled());
        const std::vector<BlurKeyframe> fixedPoints = follow.trackingKeyframes();
        result = trackWindow(*follow.window, fixedPoints, *log, range.start, range.end);
        if (progress && *progress) (*progress)(1.0);
    } else {
        std::unique_ptr<TrackingFrames> frames = openFrames ? openFrames() : nullptr;
        if (!frames) return std::unexpected(TrackingError{Failure::unreadableRecording});
        // Frame tracking holds the range to the length of the frames it reads.
        const double start = std::min(region.start, region.end);
        const double end = std::max(region.start, region.end);
        auto tracked = progress ? track(*frames, follow, start, end, faces, *progress, stop)
                                : trackWithoutProgress(*frames, follow, start, end, faces, stop);
        if (!tracked) return std::unexpected(tracked.error());
        result = std::move(*tracked);
    }
    follow.setSamples(result.samples);
    follow.lost = std::move(result.lost);
    return out;
}

} // namespace nembor::BlurTracking
