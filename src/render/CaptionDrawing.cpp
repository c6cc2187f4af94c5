#include "render/CaptionDrawing.h"

#include "model/FrameShape.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nembor::CaptionDrawing {

namespace {

constexpr double fadeLength = 0.08; // seconds of the fade in and of the fade out
constexpr double wordLead = 0.02;   // a word counts as said this much before its recorded start

bool isTall(double width, double height) {
    return height > 1.2 * width;
}

} // namespace

const CaptionCue* activeCue(std::span<const CaptionCue> cues, double time) {
    for (const CaptionCue& cue : cues)
        if (cue.start <= time && time < cue.end) return &cue;
    return nullptr;
}

TextOverlay overlay(const CaptionCue& cue, const ProjectStyle& style, double width, double height) {
    const bool bold = style.captionStyle == CaptionStyle::bold;
    const double k = isTall(width, height) ? 1.25 : 1.0;
    TextOverlay o;
    o.id = cue.id;
    o.text = cue.text;
    o.style = bold ? TextOverlay::Style::title : TextOverlay::Style::label;
    o.animation = TextOverlay::Animation::fade;
    o.horizontal = TextOverlay::Horizontal::center;
    o.vertical = TextOverlay::Vertical::bottom;
    o.color = bold ? RGBA{1, 1, 1, 1} : RGBA{0.04, 0.04, 0.05, 0.72};
    o.size = style.captionSize * (bold ? 0.62 : 1.3) * k;
    o.start = cue.start;
    o.end = cue.end;
    return o;
}

TextRenderer::Extra extra(const ProjectStyle& style) {
    TextRenderer::Extra e;
    e.highlightColor = style.captionHighlight;
    e.outlined = style.captionStyle == CaptionStyle::bold;
    e.plain = false;
    e.fontFamily = style.fontFamily;
    return e;
}

Words words(const CaptionCue& cue, CaptionStyle style, double time) {
    if (style == CaptionStyle::classic) return {};
    const std::vector<CaptionWord> timed = CaptionCue::timedWords(cue);
    const auto ranges = CaptionCue::wordRanges(timed);
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < timed.size(); ++i)
        if (timed[i].start <= time + wordLead) current = i;

    Words shown;
    if (style == CaptionStyle::wordByWord) {
        shown.revealed = current ? static_cast<int>(ranges[*current].second) : 0;
    } else if (current) {
        const auto [from, to] = ranges[*current];
        shown.highlight = TextRenderer::CharacterRange{static_cast<int>(from), static_cast<int>(to)};
    }
    return shown;
}

double fade(const CaptionCue& cue, double time) {
    return std::min((time - cue.start) / fadeLength, (cue.end - time) / fadeLength);
}

Placement placement(const QRectF& block, double width, double height) {
    const QRectF safe = frameSafeArea(width, height);
    Placement p;
    if (safe == QRectF(0, 0, width, height))
        p.y = 0.07 * height;
    else
        p.y = safe.y() + height * (isTall(width, height) ? 0.04 : 0.02);
    const double b = block.width();
    p.scale = b > 1 ? std::min(1.0, safe.width() / b) : std::min(1.0, safe.width());
    p.x = safe.center().x() - p.scale * b / 2;
    return p;
}

bool drawOver(QImage& frame, std::span<const CaptionCue> cues, const ProjectStyle& style, double time,
              double width, double height) {
    const CaptionCue* cue = activeCue(cues, time);
    if (!cue) return false;
    const double factor = fade(*cue, time);
    if (!(factor > 0)) return false; // the first instant of a cue: fully transparent

    const Words shown = words(*cue, style.captionStyle, time);
    TextRenderer::Extra e = extra(style);
    e.highlight = shown.highlight;
    const std::optional<TextRenderer::Drawn> drawn =
        TextRenderer::draw(overlay(*cue, style, width, height), shown.revealed, e, width, height);
    if (!drawn || drawn->image.isNull()) return false;
    if (!TextRenderer::readyFrame(frame, width, height)) return false;

    // The block's lower-left corner to the origin, scaled, then to (x, y); in the frame's
    // top-left grid.
    const Placement place = placement(drawn->block, width, height);
    const double s = place.scale;
    const double pictureHeight = drawn->image.height();
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (factor < 0.999) painter.setOpacity(factor);
    painter.translate(place.x - drawn->block.x() * s,
                      frame.height() - place.y - (pictureHeight - drawn->block.y()) * s);
    painter.scale(s, s);
    painter.drawImage(QPointF(0, 0), drawn->image);
    return true;
}

QImage composite(std::span<const CaptionCue> cues, const ProjectStyle& style, const QImage& image,
                 double time, double width, double height) {
    QImage result = image;
    if (!drawOver(result, cues, style, time, width, height)) return image;
    return result;
}

} // namespace nembor::CaptionDrawing
