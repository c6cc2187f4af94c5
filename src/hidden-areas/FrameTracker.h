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

    // An area's box moves only where its content went with its surroundings; where that cannot be
    // told, it holds. "Looks like" is contentLikeness: at the frame's own pixels, block by block
    // (about a character wide), the worst block deciding, so one character or digit apart is not
    // alike.
    //  - While the content at the box's place looks at least unmovedLikeness like the content last
    //    accepted, or that content was plain (isPlain: nothing to follow), the box holds without a
    //    search.
    //  - Otherwise the content is searched for around the box, and in the whole frame when it is not
    //    found clearly there, unless most of it (all but the worst mostlyShare of its blocks) still
    //    looks at least minimumLikeness like itself in place: then it went nowhere far. The box moves to the
    //    best place when that place is clear: it looks at least foundLikeness like the content last accepted,
    //    and by clearMargin more than any place away from it (a look-alike line, an empty field like the one
    //    typed into); when the content came there: the place looks more like it, by comingMargin, than what
    //    the same place showed in the frame last accepted (content that was there all along, as the empty
    //    field below one being typed into, does not pull the box); and when its surroundings came with it: a
    //    band around the new place that holds something looks at least agreeingSurroundings like the same
    //    band around the old place did (a scroll or a drag moves the rows or the window round the content
    //    too; a look-alike elsewhere has other things round it), or what lies round both places stayed where
    //    it was (content dragged over a still background). The moved box is accepted with its frame, set
    //    where the run's first content matches best within two pixels.
    //  - A box that holds counts as found while the content at its place still looks at least
    //    minimumLikeness like the content last accepted, or while a band round it stayed as it was
    //    (unmovedLikeness) and all but mostlyShare of its blocks still look minimumLikeness alike
    //    (digits typed into a display): content that scrolled out of view, or another line
    //    scrolled into its place, is lost there, not followed away, until it is found again.
    //  - Content that counted as found as it changed in place is kept as it was last seen at the
    //    box; when it has left the box and the content last accepted is not found, it is searched
    //    for by the same rule, judged against the frame it was seen in (a display typed into, then
    //    its window moved, with the window's title bar changed by the focus meanwhile).
    //
    // Measured in contentLikeness on frames at the recordings' own size: drawn frames of 320 × 180,
    // H.264 screen recordings of real programs at 1280 × 720 (terminals scrolled by lines and by
    // the wheel, a pager, windows dragged at 200 to 2000 px a second and resized, a prompt typed
    // into beside the secret), 1920 × 1080 and 2560 × 1440 (a sheet of card numbers and IBANs
    // scrolled by rows and columns, with a near copy of the secret, a list scrolled until the
    // secret leaves and back, keys one character apart scrolled into the secret's place, a chat):
    //  - content still in its place scores 0.88 and more (0.95 and more but in the list);
    //  - a line one character or digit apart scores 0.52 at most at 1080p (a list's row with one
    //    letter changed), 0.61 to 0.83 for 11 px text drawn at 320 × 180 (0.83 for "1" in the
    //    place of "i"); another line of the same kind 0.13 and less; the best place when the
    //    content is gone 0.52 at most;
    //  - content found where it moved scores 0.885 and more (a window dragged at 800 and 2000 px
    //    a second; 0.955 and more for scrolls), with the best other place at most 0.50, what the
    //    place showed before at most 0.42, and the surroundings 0.91 and more alike.
    static constexpr double foundLikeness = 0.8;
    static constexpr double clearMargin = 0.1;
    static constexpr double minimumLikeness = 0.8;
    static constexpr double comingMargin = 0.1;
    static constexpr double unmovedLikeness = 0.9;
    static constexpr double agreeingSurroundings = 0.6;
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
    bool lastFound_ = true;        // the last step's verdict
    bool inPlace_ = true;          // what the box showed at the last step was the content's latest look
    int lostSteps_ = 0;            // steps since the content was last found
    std::optional<Motion> motion_; // this step's, once measured
};

} // namespace nembor
