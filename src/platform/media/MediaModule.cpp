#include "platform/media/MediaModule.h"

namespace nembor {

using module::media::call;
using module::media::Entry;

std::expected<MovieAsset, MediaError> MovieAsset::open(const QString& path) {
    return call<Entry::movieAssetOpen>(path);
}

QSize VideoTrackInfo::displaySize() const {
    return call<Entry::videoTrackDisplaySize>(this);
}

std::expected<std::unique_ptr<AudioReader>, MediaError> AudioReader::open(const QString& path,
                                                                          AudioReaderSettings settings) {
    return call<Entry::audioReaderOpen>(path, std::move(settings));
}

std::expected<std::unique_ptr<VideoFrameReader>, MediaError>
VideoFrameReader::open(const QString& path, VideoFrameReaderSettings settings) {
    return call<Entry::videoFrameReaderOpen>(path, std::move(settings));
}

DecodedPicture::DecodedPicture(QImage picture)
    : DecodedPicture(call<Entry::newDecodedPicture>(std::move(picture))) {}

QImage DecodedPicture::image() const {
    return call<Entry::decodedPictureImage>(this);
}

std::expected<std::unique_ptr<MovieImageGenerator>, MediaError>
MovieImageGenerator::open(const QString& path, MovieImageGeneratorSettings settings) {
    return call<Entry::movieImageGeneratorOpen>(path, std::move(settings));
}

std::expected<std::unique_ptr<MovieWriter>, MediaError>
MovieWriter::create(const QString& path, const MovieWriterSettings& settings) {
    return call<Entry::movieWriterCreate>(path, settings);
}

std::optional<EncoderPicture> EncoderPicture::convert(const QImage& picture, const VideoEncoding& video) {
    return call<Entry::encoderPictureConvert>(picture, video);
}

std::expected<std::unique_ptr<LiveMovieWriter>, MediaError>
LiveMovieWriter::create(const QString& path, const LiveMovieSettings& settings) {
    return call<Entry::liveMovieWriterCreate>(path, settings);
}

std::expected<std::unique_ptr<GifWriter>, MediaError> GifWriter::create(const QString& path, int width,
                                                                        int height) {
    return call<Entry::gifWriterCreate>(path, width, height);
}

std::expected<std::unique_ptr<TempoFilter>, MediaError> TempoFilter::create(double tempo, int sampleRate,
                                                                            int channels) {
    return call<Entry::tempoFilterCreate>(tempo, sampleRate, channels);
}

} // namespace nembor
