#pragma once

// The full picture of an intro or outro card for one output frame: the project's background with
// a soft glow, an optional logo, the card's title and subtitle and the outro's button with its
// pointer, rising and fading into place or carried in by the card's entrance.
//
// Geometry has its origin at the frame's bottom-left corner, y upward, in output pixels; W and H
// are the frame's width and height and N = min(W, H).
//
// Threads: draw() runs on the compositor's concurrent frame threads, several cards at once. It
// shares only the fixed identifier table (made once, read-only after), the text renderer's and
// the button's caches and the wallpaper lightness lookup, each behind its owner's lock, and the
// button's built-in pointer and ring pictures (made once, read-only after).

#include "model/RGBA.h"
#include "model/TextOverlay.h"
#include "model/TitleCard.h"
#include "model/TitleCardContent.h"
#include "render/ActionButton.h"
#include "render/WallpaperRenderer.h"

#include <QImage>
#include <QUuid>

#include <optional>

namespace nembor {

class TitleCardRenderer {
public:
    // What a card takes from the project style.
    struct Look {
        WallpaperRenderer::Style background;
        std::optional<QString> fontFamily; // absent: the system font

        // The card fields of a project style.
        static Look of(const ProjectStyle& style) {
            return {WallpaperRenderer::Style::of(style), style.fontFamily};
        }
    };

    struct OverlayIDs {
        QUuid title;
        QUuid subtitle;
    };
    // The fixed identifiers of a role's title and subtitle, so that the text renderer's cache
    // recognises them from frame to frame.
    static const OverlayIDs& overlayIDs(TitleCard::Role role);

    // The card's text colour on the look's background: near-black (0.08, 0.08, 0.1) when the
    // background's luma is above 0.62, else white.
    static RGBA textColor(const WallpaperRenderer::Style& background);

    // The title and subtitle overlays of a card on a frame of that size.
    static TextOverlay titleOverlay(const TitleCardContent& content, const RGBA& color, double width,
                                    double height);
    static TextOverlay subtitleOverlay(const TitleCardContent& content, const RGBA& color);

    // The entrance's length for the content: lift 0.8 s, card and flip 0.85 s, polaroid 1 s,
    // hologram 1.2 s, at most half the card; 0 for none or a card without length.
    static double entranceLength(const TitleCardContent& content);

    // The card at `time` seconds since it began, for a width x height frame (a picture of that size,
    // rounded). `logo` is drawn above the texts when given and not empty; `background` is the
    // frame's background (made from the look when absent). During the entrance the pieces (with
    // the backdrop behind them for card and polaroid) are carried in by the entrance's layers.
    static QImage draw(const TitleCardContent& content, const Look& look, const std::optional<QImage>& logo,
                       const std::optional<QImage>& background, double time, double width, double height);
};

} // namespace nembor
