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
#include <optional>
#include <utility>

namespace nembor {

class CompositionReader {
public:
    // How the tracks are read.
    enum class Reading {
        // In time order (an export): each track's decoder has as few threads as keep up with
        // rendering frames one after another (each thread holds pictures of its own and makes the
        // first picture later), and the tracks a frame needs are read one after the other.
        inOrder,
        // Jumping about as well (a preview): the tracks a seek needs are read at the same time,
        // and a large track has a second decoder with a thread for every processor, for the
        // requests that ask for every core (see request()).
        seeking,
    };

    // Opens a decoder for every video, camera and held track of the composition; `composition`
    // must outlive the reader. Fails with the media layer's sentence.
    static std::expected<CompositionReader, MediaError> open(const Composition& composition,
                                                             Reading reading = Reading::inOrder);

    // A track's decoders: the one for reading in order, and the one with every processor, opened
    // the first time a request asks for it; `current` says which one read last.
    struct TrackDecoders {
        std::shared_ptr<VideoFrameReader> inOrder;
        std::shared_ptr<VideoFrameReader> everyCore;
        bool current = false;           // false: inOrder read last, true: everyCore
        std::optional<double> lastTime; // the source time last asked for
    };
    // Decoders by the file and the track of the file they read.
    using Decoders = std::map<std::pair<QString, int>, TrackDecoders>;
    // The same, taking the decoders of `spare` that read a track's file and track instead of
    // opening new ones: a decoder kept from an earlier reader is still where it last read, so
    // asking it for the same frame decodes nothing.
    static std::expected<CompositionReader, MediaError> open(const Composition& composition, Decoders spare,
                                                             Reading reading = Reading::inOrder);
    // Gives up the reader's decoders, for the next reader of the same files.
    Decoders takeDecoders();

    // Which decoder of a large track reads a request of a Reading::seeking reader.
    enum class Cores {
        // The one that read last while the requests go on in time order; a jump back or ahead
        // goes to the decoder in order, whose few threads start again quickly after each seek
        // (a scrub that seeks at every step).
        asBefore,
        // The one with every processor: a seek that rests, where the time to its picture is the
        // decoding from the key frame before it.
        every,
    };

    // The request for the frame at output time `time`: its instruction and the frames of the
    // tracks the instruction needs that have a picture there. Once `stop` returns true (asked
    // between decoded frames), decoding stops where it is and the request returned is not the one
    // asked for: the caller throws it away. The decoders stay usable.
    std::expected<CompositorRequest, MediaError>
    request(MediaTime time, const VideoFrameReader::StopCheck& stop = {}, Cores cores = Cores::asBefore);

private:
    CompositionReader(const Composition& laidOut, Reading how) : composition(&laidOut), reading(how) {}
    const Composition* composition;
    Reading reading;
    std::map<int, TrackDecoders> readers; // by track id
};

} // namespace nembor
