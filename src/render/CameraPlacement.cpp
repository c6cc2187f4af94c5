#include "render/CameraPlacement.h"

#include "render/CursorTrack.h"
#include "model/Easing.h"
#include "model/FrameShape.h"

#include <QHashFunctions>
#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <tuple>

namespace nembor {

namespace {

constexpr double wideAspect = 16.0 / 9.0;

// The automatic placement's grid and windows.
constexpr double step = 0.1;          // seconds between tested times
constexpr std::size_t nearSteps = 8;  // 0.8 s looked ahead for trouble
constexpr std::size_t holdSteps = 15; // 1.5 s held after a move, and looked ahead before going home
constexpr double zoneGrowth = 0.06;   // of the frame's shorter side, around each bubble

QRectF blend(const QRectF& from, const QRectF& to, double progress) {
    const double e = bezierEase(progress, 0.42, 0, 0.58, 1);
    const auto mix = [e](double a, double b) { return a + (b - a) * e; };
    return {mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
            mix(from.height(), to.height())};
}

int gridIndex(TextHorizontal h) {
    return h == TextHorizontal::leading ? 0 : h == TextHorizontal::center ? 1 : 2;
}
int gridIndex(TextVertical v) {
    return v == TextVertical::top ? 0 : v == TextVertical::middle ? 1 : 2;
}

} // namespace

QRectF CameraPlacement::bubbleRect(const Bubble& bubble, Place place, double width, double height) {
    // The safe area's y is its lower edge: origin bottom-left.
    const QRectF area = frameSafeArea(width, height);
    const double shorter = std::min(width, height);
    const double nominal = shorter * std::clamp(bubble.size, 0.08, 0.6);
    const double maxWidth = 0.9 * area.width();
    const double maxHeight = 0.9 * area.height();

    double w = 0;
    double h = 0;
    if (bubble.shape == CameraShape::wide) {
        h = std::min({maxWidth / wideAspect, maxHeight, nominal});
        w = h * wideAspect;
    } else {
        w = h = std::min({maxWidth, maxHeight, nominal});
    }

    const bool wholeFrame = area.width() == width && area.height() == height;
    const double margin = wholeFrame ? 0.045 * shorter : std::min(0.025 * shorter, (area.width() - w) / 2);

    const double minX = area.x();
    const double minY = area.y();
    const double maxX = area.x() + area.width();
    const double maxY = area.y() + area.height();

    double x = 0;
    switch (place.horizontal) {
    case TextHorizontal::leading:
        x = minX + margin;
        break;
    case TextHorizontal::center:
        x = minX + area.width() / 2 - w / 2;
        break;
    case TextHorizontal::trailing:
        x = maxX - margin - w;
        break;
    }
    double y = 0;
    switch (place.vertical) {
    case TextVertical::top:
        y = maxY - margin - h;
        break;
    case TextVertical::middle:
        y = minY + area.height() / 2 - h / 2;
        break;
    case TextVertical::bottom:
        y = minY + margin;
        break;
    }
    return {x, y, w, h};
}

QRectF CameraPlacement::bubbleRectAt(const Bubble& bubble, double t, double width, double height) const {
    const Place first = moves.empty() ? bubble.home : moves.front().place;
    QRectF start = bubbleRect(bubble, first, width, height);
    QRectF target = start;
    double last = -std::numeric_limits<double>::infinity();

    for (std::size_t i = 1; i < moves.size(); ++i) {
        const double m = moves[i].time;
        if (!(m <= t)) continue;
        // A move that begins before the previous one has arrived starts from where the bubble is.
        const double p = (m - last) / moveLength;
        start = p < 1 ? blend(start, target, p) : target;
        target = bubbleRect(bubble, moves[i].place, width, height);
        last = m;
    }

    const double p = (t - last) / moveLength;
    return p >= 1 ? target : blend(start, target, p);
}

std::vector<CameraPlacement::Place> CameraPlacement::alternatives(Place home) {
    using H = TextHorizontal;
    using V = TextVertical;
    const Place corners[] = {
        {H::leading, V::top}, {H::trailing, V::top}, {H::leading, V::bottom}, {H::trailing, V::bottom}};

    struct Scored {
        std::tuple<int, int, int> score; // distance, changes row, position in corners
        Place place;
    };
    std::vector<Scored> scored;
    for (int i = 0; i < 4; ++i) {
        const Place& c = corners[i];
        if (c == home) continue;
        const int distance = std::abs(gridIndex(c.horizontal) - gridIndex(home.horizontal)) +
                             std::abs(gridIndex(c.vertical) - gridIndex(home.vertical));
        scored.push_back({{distance, c.vertical != home.vertical ? 1 : 0, i}, c});
    }
    std::ranges::sort(scored, {}, &Scored::score);

    std::vector<Place> result;
    result.reserve(scored.size());
    for (const Scored& s : scored)
        result.push_back(s.place);
    return result;
}

CameraPlacement CameraPlacement::automatic(const Bubble& bubble, bool showCursor, const CameraTrack& camera,
                                           std::span<const double> xs, std::span<const double> ys,
                                           const ScreenLayout& layout, double width, double height,
                                           double duration, double baseScale) {
    // The places, home first, and the zone around each that must stay clear.
    std::array<Place, 5> places{};
    std::array<QRectF, 5> zones{};
    std::size_t placeCount = 0;
    const double grow = zoneGrowth * std::min(width, height);
    const auto addPlace = [&](Place place) {
        places[placeCount] = place;
        zones[placeCount] = bubbleRect(bubble, place, width, height).adjusted(-grow, -grow, grow, grow);
        ++placeCount;
    };
    addPlace(bubble.home);
    for (const Place& place : alternatives(bubble.home))
        addPlace(place);

    // One day bounds the grid whatever duration a caller passes (a hostile file's 1e9 s would ask
    // for gigabytes).
    constexpr double longestDuration = 24 * 60 * 60;
    const double d = std::clamp(duration, 0.0, longestDuration);
    const std::size_t n = std::max<std::size_t>(static_cast<std::size_t>(std::ceil(d / step)) + 1, 1);

    // Blocked places per step, one bit per place.
    std::vector<std::uint8_t> blocked(n, 0);
    const QRectF& screen = layout.screen;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) * step;
        const CameraState state = camera.state(t);
        const QPointF viewport =
            CameraTrack::viewportCenter(layout, state.centerX, state.centerY, state.zoom);
        // A point of the recording as the frame renderer shows it, in output pixels.
        const auto toOutput = [&](double fx, double fy) {
            const QPointF q(screen.x() + fx * screen.width(),
                            screen.y() + screen.height() - fy * screen.height());
            return QPointF(width / 2, height / 2) + (q - viewport) * state.zoom;
        };
        std::array<QPointF, 2> points{};
        std::size_t pointCount = 0;
        if (showCursor)
            if (const auto pointer = CursorTrack::position(xs, ys, t))
                points[pointCount++] = toOutput(pointer->x(), pointer->y());
        if (state.zoom > 1.05 * baseScale) points[pointCount++] = toOutput(state.centerX, state.centerY);

        for (std::size_t k = 0; k < placeCount; ++k) {
            const QRectF& zone = zones[k];
            for (std::size_t p = 0; p < pointCount; ++p) {
                // The lower and left edges belong to the zone, the upper and right ones do not.
                const QPointF& point = points[p];
                if (point.x() >= zone.x() && point.x() < zone.x() + zone.width() && point.y() >= zone.y() &&
                    point.y() < zone.y() + zone.height())
                    blocked[i] |= std::uint8_t(1u << k);
            }
        }
    }

    const auto freeThrough = [&](std::size_t k, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i <= to; ++i)
            if (blocked[i] & (1u << k)) return false;
        return true;
    };

    CameraPlacement placement = fixed(bubble.home);
    std::size_t current = 0;
    std::optional<std::size_t> lastMove; // nothing: far in the past
    const auto stepsSinceMove = [&](std::size_t j) {
        return lastMove ? j - *lastMove : std::numeric_limits<std::size_t>::max();
    };
    for (std::size_t j = 0; j < n; ++j) {
        const std::size_t nearEnd = std::min(j + nearSteps, n - 1);
        const std::size_t homeEnd = std::min(j + holdSteps, n - 1);
        if (!freeThrough(current, j, nearEnd)) {
            // Trouble only ahead: hold at least 1.5 s after a move.
            if (!(blocked[j] & (1u << current)) && stepsSinceMove(j) < holdSteps) continue;
            std::optional<std::size_t> next;
            for (std::size_t k = 0; k < placeCount && !next; ++k)
                if (freeThrough(k, j, nearEnd)) next = k;
            if (!next || *next == current) continue;
            if (j == 0)
                placement.moves.front().place = places[*next];
            else
                placement.moves.push_back({static_cast<double>(j) * step, places[*next]});
            current = *next;
            lastMove = j;
        } else if (current != 0 && stepsSinceMove(j) >= holdSteps && freeThrough(0, j, homeEnd)) {
            placement.moves.push_back({static_cast<double>(j) * step, bubble.home});
            current = 0;
            lastMove = j;
        }
    }
    return placement;
}

size_t qHash(const CameraPlacement::Place& place, size_t seed) noexcept {
    return qHashMulti(seed, QLatin1StringView(jsonText(place.horizontal)),
                      QLatin1StringView(jsonText(place.vertical)));
}

} // namespace nembor
