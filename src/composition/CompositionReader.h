#pragma once

// Reads the source frames of a composition's video tracks (recording, camera, held frames) at
// successive output times and makes the compositor's request for each. Every track has its own
// decoder, so reading frames in time order decodes forward and never seeks per frame; a frozen
// frame is decoded once and handed out again. The frames stay as decoded: each converts on the
// thread that renders its request, so that conversions run on several threads at once.
//
// A reader belongs to one thread at a time (its decoders do); it holds no locks.

#include "composition/Composition.h"
#include "composition/NemborCompositor.h"
#include "platform/media/MediaError.h"
#include "platform/media/VideoFrameReader.h"

#include <expected>
#include <map>
#include <memory>
#include <utility>

namespace nembor {

class CompositionReader {
public:
    // Opens a decoder for every video, camera and held track of the composition; `composition`
    // must outlive the reader. Fails with the media layer's sentence.
    static std::expected<CompositionReader, MediaError> open(const Composition& composition);

    // Decoders by the file and the track of the file they read.
    using Decoders = std::map<std::pair<QString, int>, std::shared_ptr<VideoFrameReader>>;
    // The same, taking the decoders of `spare` that read a track's file and track instead of
    // opening new ones: a decoder kept from an earlier reader is still where it last read, so
    // asking it for the same frame decodes nothing.
    static std::expected<CompositionReader, MediaError> open(const Composition& composition, Decoders spare);
    // Gives up the reader's decoders, for the next reader of the same files.
    Decoders takeDecoders();

    // The request for the frame at output time `time`: its instruction and the frames of the
    // tracks the instruction needs that have a picture there.
    std::expected<CompositorRequest, MediaError> request(MediaTime time);

private:
    explicit CompositionReader(const Composition& laidOut) : composition(&laidOut) {}
    const Composition* composition;
    std::map<int, std::shared_ptr<VideoFrameReader>> readers; // by track id
};

} // namespace nembor
