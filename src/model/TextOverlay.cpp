#include "model/TextOverlay.h"

#include "platform/text/TextCharacters.h"
#include "model/Easing.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// An ease-out that overshoots: back(0) = 0, back(1) = 1.
double back(double x) {
    const double u = x - 1;
    return 1 + 2.70158 * u * u * u + 1.70158 * u * u;
}

double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// Shortening of the short animations: 1 from 8/7 s on, proportionally less below.
double shortFactor(double length) {
    return std::min(0.7 * std::max(length, 0.0) / 0.8, 1.0);
}

// Typewriter length: 0.045 s per character, 0.4 to 1.6 s.
double typewriterLength(const QString& text) {
    return std::clamp(0.045 * double(characterCount(text)), 0.4, 1.6);
}

// Highlighter sweep length.
double markerSweepLength(const QString& text) {
    return std::clamp(0.018 * double(characterCount(text)) + 0.3, 0.45, 1.1);
}

// The stagger between words: 0.45 s shared out, at most 0.12 s, 0 for fewer than two words.
double wordStagger(std::size_t count) {
    return count < 2 ? 0.0 : std::min(0.45 / double(count - 1), 0.12);
}

bool hasLineBreak(const QString& text) {
    return std::ranges::any_of(
        text, [](QChar c) { return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029); });
}

} // namespace

TextOverlay TextOverlay::newTitle(double time, double recordingDuration) {
    TextOverlay o;
    o.id = QUuid::createUuid();
    //: Text of a new text overlay
    o.text = QCoreApplication::translate("TextOverlay", "Your Title");
    o.style = Style::title;
    o.animation = Animation::pop;
    o.horizontal = Horizontal::center;
    o.vertical = Vertical::middle;
    o.color = RGBA{1, 1, 1, 1};
    o.size = 1;
    o.start = std::min(std::max(time, 0.0), std::max(recordingDuration - 0.5, 0.0));
    o.end = std::min(recordingDuration, o.start + 3);
    return o;
}

TextOverlay TextOverlay::restyled(Style newStyle) const {
    TextOverlay o = *this;
    o.style = newStyle;
    switch (newStyle) {
    case Style::title:
        o.horizontal = Horizontal::center;
        o.vertical = Vertical::middle;
        break;
    case Style::subtitle:
        o.horizontal = Horizontal::center;
        o.vertical = Vertical::bottom;
        break;
    case Style::lowerThird:
        o.horizontal = Horizontal::leading;
        o.vertical = Vertical::bottom;
        if (!hasLineBreak(o.text)) {
            //: Second line of a lower third, under the name
            o.text += u'\n' + QCoreApplication::translate("TextOverlay", "Role or company");
        }
        break;
    case Style::label:
        o.horizontal = Horizontal::center;
        o.vertical = Vertical::top;
        break;
    }
    if (hasPlate(newStyle) != hasPlate(style))
        o.color = hasPlate(newStyle) ? RGBA{0.1, 0.1, 0.12, 0.82} : RGBA{1, 1, 1, 1};
    return o;
}

QString TextOverlay::title(Style s) {
    return caseTitle(s, "TextOverlay");
}

QString TextOverlay::title(Animation a) {
    return caseTitle(a, "TextOverlay");
}

double TextOverlay::animationBaseLength() const {
    switch (animation) {
    case Animation::fade:
    case Animation::slide:
    case Animation::pop:
    case Animation::blur:
    case Animation::typewriter:
        return 0.45;
    case Animation::slideIn:
        return 0.6;
    case Animation::bounce:
        return 0.8;
    case Animation::words: {
        const std::size_t n = TextAppearance::wordPieces(text).size();
        return wordStagger(n) * double(n == 0 ? 0 : n - 1) + 0.12 + 0.4;
    }
    case Animation::underline:
        return 0.85;
    case Animation::marker:
        return hasPlate(style) ? 0.65 : markerSweepLength(text) + 0.25;
    }
    return 0.45;
}

double TextOverlay::animationDurations() const {
    const double length = end - start;
    switch (animation) {
    case Animation::fade:
    case Animation::slide:
    case Animation::pop:
    case Animation::blur:
        return 0.45 * shortFactor(length);
    case Animation::typewriter:
        return typewriterLength(text) * shortFactor(length);
    case Animation::slideIn:
    case Animation::bounce:
    case Animation::words:
    case Animation::underline:
    case Animation::marker: {
        const double b = animationBaseLength();
        return b * std::min(0.7 * length / (b + 0.35), 1.0);
    }
    }
    return 0;
}

std::optional<TextAppearance> TextOverlay::appearance(double t) const {
    const double s = start;
    const double e = end;
    if (t < s || t > e || e <= s) return std::nullopt;

    const double m = shortFactor(e - s);
    const double pIn = std::min((t - s) / (0.45 * m), 1.0);
    const double pOut = clamp01((e - t) / (0.35 * m));
    const double sIn = smootherstep(pIn);
    const double sOut = smootherstep(pOut);

    TextAppearance a;
    a.opacity = sOut;
    switch (animation) {
    case Animation::fade:
        a.opacity = sIn * sOut;
        return a;
    case Animation::slide:
        a.opacity = sIn * sOut;
        a.offset = -0.04 * (1 - sIn) - 0.02 * (1 - sOut);
        return a;
    case Animation::pop:
        a.opacity = std::min(2.5 * pIn, 1.0) * sOut;
        a.scale = (0.92 + 0.08 * sOut) * (0.55 + 0.45 * back(pIn));
        return a;
    case Animation::blur:
        a.opacity = sIn * sOut;
        a.blur = 0.025 * (1 - sIn) + 0.015 * (1 - sOut);
        a.scale = 1 + 0.06 * (1 - sIn);
        return a;
    case Animation::typewriter:
        a.reveal = std::min((t - s) / (m * typewriterLength(text)), 1.0);
        return a;
    case Animation::slideIn:
    case Animation::bounce:
    case Animation::words:
    case Animation::underline:
    case Animation::marker:
        break;
    }

    // The other animations run on their own clock, stretched to the shortened entrance.
    const double b = animationBaseLength();
    const double k = std::min(0.7 * (e - s) / (b + 0.35), 1.0);
    const double x = (t - s) / k;
    switch (animation) {
    case Animation::slideIn: {
        const double q = x / 0.6;
        a.opacity *= smootherstep(clamp01(1.8 * q));
        if (q < 1) {
            const double distance = 0.12 * std::pow(1 - q, 3);
            a.shift = horizontal == Horizontal::trailing ? distance : -distance;
        }
        break;
    }
    case Animation::bounce: {
        const double q = x / 0.8;
        a.opacity *= smootherstep(clamp01(4 * q));
        if (q < 1) a.offset = 0.05 * (1 - springEase(q, 0.35));
        break;
    }
    case Animation::words: {
        const std::size_t n = TextAppearance::wordPieces(text).size();
        const double g = wordStagger(n);
        a.opacity *= smootherstep(clamp01(4 * x));
        if (x < g * double(n == 0 ? 0 : n - 1) + 0.52) {
            a.words.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                const double h = (x - 0.12 - g * double(i)) / 0.4;
                if (h >= 1)
                    a.words.push_back({1, 1});
                else if (h <= 0)
                    a.words.push_back({0, 0.6});
                else
                    a.words.push_back({std::min(2.5 * h, 1.0), 0.6 + 0.4 * back(h)});
            }
        }
        break;
    }
    case Animation::underline:
        a.opacity *= smootherstep(clamp01(x / 0.4));
        if (2 * (x - 0.35) < 1) a.sweep = std::max(2 * (x - 0.35), 0.0);
        break;
    case Animation::marker:
        if (hasPlate(style)) {
            if (2 * x < 1) a.sweep = std::max(2 * x, 0.0);
            const double f = (x - 0.3) / 0.35;
            if (f < 1) a.letters = smootherstep(clamp01(f));
        } else {
            a.opacity *= smootherstep(clamp01(x / 0.3));
            const double y = (x - 0.25) / markerSweepLength(text);
            if (y < 1) a.sweep = std::max(y, 0.0);
        }
        break;
    default:
        break;
    }
    return a;
}

QJsonValue toJson(const TextOverlay& o) {
    return JsonObjectWriter()
        .set("id", o.id)
        .set("text", o.text)
        .set("style", o.style)
        .set("animation", o.animation)
        .set("horizontal", o.horizontal)
        .set("vertical", o.vertical)
        .set("color", o.color)
        .set("size", o.size)
        .set("start", o.start)
        .set("end", o.end);
}

JsonResult<TextOverlay> fromJson(const QJsonValue& v, std::type_identity<TextOverlay>) {
    JsonObjectReader r(v);
    TextOverlay o;
    o.id = r.required<QUuid>("id");
    o.text = r.required<QString>("text");
    o.style = r.required<TextOverlay::Style>("style");
    o.animation = r.required<TextOverlay::Animation>("animation");
    o.horizontal = r.required<TextOverlay::Horizontal>("horizontal");
    o.vertical = r.required<TextOverlay::Vertical>("vertical");
    o.color = r.required<RGBA>("color");
    o.size = r.required<double>("size");
    o.start = r.required<double>("start");
    o.end = r.required<double>("end");
    return r.result(std::move(o));
}

} // namespace nembor
