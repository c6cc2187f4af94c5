#pragma once

// A display that can be recorded, with the frame rates it can be recorded at.
//
// Header-only: the preferences of the project model pick a display's rate with it, and the model
// does not link the recording library. The record and its two rules are pure: any thread may use
// them. Reading the displays of the X server lives with the capture sources.

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace nembor {

// The rates offered whenever the display reaches them.
inline constexpr std::array<std::int64_t, 12> standardFrameRates{24, 25,  30,  48,  50,  60,
                                                                 90, 100, 120, 144, 165, 240};

struct RecordingDisplay {
    std::uint32_t id = 0;              // the display's id (its RandR output)
    QString key;                       // stable key of the display's stored rate
    QString name;                      // shown to the person
    std::vector<std::int64_t> choices; // ascending, no repeats, never empty

    bool operator==(const RecordingDisplay&) const = default;

    // The rates a display offers from its maximum rate and the refresh rates of its modes: the
    // standard rates up to the largest of 30, the maximum and the fastest mode, with every mode
    // rate of 24 or more (rounded, halves away from zero) added.
    static std::vector<std::int64_t> frameRateChoices(std::int64_t maximumFramesPerSecond,
                                                      const std::vector<double>& refreshRates) {
        std::vector<std::int64_t> modes;
        for (double rate : refreshRates) {
            const double rounded = std::round(rate);
            if (rounded >= 24 && rounded < 1e6) modes.push_back(std::int64_t(rounded));
        }
        std::int64_t cap = std::max<std::int64_t>(30, maximumFramesPerSecond);
        for (std::int64_t m : modes)
            cap = std::max(cap, m);
        std::vector<std::int64_t> result;
        for (std::int64_t r : standardFrameRates)
            if (r <= cap) result.push_back(r);
        result.insert(result.end(), modes.begin(), modes.end());
        std::sort(result.begin(), result.end());
        result.erase(std::unique(result.begin(), result.end()), result.end());
        return result;
    }

    // The rate a display records at when the user chose none, from its choices in ascending order:
    // 60 when there are none or 60 is one of them; otherwise the highest choice not above 60, or the
    // highest choice when all are above 60.
    static std::int64_t defaultRate(const std::vector<std::int64_t>& choices) {
        if (choices.empty()) return 60;
        for (std::int64_t c : choices)
            if (c == 60) return 60;
        for (auto it = choices.rbegin(); it != choices.rend(); ++it)
            if (*it <= 60) return *it;
        return choices.back();
    }
};

} // namespace nembor
