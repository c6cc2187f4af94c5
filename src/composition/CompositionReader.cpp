#include "composition/CompositionReader.h"

namespace nembor {

namespace {
constexpr int decoderThreads = 4;
} // namespace

std::expected<CompositionReader, MediaError> CompositionReader::open(const Composition& composition) {
    CompositionReader reader(composition);
    for (const CompositionTrack& track : composition.tracks) {
        using Kind = CompositionTrack::Kind;
        if (track.kind != Kind::video && track.kind != Kind::camera && track.kind != Kind::held) continue;
        VideoFrameReaderSettings settings;
        settings.videoTrack = track.sourceTrack;
        // A recording decodes far faster than its frames render: a few decoding threads keep
        // ahead, and hold fewer pictures than one per core.
        settings.decoderThreads = decoderThreads;
        auto opened = VideoFrameReader::open(track.file, settings);
        if (!opened) return std::unexpected(opened.error());
        reader.readers.emplace(track.id, std::shared_ptr<VideoFrameReader>(std::move(*opened)));
    }
    return reader;
}

std::expected<CompositorRequest, MediaError> CompositionReader::request(MediaTime time) {
    CompositorRequest request;
    request.instruction = composition->instructionAt(time);
    request.compositionTime = time;
    request.renderSize = composition->renderSize;
    if (!request.instruction) return request;
    for (const int id : request.instruction->requiredSourceTrackIDs()) {
        const CompositionTrack* track = composition->track(id);
        const auto reader = readers.find(id);
        if (!track || reader == readers.end()) continue;
        const std::optional<double> at = track->sourceTimeAt(time);
        if (!at) continue;
        auto frame = reader->second->pictureAt(*at);
        if (!frame) return std::unexpected(frame.error());
        request.sourceFrames.emplace_back(id, std::move(*frame));
    }
    return request;
}

} // namespace nembor
