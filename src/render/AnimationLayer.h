#pragma once

// The drawable elements of one frame of a capture animation, a cut transition or an entrance,
// and their two renderers.
//
// Layer geometry is top-left, y downward, in points of the caller's drawing space (pixels for
// video); angles are degrees, counter-clockwise on screen for positive values; beam colours are
// 0–255, every alpha and opacity 0–1. A layer list is drawn first to last, later layers on top.
//
// `draw` paints a list into a bitmap context (the step flight and the settings preview);
// `image` renders one layer as a picture placed on a video canvas, for compositing over what
// lies below (callouts, cards, cut transitions). Both give the same look.
//
// Threads: both renderers may run on any thread at once. The only shared state is the one-entry
// cache of the hologram tint, read and replaced under its own lock; tinting runs outside it.

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <limits>
#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

namespace nembor {

// A picture placed on a canvas: its pixel (0, 0) lies on canvas pixel `topLeft` (top-left,
// y downward).
struct PlacedPicture {
    QImage image;
    QPoint topLeft;

    // Composites the picture over `canvas` (source-over), clipped to the canvas.
    void drawOver(QImage& canvas) const;
};

// A bitmap to draw layers into: `image` is (width × scale) × (height × scale) pixels; painting
// through `begin` uses points with the origin at the top-left.
struct BitmapContext {
    QImage image;
    double scale = 1;

    // Starts `painter` on the bitmap, scaled to points, with smooth sampling.
    void begin(QPainter& painter);
};

// Pixel size max(round(width × scale), 1) × max(round(height × scale), 1), transparent;
// absent when the bitmap cannot be made.
std::optional<BitmapContext> makeBitmapContext(double width, double height, double scale);

struct AnimationLayer {
    struct Picture {
        QRectF box;
        double radius = 0; // corner radius
        double card = 0;   // 0–1: opacity of the white card behind the picture
        double inset = 0;  // picture inset inside the box, showing the card as a border
        double opacity = 1;
        double shadow = 0; // 0–1: strength of the drop shadow
        double unit = 1;
        QRectF source{0, 0, 1, 1};          // the part of the picture shown, in fractions
        std::optional<double> visibleAbove; // when present, only the part above this y shows
        bool darkens = true;                // while not fully opaque the picture fades through black
        bool operator==(const Picture&) const = default;
    };
    struct Photo {
        QPointF center;
        QSizeF size;
        double angle = 0;
        double card = 0;
        double border = 0;
        double shadow = 0;
        double radius = 0;
        double opacity = 1;
        double unit = 1;
        bool operator==(const Photo&) const = default;
    };
    // The plain back of a card.
    struct Back {
        QRectF box;
        double radius = 0;
        double unit = 1;
        double opacity = 1;
        bool operator==(const Back&) const = default;
    };
    // A piece of the picture.
    struct Tile {
        QPointF center;
        QSizeF size;
        double angle = 0;
        QRectF source{0, 0, 1, 1};
        double opacity = 1;
        bool operator==(const Tile&) const = default;
    };
    // A white rectangle.
    struct Flash {
        QRectF rect;
        double alpha = 1;
        bool operator==(const Flash&) const = default;
    };
    // A dark rectangle with a round hole.
    struct Iris {
        QRectF rect;
        QPointF center;
        double radius = 0;
        bool operator==(const Iris&) const = default;
    };
    // A glowing circle outline.
    struct Ring {
        QPointF center;
        double radius = 0;
        double alpha = 1;
        double width = 1;
        double blur = 0;
        bool operator==(const Ring&) const = default;
    };
    struct Hologram {
        QRectF box;
        double opacity = 1;
        std::vector<double> offsets;                                   // horizontal shift of each of 18 bands
        double lines = 1;                                              // scan lines over the box height
        double visibleFrom = -std::numeric_limits<double>::infinity(); // shows only from this y down
        bool operator==(const Hologram&) const = default;
    };
    // A glowing line.
    struct Beam {
        QPointF from;
        QPointF to;
        double red = 255;
        double green = 255;
        double blue = 255;
        double alpha = 1;
        double width = 1;
        double blur = 0;
        bool operator==(const Beam&) const = default;
    };
    // A near-black rectangle.
    struct Shade {
        QRectF rect;
        double alpha = 1;
        bool operator==(const Shade&) const = default;
    };

    using Value = std::variant<Picture, Photo, Back, Tile, Flash, Iris, Ring, Hologram, Beam, Shade>;
    Value value;

    template <typename T>
    requires std::is_constructible_v<Value, T> AnimationLayer(T layer) : value(std::move(layer)) {}

    bool operator==(const AnimationLayer&) const = default;

    template <typename T> const T* as() const { return std::get_if<T>(&value); }

    // The layer with its opacity (or alpha) multiplied by `factor`. An iris has none: it stays
    // while the factor is above 0.0001 and becomes an invisible flash over its rectangle below.
    AnimationLayer fadedBy(double factor) const;

    // The layer with the corner radius of a picture, photo or back multiplied by `factor`.
    AnimationLayer withRadiusScaledBy(double factor) const;

    // Paints the layers in order through `painter`, whose transform maps layer points to the
    // device; `scale` is device pixels per point (shadow and glow sizes follow it). `picture` is
    // what pictures, photos, tiles and holograms show.
    static void draw(std::span<const AnimationLayer> layers, const QImage& picture, QPainter& painter,
                     double scale);

    // One layer rendered onto a canvas `canvasHeight` pixels high (layer coordinates are canvas
    // pixels). The picture is the one lying in `pictureRect` (bottom-left, y upward, canvas
    // pixels). Absent when there is nothing to draw.
    static std::optional<PlacedPicture> image(const AnimationLayer& layer, const QImage& picture,
                                              const QRectF& pictureRect, double canvasHeight);
};

} // namespace nembor
