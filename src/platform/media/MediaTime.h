#pragma once

// Media time: a whole number of ticks at 600 per second, the time base that every movie time in
// the application uses (600 divides evenly by 24, 25, 30, 50 and 60 frames per second). Plain value
// type; any thread may use it.

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

namespace nembor {

struct MediaTime {
    static constexpr std::int64_t timescale = 600;

    std::int64_t value = 0; // ticks of 1/600 s

    constexpr MediaTime() = default;
    constexpr explicit MediaTime(std::int64_t ticks) : value(ticks) {}

    // The nearest tick to a time in seconds; NaN gives zero, and times beyond about 487 million
    // years are held at the largest representable value.
    static MediaTime fromSeconds(double seconds) {
        if (std::isnan(seconds)) return MediaTime{};
        const double ticks = std::round(seconds * double(timescale));
        constexpr double limit = 9.0e15; // well inside int64 and exactly representable in double
        if (ticks >= limit) return MediaTime{std::int64_t(limit)};
        if (ticks <= -limit) return MediaTime{-std::int64_t(limit)};
        return MediaTime{std::int64_t(ticks)};
    }
    // The time of frame n of a movie with the given frame rate, to the nearest tick.
    static MediaTime ofFrame(std::int64_t frame, double framesPerSecond) {
        return fromSeconds(double(frame) / framesPerSecond);
    }

    constexpr double seconds() const { return double(value) / double(timescale); }

    constexpr auto operator<=>(const MediaTime&) const = default;
    constexpr MediaTime operator+(MediaTime other) const { return MediaTime{value + other.value}; }
    constexpr MediaTime operator-(MediaTime other) const { return MediaTime{value - other.value}; }
};

} // namespace nembor
