#pragma once

// Where the camera bubble sits in the output frame over time: a list of moves, each a source time
// at which the bubble starts gliding to one of nine places. Usually one move, the style's place.
// Also the bubble's geometry: its rectangle at a place and at any time.
//
// Rectangles are output pixels with the origin at the bottom-left corner of the frame, y upward:
// the top row lies near the largest y.
//
// A plain value. bubbleRect and bubbleRectAt are pure, allocate nothing and are called for every
// frame from any thread without locks.

#include "model/CameraShape.h"
#include "model/ProjectStyle.h"
#include "model/TextPlacement.h"
#include "render/CameraTrack.h"
#include "render/ScreenLayout.h"

#include <QRectF>
#include <QtGlobal>

#include <span>
#include <vector>

namespace nembor {

struct CameraPlacement {
    // One of the nine places: a column and a row of the frame.
    struct Place {
        TextHorizontal horizontal = TextHorizontal::trailing;
        TextVertical vertical = TextVertical::bottom;

        bool operator==(const Place&) const = default;
    };

    struct Move {
        double time = 0; // source seconds at which the bubble starts moving to the place
        Place place;

        bool operator==(const Move&) const = default;
    };

    // What the bubble's geometry takes from the project style: its size (fraction of the frame's
    // shorter side), its shape and its home place.
    struct Bubble {
        double size = 0.26;
        CameraShape shape = CameraShape::circle;
        Place home;

        bool operator==(const Bubble&) const = default;

        // The bubble fields of a project style.
        static Bubble of(const ProjectStyle& style) {
            return {style.cameraSize, style.cameraShape, Place{style.cameraHorizontal, style.cameraVertical}};
        }
    };

    static constexpr double moveLength = 0.5; // seconds a move takes

    std::vector<Move> moves; // in time order; the first at time 0

    bool operator==(const CameraPlacement&) const = default;

    // The single move to the home place at time 0.
    static CameraPlacement fixed(Place home) { return {{Move{0, home}}}; }

    // The bubble at a place of a width × height frame: kept inside the frame's safe area, its
    // nominal size clamped to 8–60 % of the shorter side and to 90 % of the safe area, a wide
    // camera 16:9, held off the edges by a margin.
    static QRectF bubbleRect(const Bubble& bubble, Place place, double width, double height);

    // The bubble at source time t: each move glides from where the bubble is to the move's place
    // over moveLength with an ease-in-out; a move that begins while another is under way starts
    // from the bubble's current rectangle. Without moves the bubble stays at its home place.
    QRectF bubbleRectAt(const Bubble& bubble, double t, double width, double height) const;

    // The corners the bubble may move to from home, best first: the nearest on the 3 × 3 grid,
    // then one in the same row, then top-left, top-right, bottom-left, bottom-right. Home is left
    // out.
    static std::vector<Place> alternatives(Place home);

    // The moves that keep the bubble out of the way: on a grid of 0.1 s over the recording, the
    // bubble's zone (its rectangle grown by 6 % of the frame's shorter side) is blocked by the
    // pointer (when shown) and by the focus of a zoom deeper than 1.05 × the reframing's base
    // scale. A blocked bubble moves to the first free place 0.8 s ahead, but holds at least 1.5 s
    // after a move while the trouble is only ahead; it returns home after 1.5 s once home stays
    // free for 1.5 s. The pointer positions are the cursor track's (120 per second); layout is
    // the recording's place in the width × height output.
    static CameraPlacement automatic(const Bubble& bubble, bool showCursor, const CameraTrack& camera,
                                     std::span<const double> xs, std::span<const double> ys,
                                     const ScreenLayout& layout, double width, double height, double duration,
                                     double baseScale);
};

// Hashed from the stored names of both fields.
size_t qHash(const CameraPlacement::Place& place, size_t seed = 0) noexcept;

} // namespace nembor
