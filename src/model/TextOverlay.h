#pragma once

// A title, subtitle, lower third or label shown over the video for a stretch of source time,
// with an entrance and an exit animation. Kept in the project style's list "texts".
//
// A plain value; its operations are pure. appearance() runs for every overlay of every rendered
// frame on the compositor's concurrent queue; the others are called on the main thread.

#include "model/RGBA.h"
#include "model/TextAppearance.h"
#include "model/TextPlacement.h"

#include "platform/core/Json.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace nembor {

struct TextOverlay {
    // Layout family. lowerThird and label have a plate: the colour fills a plate behind the text.
    enum class Style { title, subtitle, lowerThird, label };
    enum class Animation { fade, slide, slideIn, pop, bounce, blur, typewriter, words, underline, marker };
    using Horizontal = TextHorizontal;
    using Vertical = TextVertical;

    QUuid id;
    QString text; // may hold line breaks: a lower third shows the name, then the role
    Style style = Style::title;
    Animation animation = Animation::fade;
    Horizontal horizontal = Horizontal::center;
    Vertical vertical = Vertical::middle;
    RGBA color{1, 1, 1, 1}; // of the text, or of the plate
    double size = 1;        // factor on the style's text size
    double start = 0;       // source seconds, both ends shown
    double end = 0;

    bool operator==(const TextOverlay&) const = default;

    // A "Your Title" popping in at the middle for up to 3 s from the time (kept at least 0.5 s
    // before the end of the recording when it can be).
    static TextOverlay newTitle(double time, double recordingDuration);
    // A copy with the style and its placement; a lower third gets a role line when it has none,
    // and the colour is reset when the style gains or loses its plate.
    TextOverlay restyled(Style newStyle) const;

    static bool hasPlate(Style style) { return style == Style::lowerThird || style == Style::label; }
    static QString title(Style style);
    static QString title(Animation animation);

    // The base length B of the animation, seconds.
    double animationBaseLength() const;
    // The length of the entrance, seconds, shortened for short overlays.
    double animationDurations() const;
    // The state of the animation at a source time; absent when the overlay does not show then.
    std::optional<TextAppearance> appearance(double time) const;
};

constexpr auto jsonCases(std::type_identity<TextOverlay::Style>) {
    using S = TextOverlay::Style;
    return std::array{JsonCase<S>{S::title, "title"}, JsonCase<S>{S::subtitle, "subtitle"},
                      JsonCase<S>{S::lowerThird, "lowerThird"}, JsonCase<S>{S::label, "label"}};
}

constexpr auto jsonCases(std::type_identity<TextOverlay::Animation>) {
    using A = TextOverlay::Animation;
    return std::array{JsonCase<A>{A::fade, "fade"},           JsonCase<A>{A::slide, "slide"},
                      JsonCase<A>{A::slideIn, "slideIn"},     JsonCase<A>{A::pop, "pop"},
                      JsonCase<A>{A::bounce, "bounce"},       JsonCase<A>{A::blur, "blur"},
                      JsonCase<A>{A::typewriter, "typewriter"}, JsonCase<A>{A::words, "words"},
                      JsonCase<A>{A::underline, "underline"}, JsonCase<A>{A::marker, "marker"}};
}

QJsonValue toJson(const TextOverlay& overlay);
// Every key is required; a missing key, a wrong type or an unknown case fails the overlay.
JsonResult<TextOverlay> fromJson(const QJsonValue& v, std::type_identity<TextOverlay>);

} // namespace nembor
