#include "platform/capture/OwnOverlays.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <vector>

namespace nembor::OwnOverlays {

namespace {

struct Span {
    std::uint64_t token = 0;
    double from = 0;
    double to = std::numeric_limits<double>::infinity(); // still shown
};

// Spans that ended long before the newest start no longer matter to any frame still on its way.
constexpr double keepSeconds = 10;

std::mutex lock;
std::vector<Span> spans; // guarded by lock
std::uint64_t nextToken = 1;

} // namespace

std::uint64_t shown(double time) {
    std::lock_guard guard(lock);
    std::erase_if(spans, [time](const Span& s) { return s.to + keepSeconds < time; });
    const std::uint64_t token = nextToken++;
    // A frame is stamped with its tick, which may come a little before its picture is read.
    spans.push_back(Span{token, time - settleSeconds});
    return token;
}

void hidden(std::uint64_t token, double time) {
    std::lock_guard guard(lock);
    for (Span& s : spans)
        if (s.token == token && s.to == std::numeric_limits<double>::infinity()) s.to = time + settleSeconds;
}

bool coveredAt(double time) {
    std::lock_guard guard(lock);
    return std::ranges::any_of(spans, [time](const Span& s) { return s.from <= time && time <= s.to; });
}

void reset() {
    std::lock_guard guard(lock);
    spans.clear();
}

} // namespace nembor::OwnOverlays
