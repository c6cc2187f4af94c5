#include "platform/media/MovieAsset.h"

#include "platform/media/FFmpegSupport.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

double streamDuration(const AVStream* stream, const AVFormatContext* context) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        return double(context->duration) / AV_TIME_BASE;
    return 0;
}

} // namespace

QSize VideoTrackInfo::displaySize() const {
    const QRectF shown = preferredTransform.mapRect(QRectF(0, 0, size.width(), size.height()));
    return QSize(int(std::lround(shown.width())), int(std::lround(shown.height())));
}

std::expected<MovieAsset, MediaError> MovieAsset::open(const QString& path) {
    auto context = ffmpeg::openInput(path);
    if (!context) return std::unexpected(context.error());
    MovieAsset asset;
    asset.path_ = path;
    AVFormatContext* input = context->get();
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* stream = input->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO && parameters->codec_type != AVMEDIA_TYPE_AUDIO)
            continue;
        // Probe the decoder now, so that a movie we cannot play fails here with a clear sentence. One
        // thread is enough to tell: each further one sets up (and faults in) a decoder of its own.
        if (auto decoder = ffmpeg::openDecoder(stream, path, 1); !decoder)
            return std::unexpected(decoder.error());
        const double duration = streamDuration(stream, input);
        asset.duration_ = std::max(asset.duration_, duration);
        const QString codecName = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            VideoTrackInfo track;
            track.streamIndex = int(i);
            track.size = QSize(parameters->width, parameters->height);
            const AVRational rate =
                stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            track.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
            track.duration = duration;
            track.preferredTransform = ffmpeg::displayTransform(stream);
            // FFmpeg reports the rotation counter-clockwise; an ignored matrix turns nothing.
            const auto* matrix = reinterpret_cast<const int32_t*>(
                av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
            double degrees =
                matrix && !track.preferredTransform.isIdentity() ? -av_display_rotation_get(matrix) : 0.0;
            if (std::isnan(degrees)) degrees = 0;
            degrees = std::fmod(degrees + 360.0, 360.0);
            track.rotation = std::abs(degrees - 360.0) < 1e-6 ? 0.0 : degrees;
            track.codecName = codecName;
            asset.videoTracks_.push_back(track);
        } else {
            AudioTrackInfo track;
            track.streamIndex = int(i);
            track.channelCount = parameters->ch_layout.nb_channels;
            track.sampleRate = parameters->sample_rate;
            track.duration = duration;
            track.codecName = codecName;
            asset.audioTracks_.push_back(track);
        }
    }
    return asset;
}

} // namespace nembor
