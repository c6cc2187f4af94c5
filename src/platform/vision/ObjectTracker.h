#pragma once

// Finds where the picture content of a box went in a later frame, the way screen content moves:
// rigidly, by whole pixels, and often far between two frames (a scroll, a drag).
//
// The content is compared at the frame's own scale, where two different lines of text differ: by
// the normalised cross-correlation of grey pixels, softened a little and with each row's mean taken
// out, so that the band every line of text makes counts for nothing and the letters decide
// (OpenCV's matchTemplate). track() scores every place of a search window around the box it is
// given, or of the whole frame, and answers the best place together with the best score of any
// place away from it (half the content's size or more), so that the caller can tell a clear answer
// from one among look-alikes. Around a box at or near the frame's edge, places where the box would
// reach past the edge are scored on the part that the frame shows, down to half of the content.
//
// A tracker belongs to one thread at a time.

#include <QImage>
#include <QRectF>

#include <memory>
#include <optional>

namespace nembor {

struct TrackedObject {
    QRectF box;       // fractions of the frame, y downward; the box given, moved by whole pixels
    double likeness;  // 0 to 1: how much the content there looks like the content started from
    double elsewhere; // 0 to 1: the best likeness of a place away from `box` (another peak)
};

class ObjectTracker {
public:
    ObjectTracker();
    ObjectTracker(ObjectTracker&&) noexcept;
    ObjectTracker& operator=(ObjectTracker&&) noexcept;
    ~ObjectTracker();

    // Starts from what `box` (fractions, y downward) holds in `frame`: the part of it inside the
    // frame. False when that is less than 2 × 2 pixels.
    bool start(const QImage& frame, const QRectF& box);
    bool isStarted() const;

    enum class Search {
        nearby,    // the box's place and the places up to 2 pixels from it
        around,    // a window around the box: the box's place and as far again as its larger side
        wholeFrame // every place wholly inside the frame
    };

    // Where the content that the tracker was started on lies in `frame`, searched from `from`: a
    // box of the started box's size where the content is looked for. Absent when the tracker is not
    // started, the content was plain (nothing to find), or nowhere in the searched part of the
    // frame could hold it.
    std::optional<TrackedObject> track(const QImage& frame, const QRectF& from, Search search) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How much the content of `boxB` in `frameB` looks like that of `boxA` in `frameA` (boxes in
// fractions, y downward, of one size), 0 to 1: the correlation that the tracker scores places by,
// on grey copies of the two patches at the frames' own scale. A different line of text, or the
// same content a few pixels off, scores low. Where a box reaches past its frame's edge, only the
// part of the boxes that both frames show is compared. 0 when that part holds no pixels.
double contentLikeness(const QImage& frameA, const QRectF& boxA, const QImage& frameB, const QRectF& boxB);

// Whether the box holds nothing to follow: a plain colour, or one with faint noise (its grey patch,
// reduced to at most 16 pixels on the longer side, varies by less than 2 levels of 255).
bool isPlain(const QImage& frame, const QRectF& box);

} // namespace nembor
