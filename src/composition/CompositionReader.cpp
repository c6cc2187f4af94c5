#include "composition/CompositionReader.h"

namespace nembor {

namespace {

// Decoding threads for a track of pictures of `size`. A recording decodes far faster than its
// frames render, and each decoding thread holds pictures of its own and takes its memory, whose
// pages fault in, as it decodes its first frames: at 2880 × 1800, four threads held the first
// frame back a quarter of a second, two decode 300 frames a second.
int decoderThreadsFor(QSize size) {
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= qint64(1920) * 1080) return 1;
    if (pixels <= qint64(3200) * 2000) return 2;
    return 4;
}

} // namespace

std::expected<CompositionReader, MediaError> CompositionReader::open(const Composition& composition) {
    return open(composition, {});
}

std::expected<CompositionReader, MediaError> CompositionReader::open(const Composition& composition,
                                                                     Decoders spare) {
    CompositionReader reader(composition);
    for (const CompositionTrack& track : composition.tracks) {
        using Kind = CompositionTrack::Kind;
        if (track.kind != Kind::video && track.kind != Kind::camera && track.kind != Kind::held) continue;
        if (auto kept = spare.extract({track.file, track.sourceTrack})) {
            reader.readers.emplace(track.id, std::move(kept.mapped()));
            continue;
        }
        VideoFrameReaderSettings settings;
        settings.videoTrack = track.sourceTrack;
        settings.decoderThreads = 2;
        auto opened = VideoFrameReader::open(track.file, settings);
        if (!opened) return std::unexpected(opened.error());
        // A track of another size opens again with its own threads (opening costs little).
        if (const int threads = decoderThreadsFor((*opened)->outputSize());
            threads != settings.decoderThreads) {
            settings.decoderThreads = threads;
            opened = VideoFrameReader::open(track.file, settings);
            if (!opened) return std::unexpected(opened.error());
        }
        reader.readers.emplace(track.id, std::shared_ptr<VideoFrameReader>(std::move(*opened)));
    }
    return reader;
}

CompositionReader::Decoders CompositionReader::takeDecoders() {
    Decoders decoders;
    for (const CompositionTrack& track : composition->tracks) {
        auto found = readers.find(track.id);
        if (found != readers.end()) decoders.emplace(std::pair{track.file, track.sourceTrack}, found->second);
    }
    readers.clear();
    return decoders;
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
