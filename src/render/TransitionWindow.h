#pragma once

// Where the project's transition plays on the output timeline: after the intro card, before the
// outro card and at every cut between kept pieces that do not follow each other in the
// recording. Each window is a whole number of 1/600 s, at least 0.1 s, and at most a share of the
// piece it plays over and the transition's own longest length.
//
// Plain values. windows() runs when a render plan is built; at() and the fade weights run for
// every frame, allocate nothing and may be called from any thread.

#include "model/CutTransition.h"
#include "model/EditMap.h"

#include <QImage>

#include <optional>
#include <span>
#include <vector>

namespace nembor {

struct TransitionWindow {
    // What a window joins. A cut carries the source time of the frame held as the outgoing
    // picture, the last frame before the cut.
    struct Kind {
        enum class Case { cut, intro, outro };

        Case kind = Case::cut;
        double frozenAt = 0; // cut only

        static Kind cut(double frozenAt) { return {Case::cut, frozenAt}; }
        static Kind intro() { return {Case::intro, 0}; }
        static Kind outro() { return {Case::outro, 0}; }

        bool operator==(const Kind& other) const {
            return kind == other.kind && (kind != Case::cut || frozenAt == other.frozenAt);
        }
    };

    double start = 0;  // output seconds
    double length = 0; // seconds, a whole number of 1/600 s
    Kind kind;
    CutTransition transition = CutTransition::fade;

    bool operator==(const TransitionWindow&) const = default;

    // The longest window of a transition at a cut, seconds; none has no cut windows.
    static double cutLength(CutTransition transition);
    // The longest window next to a card: 1.4 × the cut length; none takes fade's.
    static double cardLength(CutTransition transition);

    // The windows of an edit map for the project's transition, sorted by start, without overlaps:
    // a window that would run into the next one is shortened to end where it begins, or left out
    // when less than 0.1 s would remain.
    static std::vector<TransitionWindow> windows(const EditMap& edits, CutTransition transition);

    // The first window with start ≤ t < start + length; nothing when none holds t.
    static const TransitionWindow* at(std::span<const TransitionWindow> windows, double t);

    // How the overlays of the two sides blend at progress p: both present, the incoming one mixed
    // over the outgoing one by `amount`; one side only, that side faded to `alpha`; nothing when
    // that alpha is 0.001 or less, or when neither side has an overlay.
    struct OverlayFade {
        enum class Form { mix, outgoingOnly, incomingOnly };
        Form form = Form::mix;
        double amount = 0; // mix: share of the incoming overlay
        double alpha = 1;  // outgoingOnly, incomingOnly: the remaining side's opacity

        bool operator==(const OverlayFade&) const = default;
    };
    static std::optional<OverlayFade> overlayFade(bool hasOutgoing, bool hasIncoming, double p);

    // The blended overlay picture; a null image stands for a side without overlay. Pictures are
    // premultiplied ARGB of the frame's size; the result is null when nothing is drawn.
    static QImage fadeOverlays(const QImage& outgoing, const QImage& incoming, double p);

    // The picture of `transition` at progress p (0–1, eased where the transition eases) from the
    // outgoing picture to the incoming one, a round(width) × round(height) frame picture. Both
    // pictures are frame pictures (top-left aligned; a null QImage counts as transparent):
    // none shows the outgoing picture below p = 0.5 and the incoming one from there; fade mixes
    // them; zoom pushes into the outgoing picture over the first 58 % and out of the incoming
    // one from 42 %, cross-fading in between, with a zoom blur; slide moves both to the left over
    // black; the six capture-style transitions fly the outgoing picture away over the incoming
    // one. Null for an empty frame size. Pure; any thread.
    static QImage draw(const QImage& outgoing, const QImage& incoming, CutTransition transition, double p,
                       double width, double height);

    // The outgoing picture mixed with the incoming one by amount (0 all outgoing, 1 all incoming),
    // channel by channel on premultiplied pixels; the result covers both pictures.
    static QImage mix(const QImage& outgoing, const QImage& incoming, double amount);
};

} // namespace nembor
