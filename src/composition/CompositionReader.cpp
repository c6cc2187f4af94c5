#include "composition/CompositionReader.h"

#include <future>
#include <vector>

namespace nembor {

namespace {

// Decoding threads for a track of pictures of `size`, read in time order. A recording decodes far
// faster than its frames render, and each decoding thread holds pictures of its own and takes its
// memory, whose pages fault in, as it decodes its first frames: at 2880 × 1800, four threads held
// the first frame back a quarter of a second, two decode 300 frames a second.
int decoderThreadsFor(QSize size) {
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels <= qint64(1920) * 1080) return 1;
    if (pixels <= qint64(3200) * 2000) return 2;
    return 4;
}

// A seek further than this ahead of the last time asked for counts as a jump.
constexpr double jumpAhead = 1.0;

} // namespace

std::expected<CompositionReader, MediaError> CompositionReader::open(const Composition& composition,
                                                                     Reading reading) {
    return open(composition, {}, reading);
}

std::expected<CompositionReader, MediaError> CompositionReader::open(const Composition& composition,
                                                                     Decoders spare, Reading reading) {
    CompositionReader reader(composition, reading);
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
        TrackDecoders decoders;
        decoders.inOrder = std::move(*opened);
        reader.readers.emplace(track.id, std::move(decoders));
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

std::expected<CompositorRequest, MediaError>
CompositionReader::request(MediaTime time, const VideoFrameReader::StopCheck& stop, Cores cores) {
    CompositorRequest request;
    request.instruction = composition->instructionAt(time);
    request.compositionTime = time;
    request.renderSize = composition->renderSize;
    if (!request.instruction) return request;
    struct Read {
        int id;
        TrackDecoders* decoders;
        const CompositionTrack* track;
        double at;
    };
    std::vector<Read> reads;
    for (const int id : request.instruction->requiredSourceTrackIDs()) {
        const CompositionTrack* track = composition->track(id);
        const auto found = readers.find(id);
        if (!track || found == readers.end()) continue;
        if (const std::optional<double> at = track->sourceTimeAt(time))
            reads.push_back({id, &found->second, track, *at});
    }
    // The decoder of each track. A decoder with every processor is for a large track alone (a
    // small one decodes fast enough on its own, and a held frame is decoded once).
    bool jumped = false;
    const auto decoderOf = [&](const Read& read) -> std::expected<VideoFrameReader*, MediaError> {
        TrackDecoders& decoders = *read.decoders;
        const bool jump =
            !decoders.lastTime || read.at < *decoders.lastTime || read.at > *decoders.lastTime + jumpAhead;
        jumped = jumped || jump;
        decoders.lastTime = read.at;
        const bool large = read.track->kind != CompositionTrack::Kind::held &&
                           decoderThreadsFor(decoders.inOrder->outputSize()) > 1;
        if (reading != Reading::seeking || !large) return decoders.inOrder.get();
        if (cores == Cores::every) {
            if (!decoders.everyCore) {
                VideoFrameReaderSettings settings;
                settings.videoTrack = read.track->sourceTrack;
                settings.decoderThreads = 0; // as many as the processors this process may use
                auto opened = VideoFrameReader::open(read.track->file, settings);
                if (!opened) return std::unexpected(opened.error());
                decoders.everyCore = std::move(*opened);
            }
            decoders.current = true;
        } else if (jump) {
            decoders.current = false;
        }
        return decoders.current ? decoders.everyCore.get() : decoders.inOrder.get();
    };
    const auto read = [&stop](VideoFrameReader* reader, double at) { return reader->pictureAt(at, stop); };
    std::vector<VideoFrameReader*> chosen;
    for (const Read& each : reads) {
        auto decoder = decoderOf(each);
        if (!decoder) return std::unexpected(decoder.error());
        chosen.push_back(*decoder);
    }
    // For a seek, every track but the first decodes on a thread of its own beside it: a seek of
    // the camera then costs no time on top of the recording's. Frames in time order decode one
    // track after the other, as each takes little: a thread started for every frame would wait
    // for a processor each time when other programs keep them busy. Each decoder is still used by
    // one thread at a time.
    std::vector<std::future<std::expected<DecodedPicture, MediaError>>> others;
    if (reading == Reading::seeking && (jumped || cores == Cores::every))
        for (std::size_t i = 1; i < reads.size(); ++i)
            others.push_back(std::async(std::launch::async, read, chosen[i], reads[i].at));
    std::optional<MediaError> failed;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        auto frame = i == 0 || others.empty() ? read(chosen[i], reads[i].at) : others[i - 1].get();
        if (!frame) {
            if (!failed) failed = frame.error();
            continue; // the others are still waited for: they use this reader's decoders
        }
        request.sourceFrames.emplace_back(reads[i].id, std::move(*frame));
        if (stop && stop() && others.empty()) break;
    }
    if (failed) return std::unexpected(*failed);
    return request;
}

} // namespace nembor
