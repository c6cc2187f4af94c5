#pragma once

// The text of an overlay laid out for one frame size, before anything is painted: the styled text
// (per line font and colour, highlight, outline, the characters not yet revealed), its lines
// measured within the frame, the text block with the picture that holds it and its plate or halo,
// and for the animated styles every word's rectangle on every line and what a sweep reveals
// (underline, marker bars or panel). TextRenderer paints from it.
//
// Geometry has its origin at the picture's bottom-left corner, y upward, in pixels, like
// TextRenderer::Drawn; down() turns a rectangle into the pictures' top-left grid.
//
// Threads: a layout belongs to the thread that made it.

#include "model/RGBA.h"
#include "model/TextOverlay.h"
#include "platform/text/WordSegmenter.h"
#include "render/TextRenderer.h"

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

namespace nembor {

class TextLayout {
public:
    // What every UTF-16 position of the text is drawn with.
    struct Attributes {
        int line = 0; // the text's line ("\n"-separated) the position belongs to
        bool highlighted = false;
        bool hidden = false;
        bool operator==(const Attributes&) const = default;
    };

    struct Word {
        int word = 0;
        TextRange range;
        QRectF rect;
    };

    struct Line {
        QTextLine line;
        QPointF origin; // baseline start
        double fontSize = 0;
        std::vector<Word> words;
    };

    // A style's font sizes (fractions of the frame's shorter side, first line and later lines) and
    // weights.
    struct StyleMetrics {
        double firstFactor;
        double laterFactor;
        double firstWeight;
        double laterWeight;
    };
    static StyleMetrics metricsOf(TextOverlay::Style of);

    // The overlay laid out for a width x height frame with the first `revealed` characters showing
    // (absent: all). Absent when a size is not finite, or the picture would be 16384 pixels or more
    // on a side or less than one.
    static std::optional<TextLayout> make(const TextOverlay& overlay, std::optional<int> revealed,
                                          const TextRenderer::Extra& extra, double width, double height);

    // The font size, font and colour of the text's line `line` (a lower third's later lines are
    // smaller and fainter).
    double lineSize(int line) const;
    QFont lineFont(int line) const;
    RGBA lineColor(int line) const;

    // A rectangle in the pictures' top-left grid.
    QRectF down(const QRectF& r) const {
        return QRectF(r.x(), pictureHeight - r.y() - r.height(), r.width(), r.height());
    }

    TextOverlay::Style style = TextOverlay::Style::title;
    StyleMetrics metrics{};
    double shorterSide = 0; // the frame's
    double size = 1;        // the overlay's size
    std::optional<QString> fontFamily;
    bool plate = false; // the style sits on a plate (else a halo for light text)
    double unit = 0;    // H, the style's unit
    RGBA textColor;
    bool lightText = false;
    std::vector<Attributes> attributes; // per UTF-16 position
    std::unique_ptr<QTextLayout> layout;

    double textHeight = 0;
    double innerX = 0; // the plate's inner margins
    double innerY = 0;
    double bar = 0; // a lower third's accent bar
    int pictureWidth = 0;
    int pictureHeight = 0;
    QRectF block;     // the plate's rectangle
    QRectF textFrame; // the lines' rectangle
    QPointF layoutAt; // where the layout is drawn, top-left grid

    // Only for the animated styles:
    std::vector<Line> lines;
    std::vector<TextRange> wordRanges;
    std::optional<QRectF> underline;
    std::vector<QRectF> markerBars;
    std::vector<QRectF> marks; // what a sweep reveals
};

} // namespace nembor
