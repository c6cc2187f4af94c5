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
    return std::array{
        //: Text overlay style
        JsonCase<S>{S::title, "title", QT_TRANSLATE_NOOP("TextOverlay", "Title")},
        //: Text overlay style
        JsonCase<S>{S::subtitle, "subtitle", QT_TRANSLATE_NOOP("TextOverlay", "Subtitle")},

        //: Text overlay style: a name with a role under it
        JsonCase<S>{S::lowerThird, "lowerThird", QT_TRANSLATE_NOOP("TextOverlay", "Lower Third")},
        //: Text overlay style: a small label on a plate
        JsonCase<S>{S::label, "label", QT_TRANSLATE_NOOP("TextOverlay", "Label")}};
}

constexpr auto jsonCases(std::type_identity<TextOverlay::Animation>) {
    using A = TextOverlay::Animation;
    return std::array{
        //: Text overlay animation
        JsonCase<A>{A::fade, "fade", QT_TRANSLATE_NOOP("TextOverlay", "Fade")},
        //: Text overlay animation: rises into place
        JsonCase<A>{A::slide, "slide", QT_TRANSLATE_NOOP("TextOverlay", "Slide Up")},

        //: Text overlay animation: slides in from the side
        JsonCase<A>{A::slideIn, "slideIn", QT_TRANSLATE_NOOP("TextOverlay", "Slide In")},
        //: Text overlay animation: grows in with an overshoot
        JsonCase<A>{A::pop, "pop", QT_TRANSLATE_NOOP("TextOverlay", "Pop")},

        //: Text overlay animation: drops in and bounces
        JsonCase<A>{A::bounce, "bounce", QT_TRANSLATE_NOOP("TextOverlay", "Bounce")},
        //: Text overlay animation: comes into focus
        JsonCase<A>{A::blur, "blur", QT_TRANSLATE_NOOP("TextOverlay", "Blur In")},

        //: Text overlay animation: characters appear one after another
        JsonCase<A>{A::typewriter, "typewriter", QT_TRANSLATE_NOOP("TextOverlay", "Typewriter")},
        //: Text overlay animation: words pop in one after another
        JsonCase<A>{A::words, "words", QT_TRANSLATE_NOOP("TextOverlay", "Word by Word")},

        //: Text overlay animation: an underline draws itself
        JsonCase<A>{A::underline, "underline", QT_TRANSLATE_NOOP("TextOverlay", "Underline")},
        //: Text overlay animation: a highlighter marker sweeps behind the words
        JsonCase<A>{A::marker, "marker", QT_TRANSLATE_NOOP("TextOverlay", "Highlight"), nullptr,
                    "highlight.text.marker"}};
}

QJsonValue toJson(const TextOverlay& overlay);
// Every key is required; a missing key, a wrong type or an unknown case fails the overlay.
JsonResult<TextOverlay> fromJson(const QJsonValue& v, std::type_identity<TextOverlay>);

} // namespace nembor
