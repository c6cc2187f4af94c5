#pragma once

// The keyboard shortcut label: for 1.2 s after a recorded shortcut press, its keys (such as
// Ctrl+Shift+K) pop in as a label near the bottom of the frame and fade out; a newer press cuts the
// label short at once.
//
// Stateless pure functions. The label is drawn through the text renderer's shared, locked cache.
// active() runs for every frame on the compositor's concurrent queue
// and allocates nothing; the label's overlay carries an identity fixed by the press, so the text
// renderer's cache recognises the same label from frame to frame.

#include "model/PointerLog.h"
#include "model/ProjectStyle.h"
#include "model/TextOverlay.h"

#include <QImage>
#include <QPointF>
#include <QString>

#include <optional>
#include <span>

namespace nembor {

struct ShortcutOverlay {
    static constexpr double showLength = 1.2; // seconds a label shows after its press

    struct Active {
        std::size_t index = 0; // of the press in the list given to active()
        double time = 0;       // of the press, source seconds
        QString keys;
        double opacity = 0; // 0–1
        double scale = 1;   // the pop: rises past 1 and settles at 1

        bool operator==(const Active&) const = default;
    };

    // The label showing at source time t, from the presses in time order; nothing when none shows.
    static std::optional<Active> active(std::span<const ShortcutPress> presses, double t);

    // The shown text of a key combination as the pointer log writes it (⌃⌥⇧⌘ and the key): each
    // leading modifier symbol by the key's name (Ctrl, Alt, Shift, Super) and the rest as separate
    // pieces joined by "+", as the desktop writes shortcuts: "⌃⇧K" shows "Ctrl+Shift+K".
    static QString label(const QString& keys);

    // 1.25 for a tall output (width × 1.2 < height), else 1: the label's size factor.
    static double sizeFactor(double width, double height);

    // The text overlay that draws the label of a press in a width × height frame: a centred plate
    // at the bottom. Its id depends only on the press, the same on every frame.
    static TextOverlay labelOverlay(const ShortcutPress& press, double width, double height);

    // Where the drawn label picture's lower-left corner goes (origin bottom-left): centred, at
    // 24 % of a tall output's height or 7 % of another's, raised above a caption that shows.
    static QPointF labelOrigin(double pictureWidth, double width, double height, bool captionShowing);

    // Draws the label showing at source time t into `frame` (width × height output): the label's
    // overlay through the text renderer's cache, placed by labelOrigin (raised when one of the
    // style's captions shows), popped about its centre and faded. A null frame is first made a
    // transparent round(width) × round(height) picture, only when there is something to draw.
    // False when nothing was drawn.
    static bool drawOver(QImage& frame, std::span<const ShortcutPress> presses, const ProjectStyle& style,
                         double t, double width, double height);

    // `image` with the label showing at source time t drawn over it; unchanged when none shows.
    static QImage composite(std::span<const ShortcutPress> presses, const ProjectStyle& style,
                            const QImage& image, double t, double width, double height);
};

} // namespace nembor
