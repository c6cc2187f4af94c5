#pragma once

// The small decisions of one output frame that the frame renderer makes before it draws: which
// card a frame shows, whether a camera layout leaves room for an inset screen, the shutter of
// motion blur, and where the logo and the speed badge go.
//
// Geometry is output pixels with the origin at the frame's bottom-left, y upward.
// Pure functions that allocate nothing; any thread.

#include "model/ProjectLogo.h"
#include "render/RenderPlan.h"

#include <QRectF>
#include <QSizeF>

#include <optional>

namespace nembor {

namespace FrameStages {

// A frame of an intro or outro card and the time into the card.
struct CardFrame {
    enum class Card { intro, outro };
    Card card = Card::intro;
    double time = 0;

    bool operator==(const CardFrame&) const = default;
};

// The card that output time `time` shows: the intro strictly before the intro's end, the outro
// from duration − outro on (timed from the start of the last outro transition window when there
// is one, so that the card already runs during it); nothing between them or without the card.
std::optional<CardFrame> cardAt(const RenderPlan& plan, double time);

// True when a camera layout's screen frame fills a width × height frame (within half a pixel),
// so that the screen is drawn over the whole frame rather than as an inset.
bool coversFrame(const QRectF& screen, double width, double height);

// Seconds the shutter of motion blur stays open: the style's motionBlur (0–1) × the playback
// rate (1–4) / the frame rate (at least 1).
double shutter(double motionBlur, double rate, int frameRate);

// Where the logo picture of size `picture` goes: its height 3–30 % of the frame's shorter side as
// the logo's size asks, 4 % of the shorter side from the edges it sits at.
QRectF logoRect(const ProjectLogo& logo, QSizeF picture, double width, double height);

// The speed badge's height: 5 % of the frame's shorter side, rounded.
int badgeHeight(double width, double height);

// Where a badge of size `badge` goes: the top right corner 4 % of the shorter side in, or the top
// left when the drawn camera (grown by half that margin) would touch it.
QRectF badgeRect(QSizeF badge, double width, double height, const std::optional<QRectF>& drawnCamera);

} // namespace FrameStages

} // namespace nembor
