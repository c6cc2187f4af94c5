#include "composition/Composition.h"

#include <algorithm>

namespace nembor {

std::optional<double> CompositionTrack::sourceTimeAt(MediaTime time) const {
    const auto after = std::ranges::upper_bound(segments, time, {}, &CompositionSegment::outputStart);
    if (after == segments.begin()) return std::nullopt;
    const CompositionSegment& segment = *std::prev(after);
    if (time >= segment.outputEnd() || segment.isEmpty()) return std::nullopt;
    const double into = (time - segment.outputStart).seconds();
    const double scale = segment.outputLength.value > 0
                             ? double(segment.sourceLength.value) / double(segment.outputLength.value)
                             : 1.0;
    return segment.sourceStart->seconds() + into * scale;
}

void CompositionTrack::insertEmpty(MediaTime length) {
    if (length.value <= 0) return;
    segments.push_back({end(), length, std::nullopt, length});
}

void CompositionTrack::insert(MediaTime sourceStart, MediaTime sourceLength) {
    if (sourceLength.value <= 0) return;
    segments.push_back({end(), sourceLength, sourceStart, sourceLength});
}

void CompositionTrack::scaleFrom(MediaTime from, MediaTime outputLength) {
    const MediaTime oldLength = end() - from;
    if (oldLength.value <= 0 || outputLength.value <= 0 || oldLength == outputLength) return;
    // Each boundary moves to from + (boundary - from) × new / old, rounded; so the pieces still
    // touch and the last one ends exactly at from + outputLength.
    auto moved = [&](MediaTime t) {
        const __int128 offset = __int128((t - from).value) * outputLength.value;
        const __int128 half = oldLength.value / 2;
        return from + MediaTime{std::int64_t((offset + half) / oldLength.value)};
    };
    for (CompositionSegment& segment : segments) {
        if (segment.outputStart < from) continue;
        const MediaTime start = moved(segment.outputStart);
        const MediaTime stop = moved(segment.outputEnd());
        segment.outputStart = start;
        segment.outputLength = stop - start;
    }
    std::erase_if(segments,
                  [](const CompositionSegment& segment) { return segment.outputLength.value <= 0; });
}

std::vector<int> NemborInstruction::requiredSourceTrackIDs() const {
    std::vector<int> ids{sourceTrackID};
    if (cameraTrackID) ids.push_back(*cameraTrackID);
    if (heldTrackID) ids.push_back(*heldTrackID);
    return ids;
}

const CompositionTrack* Composition::track(int id) const {
    const auto found = std::ranges::find(tracks, id, &CompositionTrack::id);
    return found == tracks.end() ? nullptr : &*found;
}

const CompositionTrack* Composition::firstTrack(CompositionTrack::Kind kind) const {
    const auto found = std::ranges::find(tracks, kind, &CompositionTrack::kind);
    return found == tracks.end() ? nullptr : &*found;
}

std::vector<const CompositionTrack*> Composition::tracksOf(CompositionTrack::Kind kind) const {
    std::vector<const CompositionTrack*> found;
    for (const CompositionTrack& t : tracks)
        if (t.kind == kind) found.push_back(&t);
    return found;
}

const NemborInstruction* Composition::instructionAt(MediaTime time) const {
    const auto after = std::ranges::upper_bound(instructions, time, {}, &NemborInstruction::start);
    if (after == instructions.begin()) return nullptr;
    const NemborInstruction& instruction = *std::prev(after);
    return time < instruction.end ? &instruction : nullptr;
}

std::int64_t Composition::frameCount() const {
    if (duration.value <= 0 || frameRate <= 0) return 0;
    // ceil(ticks × rate / 600) in integers.
    return (duration.value * frameRate + MediaTime::timescale - 1) / MediaTime::timescale;
}

MediaTime Composition::frameTime(std::int64_t index) const {
    return MediaTime::fromSeconds(double(index) / double(std::max(frameRate, 1)));
}

} // namespace nembor
