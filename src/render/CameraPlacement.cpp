#include "render/CameraPlacement.h"

#include "render/Easing.h"
#include "render/FrameShape.h"

#include <QHashFunctions>
#include <QLatin1StringView>

#include <algorithm>
#include <limits>
#include <tuple>

namespace nembor {

namespace {

constexpr double wideAspect = 16.0 / 9.0;

QRectF blend(const QRectF& from, const QRectF& to, double progress) {
    const double e = bezierEase(progress, 0.42, 0, 0.58, 1);
    const auto mix = [e](double a, double b) { return a + (b - a) * e; };
    return {mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
            mix(from.height(), to.height())};
}

int gridIndex(TextHorizontal h) { return h == TextHorizontal::leading ? 0 : h == TextHorizontal::center ? 1 : 2; }
int gridIndex(TextVertical v) { return v == TextVertical::top ? 0 : v == TextVertical::middle ? 1 : 2; }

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
    const Place corners[] = {{H::leading, V::top}, {H::trailing, V::top}, {H::leading, V::bottom}, {H::trailing, V::bottom}};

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
    for (const Scored& s : scored) result.push_back(s.place);
    return result;
}

size_t qHash(const CameraPlacement::Place& place, size_t seed) noexcept {
    return qHashMulti(seed, QLatin1StringView(jsonText(place.horizontal)), QLatin1StringView(jsonText(place.vertical)));
}

} // namespace nembor
