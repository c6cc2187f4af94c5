#pragma once

// The button of a title card: the card's action words in a filled capsule ("pill") with a soft
// shadow, sized to the output frame, and its short scene on the card: the pill pops in, a drawn
// pointer glides in from the lower right, presses the pill (which dips and darkens), a ring
// spreads from the click and the pointer fades away.
//
// Geometry has its origin at the bottom-left corner, y upward, in output pixels; pictures are
// top-left QImages.
//
// Threads: drawn() and composite() run on the compositor's concurrent frame threads. The shared
// cache's lock is held only for one lookup or one store; drawing runs outside it (two threads may
// draw the same key and both store; the results are equal). The pointer and ring pictures are the
// renderer's built-in ones, made once on first use and read-only after.

#include "model/RGBA.h"
#include "platform/core/BoundedCache.h"
#include "render/CursorArtwork.h"

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

namespace nembor {

class ActionButton {
public:
    struct Drawn {
        QImage image; // the pill with its shadow
        QRectF pill;  // the capsule inside image (bottom-left origin); image has a margin around it
    };

    struct Motion {
        double pillOpacity = 0;
        double pillScale = 1;
        double pressDepth = 0;
        double pointerTravel = 0;
        double pointerOpacity = 0;
        std::optional<double> ringProgress; // absent: no ring shows
    };

    // The pill for the words on a frame of that size, through the shared cache; absent only when
    // drawing fails.
    static std::optional<Drawn> drawn(const QString& words, const RGBA& color,
                                      const std::optional<QString>& fontFamily, double frameWidth,
                                      double frameHeight);
    // The same without the cache.
    static std::optional<Drawn> render(const QString& words, const RGBA& color,
                                       const std::optional<QString>& fontFamily, double frameWidth,
                                       double frameHeight);

    // The pill's height on a frame of that size: 7.5 % of the shorter side, at least 12 pixels.
    static int pillHeight(double frameWidth, double frameHeight);

    // The scene at `time` seconds into a card of `length` seconds (timed for 3.5 s cards, faster
    // on shorter ones).
    static Motion motion(double time, double length);

    // `onto` (a frame-sized picture) with the pill centred near (x, y) (moved by whole pixels), the
    // click ring and the pointer over it as the scene at `time` has them. A picture moved in is
    // drawn on in place.
    static QImage composite(const Drawn& drawn, QImage onto, double x, double y, double time, double length,
                            double frameWidth, double frameHeight);

    // The built-in arrow and click ring that the scene draws, made once and kept.
    static const CursorArtwork& pointerArtwork();
    static const CursorArtwork& ringArtwork();

    struct Key {
        QString words;
        RGBA color;
        std::optional<QString> fontFamily;
        int width = 0;
        int height = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    // The pills already drawn; emptied whole before a store once it holds more than 40.
    static constexpr std::size_t cacheBound = 40;
    using Cache = BoundedCache<Key, Drawn, KeyHash>;
    static Cache& cache();
};

} // namespace nembor
