#pragma once

// Keyframes: values fixed at moments of the recording, and tracks that ease from one to the next.
//
// A keyframed value type V is Keyframeable: it reads and writes itself as a JSON object (whose
// keys are neither "id" nor "time"), compares for equality and blends with
//     static V V::interpolate(const V& from, const V& to, double fraction);
// FocusPoint (render/FocusPoint.h) is one.
//
// Plain values; a track is not safe to change from two threads at once.

#include "platform/core/Json.h"
#include "model/Easing.h"

#include <QUuid>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <optional>
#include <vector>

namespace nembor {

template <class V>
concept Keyframeable = std::equality_comparable<V> && JsonRecord<V> && requires(const V& a, double fraction) {
    { V::interpolate(a, a, fraction) } -> std::convertible_to<V>;
};

// One value at one moment, in source seconds of the recording.
template <Keyframeable V> struct Keyframe {
    QUuid id;
    double time = 0;
    V value{};

    bool operator==(const Keyframe&) const = default;
};

// Keyframes sorted by time, ascending; keyframes of equal time keep no particular order.
template <Keyframeable V> struct KeyframeTrack {
    // One frame at 30 frames per second: how near a keyframe must be to be replaced rather than
    // joined by a new one, the grid dragged keyframes snap to, and the least gap between neighbours.
    static constexpr double frameStep = 1.0 / 30.0;

    std::vector<Keyframe<V>> keyframes;

    KeyframeTrack() = default;
    explicit KeyframeTrack(std::vector<Keyframe<V>> list) : keyframes(std::move(list)) { sortByTime(); }

    bool operator==(const KeyframeTrack&) const = default;

    // The value at time t, eased with smootherstep between the keyframes around it; before the
    // first and after the last keyframe their own values. Nothing for an empty track.
    std::optional<V> value(double t) const {
        if (keyframes.empty()) return std::nullopt;
        if (t <= keyframes.front().time) return keyframes.front().value;
        if (t >= keyframes.back().time) return keyframes.back().value;
        const auto after = std::upper_bound(keyframes.begin(), keyframes.end(), t,
                                            [](double time, const Keyframe<V>& k) { return time < k.time; });
        const Keyframe<V>& b = *after;
        const Keyframe<V>& a = *std::prev(after);
        const double p = std::clamp((t - a.time) / std::max(b.time - a.time, 0.0001), 0.0, 1.0);
        return V::interpolate(a.value, b.value, smootherstep(p));
    }

    // Gives v to the first keyframe less than one frame step from t (keeping its id and time), or
    // adds a keyframe at t with a new id. Returns the keyframe that now holds v.
    Keyframe<V> set(const V& v, double t) {
        for (auto& k : keyframes) {
            if (std::abs(k.time - t) < frameStep) {
                k.value = v;
                return k;
            }
        }
        Keyframe<V> added{QUuid::createUuid(), t, v};
        keyframes.push_back(added);
        sortByTime();
        return added;
    }

    // Moves the keyframe with the id toward time t, snapped to the frame grid, kept within lo…hi
    // and at least one frame step from its neighbours, so the order never changes. Returns the
    // keyframe's time afterwards (unchanged when there is no room), or nothing for an unknown id.
    std::optional<double> move(const QUuid& id, double t, double lo, double hi) {
        const auto it =
            std::find_if(keyframes.begin(), keyframes.end(), [&](const auto& k) { return k.id == id; });
        if (it == keyframes.end()) return std::nullopt;
        if (it != keyframes.begin()) lo = std::max(lo, std::prev(it)->time + frameStep);
        if (std::next(it) != keyframes.end()) hi = std::min(hi, std::next(it)->time - frameStep);
        if (lo > hi) return it->time;
        it->time = std::clamp(std::round(t / frameStep) * frameStep, lo, hi);
        return it->time;
    }

    // Removes every keyframe with the id; the rest keep their order.
    void remove(const QUuid& id) {
        std::erase_if(keyframes, [&](const auto& k) { return k.id == id; });
    }

private:
    void sortByTime() {
        std::stable_sort(keyframes.begin(), keyframes.end(),
                         [](const Keyframe<V>& a, const Keyframe<V>& b) { return a.time < b.time; });
    }
};

// A keyframe is one object: "id", "time" and the value's own keys side by side.
template <Keyframeable V> QJsonValue toJson(const Keyframe<V>& k) {
    QJsonObject object = encodeJson(k.value).toObject();
    object.insert(QLatin1String("id"), encodeJson(k.id));
    object.insert(QLatin1String("time"), k.time);
    return object;
}

// "time" and the value are required; a missing, null or malformed "id" gets a new one.
template <Keyframeable V>
JsonResult<Keyframe<V>> fromJson(const QJsonValue& json, std::type_identity<Keyframe<V>>) {
    JsonObjectReader r(json);
    Keyframe<V> k;
    k.time = r.required<double>("time");
    if (!r.ok()) return std::unexpected(r.error());
    auto value = decodeJson<V>(json);
    if (!value) return std::unexpected(value.error());
    k.value = std::move(*value);
    k.id = r.valueIfReadable<QUuid>("id").value_or(QUuid::createUuid());
    return k;
}

// A track is the plain list of its keyframes, in stored order.
template <Keyframeable V> QJsonValue toJson(const KeyframeTrack<V>& track) {
    return encodeJson(track.keyframes);
}

// A keyframe that cannot be read is dropped on its own, so that saving the track again keeps
// every other keyframe; the list is then sorted by time. Only a value that is not a list fails.
template <Keyframeable V>
JsonResult<KeyframeTrack<V>> fromJson(const QJsonValue& json, std::type_identity<KeyframeTrack<V>>) {
    if (!json.isArray()) return std::unexpected(jsonTypeError("a list"));
    return KeyframeTrack<V>(JsonObjectReader::lossyListOf<Keyframe<V>>(json.toArray()));
}

} // namespace nembor
