#pragma once

// The playable timeline of a project: tracks of segments in media ticks (1/600 s) that lay the
// kept parts of the untouched recording, the camera movie and frozen frames end to end on the
// output timeline, and the instructions that cut that timeline into spans for the compositor.
//
// Nothing here is decoded: a segment names a piece of a source movie (or nothing) and where it
// plays. A segment whose source length differs from its output length plays that piece scaled to
// fit; a frozen frame is a 1/60 s piece stretched over a card or a cut window.
//
// Plain values, made by CompositionBuilder on one thread; once made, any thread may read them.

#include "platform/media/MediaTime.h"
#include "render/RenderPlan.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace nembor {

// One piece of a track: `outputLength` ticks from `outputStart`, showing `sourceLength` ticks of
// the track's movie from `sourceStart`, or nothing (an empty segment).
struct CompositionSegment {
    MediaTime outputStart;
    MediaTime outputLength;
    std::optional<MediaTime> sourceStart; // none: the segment is empty
    MediaTime sourceLength;

    bool isEmpty() const { return !sourceStart; }
    MediaTime outputEnd() const { return outputStart + outputLength; }
    bool isScaled() const { return !isEmpty() && sourceLength != outputLength; }
    bool operator==(const CompositionSegment&) const = default;
};

struct CompositionTrack {
    enum class Kind { video, camera, held, recordingAudio, sound, music };

    int id = 0; // 1, 2, ... in the order the tracks were added
    Kind kind = Kind::video;
    QString file;                             // the movie or sound file the segments read
    int sourceTrack = 0;                      // position of the track among the file's tracks of its kind
    std::vector<CompositionSegment> segments; // in output order, without gaps from 0

    // Where the track ends on the output timeline.
    MediaTime end() const { return segments.empty() ? MediaTime{} : segments.back().outputEnd(); }

    // The source time (seconds) the track plays at output time `time`: nothing outside the track
    // and inside empty segments. A time at a segment's end belongs to the next segment.
    std::optional<double> sourceTimeAt(MediaTime time) const;

    void insertEmpty(MediaTime length);
    void insert(MediaTime sourceStart, MediaTime sourceLength);
    // Plays everything laid from output time `from` to the track's end over `outputLength`
    // instead: each segment's place and length scaled in proportion, in whole ticks.
    void scaleFrom(MediaTime from, MediaTime outputLength);
};

// The instruction of one output span: which tracks the compositor reads there and the plan every
// frame of the span is rendered from. Immutable once made.
struct NemborInstruction {
    MediaTime start;
    MediaTime end;
    int sourceTrackID = 0;
    std::optional<int> cameraTrackID;
    std::optional<int> heldTrackID; // only inside a cut transition window
    std::shared_ptr<const RenderPlan> plan;

    // Track ids in the order the compositor asks for them: source, camera, held.
    std::vector<int> requiredSourceTrackIDs() const;
};

struct Composition {
    std::vector<CompositionTrack> tracks; // video, recording audio, camera, held, then sounds and music
    MediaTime duration;                   // the total length: intro, kept ranges and outro
    QSize renderSize;
    int frameRate = 60;                          // frame duration 1/frameRate s
    std::vector<NemborInstruction> instructions; // in time order, covering 0 to duration

    const CompositionTrack* track(int id) const;
    const CompositionTrack* firstTrack(CompositionTrack::Kind kind) const;
    std::vector<const CompositionTrack*> tracksOf(CompositionTrack::Kind kind) const;
    // The instruction whose span holds `time` (start ≤ t < end), nothing outside every span.
    const NemborInstruction* instructionAt(MediaTime time) const;
    // The number of output frames: ceil(duration × frameRate).
    std::int64_t frameCount() const;
    // The time of frame `index`, to the nearest tick.
    MediaTime frameTime(std::int64_t index) const;
};

} // namespace nembor
