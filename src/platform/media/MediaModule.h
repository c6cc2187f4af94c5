#pragma once

// The entries of the media layer's back-end module, nembor-media.so, which holds the code over
// FFmpeg and is loaded the first time a movie is opened, read or written
// (platform/core/BackendModule.h). The readers and writers the module makes are reached through
// their virtual functions; the entries are what is called before there is an object.

#include "platform/core/BackendModule.h"
#include "platform/media/AudioReader.h"
#include "platform/media/GifWriter.h"
#include "platform/media/LiveMovieWriter.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/MovieImageGenerator.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/TempoFilter.h"
#include "platform/media/VideoFrameReader.h"

namespace nembor::media::detail {
// A picture already converted, made by the module's constructor (defined in the module only).
DecodedPicture newDecodedPicture(QImage picture);
} // namespace nembor::media::detail

#define NEMBOR_MEDIA_ENTRIES(X)                                                                              \
    X(movieAssetOpen, &::nembor::MovieAsset::open)                                                           \
    X(videoTrackDisplaySize, &::nembor::VideoTrackInfo::displaySize)                                         \
    X(audioReaderOpen, &::nembor::AudioReader::open)                                                         \
    X(videoFrameReaderOpen, &::nembor::VideoFrameReader::open)                                               \
    X(newDecodedPicture, &::nembor::media::detail::newDecodedPicture)                                        \
    X(decodedPictureImage, &::nembor::DecodedPicture::image)                                                 \
    X(movieImageGeneratorOpen, &::nembor::MovieImageGenerator::open)                                         \
    X(movieWriterCreate, &::nembor::MovieWriter::create)                                                     \
    X(encoderPictureConvert, &::nembor::EncoderPicture::convert)                                             \
    X(liveMovieWriterCreate, &::nembor::LiveMovieWriter::create)                                             \
    X(gifWriterCreate, &::nembor::GifWriter::create)                                                         \
    X(tempoFilterCreate, &::nembor::TempoFilter::create)

NEMBOR_MODULE_ENTRIES(media, "media", NEMBOR_MEDIA_ENTRIES)
