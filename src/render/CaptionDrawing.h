#pragma once

// Captions over the output frames: the cue being spoken at a source time, described to the text
// renderer in the look of the style's caption style (a dark plate, or large bold outlined
// letters), with the word being said coloured or the words revealed as they are said, placed
// near the bottom of the frame's safe area, shrunk to fit it, and faded in and out over 0.08 s.
//
// Geometry is in frame pixels with the origin at the bottom-left corner, y upward.
//
// Stateless; any thread. Drawing goes through the text renderer's shared, locked cache.

#include "model/ProjectStyle.h"
#include "render/TextRenderer.h"
#include "model/CaptionCue.h"

#include <QImage>
#include <QRectF>

#include <optional>
#include <span>

namespace nembor::CaptionDrawing {

// The cue showing at source time t: the first in list order with start ≤ t < end; null for none.
const CaptionCue* activeCue(std::span<const CaptionCue> cues, double time);

// The text overlay that draws a cue in the style's caption look on a width × height frame: a
// label on a dark plate (classic, highlight, word by word) or a white title (bold), centred at the
// bottom, sized by the style's caption size and 1.25 times larger on a tall frame.
TextOverlay overlay(const CaptionCue& cue, const ProjectStyle& style, double width, double height);

// The text renderer's extra instructions for the style's captions (no highlight yet).
TextRenderer::Extra extra(const ProjectStyle& style);

// What of a cue's text shows at a time: the word being said (the last word that starts at or
// before time + 0.02 s) is highlighted in the highlight and bold styles, and ends the revealed
// text in the word-by-word style (0 characters before the first word); classic shows all.
struct Words {
    std::optional<TextRenderer::CharacterRange> highlight;
    std::optional<int> revealed; // absent: the whole text

    bool operator==(const Words&) const = default;
};
Words words(const CaptionCue& cue, CaptionStyle style, double time);

// The caption's opacity factor at a time: the smaller of (t − start) / 0.08 and (end − t) / 0.08,
// so 1 or more in the middle of a long cue and below 0 outside it.
double fade(const CaptionCue& cue, double time);

// Where a drawn text block goes: its lower-left corner at (x, y), scaled by `scale`.
struct Placement {
    double x = 0;
    double y = 0;
    double scale = 1;

    bool operator==(const Placement&) const = default;
};

// The block (its rectangle in the drawn picture; only its width matters) centred in the frame's
// safe area: at 7 % of the height on a frame used whole, else just above the safe area's bottom
// (4 % of the height higher on a tall frame, 2 % on another); shrunk to the safe area's width
// when wider, never enlarged.
Placement placement(const QRectF& block, double width, double height);

// Draws the caption showing at source time t into `frame`. A null frame is first made a
// transparent round(width) × round(height) picture, only when there is something to draw.
// False when nothing was drawn (no cue showing, fully faded, or no text picture).
bool drawOver(QImage& frame, std::span<const CaptionCue> cues, const ProjectStyle& style, double time,
              double width, double height);

// `image` with the caption showing at source time t drawn over it; `image` unchanged when none.
QImage composite(std::span<const CaptionCue> cues, const ProjectStyle& style, const QImage& image,
                 double time, double width, double height);

} // namespace nembor::CaptionDrawing
