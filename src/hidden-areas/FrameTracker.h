#pragma once

// The state of one tracking run over its frames: the area's current box and what it follows.
// A new tracker for every run; it lives on the thread of its tracking call.

#include "hidden-areas/BlurTracking.h"

#include "platform/vision/ObjectTracker.h"

namespace nembor {

class FrameTracker {
public:
    FrameTracker(BlurFollow::Target target, const BlurTracking::FaceFinder& faces, const NormalizedBox& seed);

    // Moves the box on to the frame; true when the target was found in it. The run's first frame
    // only locks the face (faces) or keeps the seed (areas). Fails when the face finder fails.
    std::expected<bool, BlurTracking::Failure> step(const QImage& frame, bool isFirst);

    // An area's box follows its content; where that cannot be told, it holds, and where the content
    // is not at the box the time counts as lost. "Looks like" is contentLikeness: block by block
    // (about a character wide), the worst block deciding, so one character or digit apart is not
    // alike; only the rows that hold the content count, not the margin a person draws round it (a
    // sliver of the next line, a cursor moving along it). "What lies round" the box is the box with
    // a band as deep as it is high (8 to 48 px) on every side, compared with ringShare of its blocks
    // (the worst) not counting.
    //  - How what lay round the box in the last step's frame moved: to where it now looks most like
    //    itself. It stayed where that is its own place, or where its own place looks within
    //    clearMargin as alike (sparse surroundings, a form's plain parts, place themselves loosely);
    //    it moved where another place looks at least foundLikeness alike and by clearMargin more
    //    than its own place and any place away from it; it is unclear where two places look alike,
    //    and cannot be told where nothing looks foundLikeness alike.
    //  - While the content at the box's place looks at least unmovedLikeness like the content last
    //    accepted (or that content was plain: isPlain), the box holds without a search, unless what
    //    lies round it no longer mostly looks as in the last step (all but mostlyShare of its
    //    blocks at least minimumLikeness). Then, where the surroundings clearly moved, the content
    //    is where that move put it: the box goes there when the content is there, and is lost
    //    otherwise (a copy scrolled into the box's place is not the content); where the move is
    //    unclear, the box is lost; otherwise it holds.
    //  - Where nothing at the box changed since the last step (unmovedLikeness), the last verdict
    //    stands; while lost, the content is looked for around the box, and in the whole frame every
    //    lostSearchEvery steps.
    //  - Otherwise the content is searched for around the box, and in the whole frame when it is
    //    not found there, unless most of it still looks at least minimumLikeness like itself in
    //    place (it went nowhere far); after lostSearchAfter steps lost, the whole frame every
    //    lostSearchEvery steps only. The content's latest look (below) is looked for first, then the
    //    look last accepted. The best place found, at least foundLikeness alike, is taken:
    //      - when it is clear, by clearMargin more than any place away from it, and where the
    //        surroundings clearly moved, it lies within 4 pixels of where they put the content (a
    //        copy elsewhere is not it). Where the surroundings did not move, or cannot be told, they
    //        do not veto the only clear place (content dragged over a still background, a window
    //        moved while the recording was paused);
    //      - among places that look alike, the one where the surroundings' clear move put the
    //        content; where they did not clearly move, the one whose surroundings came with it (at
    //        least minimumLikeness alike, and by clearMargin more than the other's);
    //      - only where the content came there: the place looks more like it, by comingMargin, than
    //        the same place did in the frame that look was seen in (content that was there all
    //        along, as the empty field below one being typed into, does not pull the box);
    //      - and, while the latest look is still mostly at the box, only where the place shows the
    //        latest look too: a field typed into is still the field, and an empty field like the
    //        one drawn on (focused now) is not a move.
    //    The moved box is accepted with its frame, set where the run's first content matches best
    //    within two pixels.
    //  - A box that holds counts as found while its content still looks at least minimumLikeness
    //    like the look last accepted, or while a band round it stayed as it was (unmovedLikeness),
    //    its surroundings did not clearly move, and all but mostlyShare of its blocks still look
    //    minimumLikeness alike (digits typed into a display).
    //  - The content's latest look is what the box showed at the last step where it was found, where
    //    the latest look before it was still mostly there (a field that lost the focus), or where
    //    it changed in place since (its surroundings stayed: a field typed into); it is kept until
    //    the content is back at the box as accepted, or the box moves.
    //
    // Measured in contentLikeness on frames at the recordings' own size: drawn frames of 320 × 180
    // and 800 × 450, H.264 screen recordings of real programs at 1280 × 720 (terminals scrolled by
    // lines and by the wheel, a pager, windows dragged at 200 to 2000 px a second and resized, a
    // prompt typed into beside the secret), 1920 × 1080 and 2560 × 1440 (a sheet of card numbers
    // with a near copy of the secret, a list scrolled until the secret leaves and back, keys one
    // character apart scrolled into the secret's place, a chat), and recordings made by this
    // program's own recorder at 1920 × 1080 (a terminal line with a command typed under it and its
    // output scrolling it, a sign-in form typed into, a sheet whose clipped copy of the secret
    // scrolls into its place):
    //  - content still in its place scores 0.956 and more (0.996 and more with a command typed
    //    under it; 0.000 there before only the content's rows counted);
    //  - a line one character or digit apart scores 0.52 at most at 1080p, 0.56 for one letter of
    //    an area of half of each side of a 4K frame of 26 px text, 0.62 for a digit of 16 px text
    //    drawn at 640 px; another line of the same kind 0.13 and less;
    //  - content found where it moved scores 0.89 and more (a window dragged at 2000 px a second;
    //    0.956 and more for scrolls), with the best other place at most 0.65 (the sheet's near
    //    copy) and what the place showed before at most 0.61; the clipped copy of the secret scores
    //    0.947 to 0.954 beside the secret's 0.976 to 0.984, and the surroundings' move decides
    //    (0.987 and more alike where they went, 0.52 at most anywhere else);
    //  - after the focus left the field typed into, the empty, focused field beside it scores
    //    0.999 against the look drawn on, and is not taken: the field typed into is still there.
    static constexpr double foundLikeness = 0.8;
    static constexpr double clearMargin = 0.1;
    static constexpr double minimumLikeness = 0.8;
    static constexpr double comingMargin = 0.1;
    static constexpr double unmovedLikeness = 0.9;
    static constexpr double mostlyShare = 0.5;
    static constexpr double ringShare = 0.25;
    static constexpr int lostSearchAfter = 10;
    static constexpr int lostSearchEvery = 3;

    BlurFollow::Target target;
    NormalizedBox box;
    std::optional<NormalizedBox> face;     // the followed face, once locked
    std::optional<NormalizedBox> relation; // the box in units of the locked face's box
    bool isSeedFrameFailure = false;       // the run's first frame had no face over the box

private:
    std::expected<bool, BlurTracking::Failure> faceStep(const QImage& frame, bool isFirst);
    bool areaStep(const QImage& frame, bool isFirst);
    bool judge(const TrackingPicture& frame, const QImage& image);

    // The box with what lies round it: as deep as the box is high, within 8 to 48 pixels.
    static QRectF ringOf(const QRectF& r, const QImage& image);
    // Whether what lies round the box, and the box, mostly look as in the last step's frame.
    bool ringStayed(const TrackingPicture& frame, const QImage& image) const;
    // How what lay round the box (and the box) in the last step's frame moved into this one.
    struct Motion {
        enum Kind {
            unknown, // nothing round it looks as before
            stayed,  // it looks most like itself at its place (changed there, or not at all)
            unclear, // it looks like itself elsewhere, but about as much in another place
            moved    // it went by `by` (fractions), clearly
        } kind = unknown;
        QPointF by;
    };
    Motion surroundingsMotion(const TrackingPicture& frame, const QImage& image);
    // Where the surroundings of content still at its place moved: the box goes with them (true),
    // or the content is lost (false); absent when they did not move clearly.
    std::optional<bool> followSurroundings(const TrackingPicture& frame, const QImage& image);
    // Moves the box to where `content` (started on the box in `seenIn`) went in `frame`, when that
    // place is clear (see above); true when it moved. It is looked for around the box, and in the
    // whole frame when not found there and `far` allows. With `latest`, the place must also show
    // the content as the box showed it there.
    bool moveToContent(const TrackingPicture& frame, const QImage& image, const ObjectTracker& content,
                       const TrackingPicture& seenIn, bool far, const TrackingPicture* latest);
    void moveBox(const TrackingPicture& frame, const QRectF& to);
    void accept(const TrackingPicture& frame);

    const BlurTracking::FaceFinder& faces_;
    ObjectTracker object_; // started on the content last accepted
    ObjectTracker first_;  // started on the run's first content
    bool objectTried_ = false;
    TrackingPicture accepted_;     // the frame in which `box` was last accepted (areas)
    bool acceptedIsPlain_ = false; // the box held nothing to follow there
    ObjectTracker changed_;        // started on the content's latest look where it changed in place
    TrackingPicture changedIn_;    // the frame it was seen in (null when none)
    TrackingPicture previous_;     // the last step's frame
    bool inPlace_ = true;          // what the box showed at the last step was the content's latest look
    int lostSteps_ = 0;            // steps since the content was last found (0: the last step found it)
    std::optional<Motion> motion_; // this step's, once measured
};

} // namespace nembor
