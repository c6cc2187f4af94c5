#pragma once

// Text overlays, caption lines, card titles and shortcut labels drawn into pictures for the frame
// renderer, in one of four styles (title, subtitle, lower third, label) with their plate or halo,
// shadows, highlight, outline, underline or marker, and the extra layers that the animated
// ("kinetic") styles need. Every size is a fraction of the frame's shorter side, so an overlay
// looks the same at every output size. The text is laid out by TextLayout; this type paints
// the layout's layers, caches them and places them in frames.
//
// Geometry in a Drawn (block, word rectangles, pieces, marks) has its origin at the picture's
// bottom-left corner, y upward, in pixels; the pictures themselves are top-left QImages.
//
// Threads: draw() may run on several frame threads at once. The shared cache's lock is held only
// for one lookup or one store; drawing runs outside it, so two threads may draw the same key
// together and the later store wins.

#include "model/RGBA.h"
#include "model/TextAppearance.h"
#include "model/TextOverlay.h"
#include "platform/core/BoundedCache.h"

#include <QImage>
#include <QRectF>
#include <QUuid>

#include <optional>
#include <vector>

namespace nembor {

class TextRenderer {
public:
    enum class Kinetic { words, panel, underline, marker };

    // Characters (user-perceived, not code units) from lowerBound up to, not including, upperBound.
    struct CharacterRange {
        int lowerBound = 0;
        int upperBound = 0;
        bool operator==(const CharacterRange&) const = default;
    };

    // Options beyond the overlay itself.
    struct Extra {
        std::optional<CharacterRange> highlight; // drawn in highlightColor
        RGBA highlightColor{1.0, 0.82, 0.1, 1.0};
        bool outlined = false;             // every glyph with a dark outline
        bool plain = false;                // no halo, lighter shadows
        std::optional<QString> fontFamily; // absent: the system font
        std::optional<Kinetic> kinetic;    // extra layers for an animated style
        bool operator==(const Extra&) const = default;
    };

    // One word on one line, for the words animation.
    struct Piece {
        int word = 0;
        QRectF rect;    // the word's rectangle in the drawn picture
        QImage image;   // the word's glyphs with their shadow
        QPointF origin; // where the bottom-left corner of `image` lies in the drawn picture
    };

    struct Drawn {
        QImage image;                   // everything: plate or halo, underline or marker, text
        QRectF block;                   // the text block (the plate's rectangle) inside image
        std::vector<QRectF> words;      // per word index the union of its rectangles (kinetic only)
        std::optional<QImage> backdrop; // the plate or halo alone (words and panel)
        std::optional<QImage> letters;  // the text alone (panel)
        std::vector<Piece> pieces;      // one per word and line (words)
        std::vector<QRectF> marks;      // what a sweep reveals: underline, marker bars or panel
    };

    // The overlay drawn for a frame of width x height pixels (both must be finite), with the first
    // `revealed` characters showing (absent: all of them). Absent when the picture would be 16384
    // pixels or more on a side or cannot be made. Results come from and go to the shared cache.
    static std::optional<Drawn> draw(const TextOverlay& overlay, std::optional<int> revealed,
                                     const Extra& extra, double width, double height);

    // The same without the cache.
    static std::optional<Drawn> render(const TextOverlay& overlay, std::optional<int> revealed,
                                       const Extra& extra, double width, double height);

    // `background` (a frame-sized picture) with the overlay drawn over it as `appearance` has it at
    // this moment: revealed letters, word pieces, sweeps, scale, shift, blur and opacity. The
    // background unchanged when the overlay is invisible or cannot be drawn.
    static QImage composite(const TextOverlay& overlay, const TextAppearance& appearance,
                            const QImage& background, const std::optional<QString>& fontFamily, double width,
                            double height);

    // The same drawn straight into `frame`, so that several layers share one picture. A null
    // frame is first made a transparent round(width) x round(height) picture, only when there is
    // something to draw. False when nothing was drawn (the frame is then untouched).
    static bool drawOver(QImage& frame, const TextOverlay& overlay, const TextAppearance& appearance,
                         const std::optional<QString>& fontFamily, double width, double height);

    // Makes a null `frame` a transparent round(width) x round(height) picture and puts any other in
    // the picture format: the canvas that drawOver() and the other overlay layers draw into. False
    // when there is no picture to be had (a size below half a pixel, or 16384 or more).
    static bool readyFrame(QImage& frame, double width, double height);

    // The layers an overlay's animation needs: words for words, underline for underline, for
    // marker a panel on a plate and marker bars otherwise; absent for every other animation.
    static std::optional<Kinetic> kinetic(const TextOverlay& overlay);

    // Where a block of that size goes in the frame (bottom-left origin), by the overlay's
    // horizontal and vertical placement, with a margin of 0.06 of the frame's shorter side.
    static QRectF placement(const TextOverlay& overlay, double blockWidth, double blockHeight,
                            double frameWidth, double frameHeight);

    // The style's unit H: the shorter side times the style's first-line factor times the size.
    static double unit(TextOverlay::Style style, double size, double frameWidth, double frameHeight);

    struct Key {
        QUuid id;
        QString text;
        TextOverlay::Style style = TextOverlay::Style::title;
        RGBA color;
        double size = 1;
        TextOverlay::Horizontal horizontal = TextOverlay::Horizontal::center;
        int width = 0;
        int height = 0;
        int revealed = -1; // -1: everything shows
        Extra extra;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    // The pictures already drawn; emptied whole before a store once it holds more than 400.
    static constexpr std::size_t cacheBound = 400;
    using Cache = BoundedCache<Key, Drawn, KeyHash>;
    static Cache& cache();
};

} // namespace nembor
