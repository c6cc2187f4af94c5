#pragma once

// Finds where the picture content of a box went in a later frame, the way screen content moves:
// rigidly, by whole pixels, and often far between two frames (a scroll, a drag).
//
// Content is compared at the frame's own pixels, where the strokes of one character differ from
// another's: grey pixels, softened a little, with each row's mean taken out (the band that every
// line of text makes counts for nothing, the letters decide), compared block by block, less the
// patch's outermost pixels (the softening blends into them what lies round the patch). The blocks
// are about a character wide, and the worst block decides: a line that differs from the content
// in one character, a card number one digit apart, is not the content. Only the rows that hold
// the reference's content count: a box is drawn with a margin, and what lies in the margin (empty
// rows, a thin sliver of the line above or below, the top of a cursor on it) is not the content,
// so what appears in it or leaves it changes nothing. Content of more than about 0.6 million
// pixels (an area of half of each side of a 4K frame) is compared in a copy of the frames reduced
// by a whole factor, so that a step costs about what it does for such an area at 1920 × 1080.
//
// track() looks for the content in a reduced copy of the searched part of the frame first (cheap
// whatever the box's size), then places each of the best few coarse places within a few pixels at
// the frame's own scale and scores them there. It answers the best place together with the best
// score of a place away from it (half the content's size or more), so that the caller can tell a
// clear answer from one among look-alikes. Places where the box would reach past the frame's edge
// are scored on the part that the frame shows, down to half of the content.
//
// A tracker belongs to one thread at a time.

#include <QImage>
#include <QRectF>

#include <memory>
#include <optional>

namespace nembor {

// A frame made ready for comparing once: its grey picture, softened, and the reduced copies that
// searches ask for, kept while the picture lives. Cheap to copy; used on one thread at a time.
class TrackingPicture {
public:
    TrackingPicture();
    TrackingPicture(const QImage& frame); // NOLINT(google-explicit-constructor): a frame is one
    ~TrackingPicture();
    TrackingPicture(const TrackingPicture&);
    TrackingPicture& operator=(const TrackingPicture&);

    bool isNull() const;
    QSize size() const;

    struct Data;
    const Data& data() const { return *data_; }

private:
    std::shared_ptr<Data> data_;
};

struct TrackedObject {
    QRectF box;          // fractions of the frame, y downward; the box given, moved by whole pixels
    double likeness;     // 0 to 1: how much the content there looks like the content started from
    double elsewhere;    // 0 to 1: the best likeness of a place away from `box` (another peak)
    QRectF elsewhereBox; // that place (`box` when there is none)
};

class ObjectTracker {
public:
    ObjectTracker();
    ObjectTracker(ObjectTracker&&) noexcept;
    ObjectTracker& operator=(ObjectTracker&&) noexcept;
    ~ObjectTracker();

    // Starts from what `box` (fractions, y downward) holds in `frame`: the part of it inside the
    // frame. False when that is less than 2 × 2 pixels (a box outside the frame, or not finite).
    bool start(const TrackingPicture& frame, const QRectF& box);
    bool isStarted() const;

    enum class Search {
        nearby,    // the box's place and the places up to 2 pixels from it
        around,    // a window around the box: the box's place and as far again as its larger side
        wholeFrame // every place of the frame
    };

    // Where the content that the tracker was started on lies in `frame`, searched from `from`: a
    // box of the started box's size where the content is looked for. Absent when the tracker is not
    // started, the content was plain (nothing to find), or nowhere in the searched part of the
    // frame could hold it.
    // Places are scored as contentLikeness scores them, with `allowedToDiffer` of the blocks not
    // counting.
    std::optional<TrackedObject> track(const TrackingPicture& frame, const QRectF& from, Search search,
                                       double allowedToDiffer = 0) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// How much the content of `boxB` in `frameB` looks like that of `boxA` in `frameA` (boxes in
// fractions, y downward, of one size), 0 to 1: the measure that the tracker scores places by, at
// the frames' own scale, block by block, the worst block deciding. A different line of text, one
// character changed, or the same content a few pixels off, scores low. Where a box reaches past
// its frame's edge, only the part of the boxes that both frames show is compared. 0 when that part
// holds no pixels. With `allowedToDiffer` (0 to 1), that share of the blocks, the worst ones, does
// not count: how much the content looks like itself but for a few changed characters.
double contentLikeness(const TrackingPicture& frameA, const QRectF& boxA, const TrackingPicture& frameB,
                       const QRectF& boxB, double allowedToDiffer = 0);

// How much what lies around `boxB` in `frameB` looks like what lay around `boxA` in `frameA`: the
// bands above, below, left and right of the boxes (as deep as the box is high, within limits),
// each compared as contentLikeness compares. Content that moved with its surroundings (a scroll, a
// window dragged) has a band that scores high at its new place; a look-alike elsewhere, among
// other things, has none. The likeness of the band that looks most alike; absent when no band of
// `frameA` holds anything to compare (plain all round).
std::optional<double> surroundingsLikeness(const TrackingPicture& frameA, const QRectF& boxA,
                                           const TrackingPicture& frameB, const QRectF& boxB);

// Whether the box holds nothing to follow: a plain colour, or one with faint noise (its grey patch,
// reduced to at most 16 pixels on the longer side, varies by less than 2 levels of 255).
bool isPlain(const TrackingPicture& frame, const QRectF& box);

} // namespace nembor
