#include "render/TransitionWindow.h"

#include "platform/image/Compositing.h"
#include "model/Easing.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

constexpr double shortest = 0.1;    // seconds: shorter windows are left out
constexpr double pieceShare = 0.45; // of the neighbouring piece's output length

// Rounded down to whole 1/600 s.
double floor600(double seconds) {
    return std::floor(seconds * ticksPerSecond) / ticksPerSecond;
}

} // namespace

double TransitionWindow::cutLength(CutTransition transition) {
    switch (transition) {
    case CutTransition::none:
        return 0;
    case CutTransition::fade:
        return 0.4;
    case CutTransition::zoom:
        return 0.45;
    case CutTransition::slide:
        return 0.5;
    case CutTransition::flip:
        return 0.85;
    case CutTransition::shatter:
        return 0.95;
    case CutTransition::shutter:
        return 1.0;
    case CutTransition::genie:
        return 0.8;
    case CutTransition::polaroid:
        return 1.0;
    case CutTransition::hologram:
        return 1.2;
    }
    return 0;
}

double TransitionWindow::cardLength(CutTransition transition) {
    // The double product, so that some lengths lie just below their decimal value (0.56 is
    // 0.5599999999999999) and round down to one tick less.
    return 1.4 * cutLength(transition == CutTransition::none ? CutTransition::fade : transition);
}

std::vector<TransitionWindow> TransitionWindow::windows(const EditMap& edits, CutTransition transition) {
    const CutTransition card = transition == CutTransition::none ? CutTransition::fade : transition;
    std::vector<TransitionWindow> found;
    found.reserve(edits.cuts.size() + 2);

    if (edits.intro > 0 && !edits.ranges.empty()) {
        const double length =
            floor600(std::min(edits.ranges.front().outputLength * pieceShare, cardLength(card)));
        if (length >= shortest) found.push_back({edits.intro, length, Kind::intro(), card});
    }
    if (transition != CutTransition::none) {
        for (const EditMap::Cut& cut : edits.cuts) {
            if (!(cut.before >= shortest)) continue;
            const double length = floor600(std::min(cut.after * pieceShare, cutLength(transition)));
            if (length >= shortest)
                found.push_back({cut.time, length, Kind::cut(cut.from - 1.0 / 60), transition});
        }
    }
    if (edits.outro > 0 && !edits.ranges.empty()) {
        const double length =
            floor600(std::min(edits.ranges.back().outputLength * pieceShare, cardLength(card)));
        if (length >= shortest)
            found.push_back({edits.duration - edits.outro - length, length, Kind::outro(), card});
    }

    std::ranges::stable_sort(found, {}, &TransitionWindow::start);

    std::vector<TransitionWindow> result;
    result.reserve(found.size());
    for (const TransitionWindow& w : found) {
        if (!result.empty() && w.start + 1e-9 < result.back().start + result.back().length) {
            TransitionWindow last = result.back();
            result.pop_back();
            const double length = floor600(w.start - last.start);
            if (length >= shortest) {
                last.length = length;
                result.push_back(last);
            }
        }
        result.push_back(w);
    }
    return result;
}

const TransitionWindow* TransitionWindow::at(std::span<const TransitionWindow> windows, double t) {
    for (const TransitionWindow& w : windows)
        if (w.start <= t && t < w.start + w.length) return &w;
    return nullptr;
}

std::optional<TransitionWindow::OverlayFade> TransitionWindow::overlayFade(bool hasOutgoing, bool hasIncoming,
                                                                           double p) {
    const double e = smootherstep(p);
    if (hasOutgoing && hasIncoming) return OverlayFade{OverlayFade::Form::mix, e, 1};
    if (hasOutgoing && 1 - e > 0.001) return OverlayFade{OverlayFade::Form::outgoingOnly, 0, 1 - e};
    if (hasIncoming && e > 0.001) return OverlayFade{OverlayFade::Form::incomingOnly, 0, e};
    return std::nullopt;
}

QImage TransitionWindow::mix(const QImage& outgoing, const QImage& incoming, double amount) {
    // (1 − amount) × outgoing + amount × incoming on every premultiplied channel. (Painting with
    // the Plus mode at an opacity does not give this: Qt interpolates towards the saturated sum,
    // so two opaque pictures came out translucent mid-way.)
    return image::mix(incoming, outgoing, amount);
}

QImage TransitionWindow::fadeOverlays(const QImage& outgoing, const QImage& incoming, double p) {
    const auto fade = overlayFade(!outgoing.isNull(), !incoming.isNull(), p);
    if (!fade) return {};
    switch (fade->form) {
    case OverlayFade::Form::mix:
        return mix(outgoing, incoming, fade->amount);
    case OverlayFade::Form::outgoingOnly:
        return mix(outgoing, QImage(), 1 - fade->alpha);
    case OverlayFade::Form::incomingOnly:
        return mix(QImage(), incoming, fade->alpha);
    }
    return {};
}

} // namespace nembor
