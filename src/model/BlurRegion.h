#pragma once

// Hidden areas: rectangles of the recording blurred or pixelated for a time range, either in
// place or following a window, a face or the picture content along a tracked path.
//
// Boxes are
// fractions of the recorded frame (y downward), times seconds of the recording. Plain values and
// pure functions: any thread may call them.

#include "model/NormalizedBox.h"

#include "platform/core/Json.h"

#include <QString>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace nembor {

// A box at a moment.
struct BlurKeyframe {
    double time = 0;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    bool operator==(const BlurKeyframe&) const = default;

    NormalizedBox box() const { return NormalizedBox{x, y, width, height}; }
    static BlurKeyframe at(double time, const NormalizedBox& b) {
        return {time, b.x, b.y, b.width, b.height};
    }

    // Whether two keyframe times count as one: at most 0.05 s apart, with the small allowance the
    // undo window uses, so that 0.05 s counts wherever on the timeline it falls (1.05 − 1.0 is a
    // hair over 0.05 in doubles, 2.05 − 2.0 a hair under).
    static bool sameTime(double a, double b) { return std::abs(a - b) <= 0.05 + 1e-9; }
};

// One sample of a tracked path (the unpacked form of five numbers of BlurFollow::path).
struct PathSample {
    double time = 0;
    NormalizedBox box;

    bool operator==(const PathSample&) const = default;
};

// How an area follows its target.
struct BlurFollow {
    enum class Target { window, face, area };

    Target target = Target::area;
    BlurKeyframe anchor;                   // where the user placed the box when choosing to follow
    std::optional<std::int64_t> window;    // the followed window of the window log, set by tracking
    std::vector<double> path;              // time, x, y, width, height per sample, ascending time
    std::vector<std::vector<double>> lost; // stretches where tracking lost the target: start, end
    std::vector<BlurKeyframe> keyframes;   // the user's corrections, ascending time

    bool operator==(const BlurFollow&) const = default;

    // The path's complete samples, in stored order.
    std::vector<PathSample> samples() const;
    void setSamples(std::span<const PathSample> samples);
    // The tracked box at a time, interpolated between neighbours and held beyond the ends;
    // absent without samples.
    static std::optional<NormalizedBox> pathBox(double time, std::span<const PathSample> samples);
    // What the keyframes add to the tracked box at a time (x, y, width, height): a keyframe's own
    // correction at its time, linear between keyframes at most 2 s apart, else fading over 1 s.
    std::array<double, 4> keyframeOffset(double time, std::span<const PathSample> samples) const;
    // The box at a time: the anchor's without samples, else the tracked box plus the correction.
    NormalizedBox box(double time, std::span<const PathSample> samples) const;
    // The stored lost stretches that are in order.
    std::vector<std::pair<double, double>> lostRanges() const;
    // The anchor and every keyframe more than 0.05 s from it, by ascending time.
    std::vector<BlurKeyframe> trackingKeyframes() const;
    // Replaces the keyframes within 0.05 s of the time by one with the box.
    void setKeyframe(const NormalizedBox& box, double time);
    // Removes the keyframes within 0.05 s of the time.
    void removeKeyframes(double time);
};

struct BlurRegion {
    enum class Kind { blur, pixelate };

    // A drag of a hidden-area bar on the timeline: the body moved by a delta, or one end moved to
    // a new time.
    struct Drag {
        enum class Part { body, start, end };
        Part part = Part::body;
        double value = 0; // seconds: the delta for the body, the new time for an end

        static Drag body(double delta) { return {Part::body, delta}; }
        static Drag start(double time) { return {Part::start, time}; }
        static Drag end(double time) { return {Part::end, time}; }
    };

    struct Dragged;

    QUuid id;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double start = 0;
    double end = 0;
    Kind kind = Kind::blur;
    std::optional<double> strength;   // 0 to 1; absent behaves as 0.5
    std::optional<BlurFollow> follow; // absent: the area stays in place

    bool operator==(const BlurRegion&) const = default;

    // The area's box at a time (not clamped to the frame).
    NormalizedBox box(double time) const;
    // The region without its keyframes within 0.05 s of the time, and whether one was removed.
    std::pair<BlurRegion, bool> removingKeyframe(double time) const;
    // The region inside the frame, at least minimumSize wide and high, its range in order inside
    // 0...duration, its strength inside 0...1.
    BlurRegion clamped(double duration, double minimumSize) const;
    // The region after a timeline drag (times snapped to 1/30 s, the range kept inside the
    // recording and at least 0.2 s long), and whether it must be tracked again.
    Dragged dragged(const Drag& drag, double duration) const;

    static QString title(Kind kind);
};

struct BlurRegion::Dragged {
    BlurRegion region;
    bool needsTracking = false;
};

// The hidden-area keyframe selected on the timeline.
struct BlurKeyframeSelection {
    QUuid region;
    double time = 0;

    bool operator==(const BlurKeyframeSelection&) const = default;
};

constexpr auto jsonCases(std::type_identity<BlurRegion::Kind>) {
    return std::array{
        //: Hiding style
        JsonCase<BlurRegion::Kind>{BlurRegion::Kind::blur, "blur", QT_TRANSLATE_NOOP("BlurRegion", "Blur")},

        //: Hiding style
        JsonCase<BlurRegion::Kind>{BlurRegion::Kind::pixelate, "pixelate",
                                   QT_TRANSLATE_NOOP("BlurRegion", "Pixelate")}};
}

constexpr auto jsonCases(std::type_identity<BlurFollow::Target>) {
    using T = BlurFollow::Target;
    return std::array{JsonCase<T>{T::window, "window"}, JsonCase<T>{T::face, "face"},
                      JsonCase<T>{T::area, "area"}};
}

inline QJsonValue toJson(const BlurKeyframe& k) {
    return JsonObjectWriter()
        .set("time", k.time)
        .set("x", k.x)
        .set("y", k.y)
        .set("width", k.width)
        .set("height", k.height);
}

inline JsonResult<BlurKeyframe> fromJson(const QJsonValue& v, std::type_identity<BlurKeyframe>) {
    JsonObjectReader r(v);
    BlurKeyframe k;
    k.time = r.required<double>("time");
    k.x = r.required<double>("x");
    k.y = r.required<double>("y");
    k.width = r.required<double>("width");
    k.height = r.required<double>("height");
    return r.result(std::move(k));
}

// The path is written to five decimal places; the window only for a window target.
inline QJsonValue toJson(const BlurFollow& f) {
    QJsonArray path;
    for (double v : f.path)
        path.append(std::round(v * 100000) / 100000);
    JsonObjectWriter w;
    w.set("target", f.target).set("anchor", f.anchor);
    if (f.target == BlurFollow::Target::window) w.set("window", f.window);
    return w.setRaw("path", path).set("lost", f.lost).set("keyframes", f.keyframes);
}

// "target" and "anchor" are required. The tracked data reads as far as it can: numbers after the
// last whole sample of the path, lost stretches that are not two numbers and unreadable keyframes
// are dropped, a path that holds anything but numbers reads as empty (the area then hides at its
// anchor until it is tracked again), and the keyframes are put in time order.
inline JsonResult<BlurFollow> fromJson(const QJsonValue& v, std::type_identity<BlurFollow>) {
    JsonObjectReader r(v);
    BlurFollow f;
    f.target = r.required<BlurFollow::Target>("target");
    f.anchor = r.required<BlurKeyframe>("anchor");
    f.window = r.optional<std::int64_t>("window");
    if (auto path = r.valueIfReadable<std::vector<double>>("path")) {
        path->resize(path->size() - path->size() % 5);
        f.path = std::move(*path);
    }
    if (r.has("lost") && r.raw("lost").isArray()) {
        for (const QJsonValue& entry : r.raw("lost").toArray()) {
            auto pair = decodeJson<std::vector<double>>(entry);
            if (pair && pair->size() == 2) f.lost.push_back(std::move(*pair));
        }
    }
    f.keyframes = r.lossyList<BlurKeyframe>("keyframes");
    std::ranges::stable_sort(f.keyframes, {}, &BlurKeyframe::time);
    return r.result(std::move(f));
}

inline QJsonValue toJson(const BlurRegion& b) {
    return JsonObjectWriter()
        .set("id", b.id)
        .set("x", b.x)
        .set("y", b.y)
        .set("width", b.width)
        .set("height", b.height)
        .set("start", b.start)
        .set("end", b.end)
        .set("kind", b.kind)
        .set("strength", b.strength)
        .set("follow", b.follow);
}

// Every key but "strength" and "follow" is required; an unknown kind or target fails the area.
inline JsonResult<BlurRegion> fromJson(const QJsonValue& v, std::type_identity<BlurRegion>) {
    JsonObjectReader r(v);
    BlurRegion b;
    b.id = r.required<QUuid>("id");
    b.x = r.required<double>("x");
    b.y = r.required<double>("y");
    b.width = r.required<double>("width");
    b.height = r.required<double>("height");
    b.start = r.required<double>("start");
    b.end = r.required<double>("end");
    b.kind = r.required<BlurRegion::Kind>("kind");
    b.strength = r.optional<double>("strength");
    b.follow = r.optional<BlurFollow>("follow");
    return r.result(std::move(b));
}

} // namespace nembor
