#pragma once

// Owners and small helpers for FFmpeg's C objects. Internal to this folder: nothing outside
// src/platform/media includes this header or any FFmpeg header.
//
// Every owner is a std::unique_ptr whose deleter calls the matching FFmpeg free function, so an
// early return never leaks a context, frame or packet. All helpers are plain functions; any thread
// may call them, each object being used by one thread at a time.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/media/MediaError.h"
#include "platform/media/MovieWriter.h"

#include <QSize>
#include <QString>
#include <QTransform>

#include <expected>
#include <memory>

namespace nembor::ffmpeg {

struct InputContextDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const; // also releases the picture pools of a decoder
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScaleContextDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct ResampleContextDeleter {
    void operator()(SwrContext* context) const { swr_free(&context); }
};
// An output context owns its file handle too: the deleter closes the file before freeing.
struct OutputContextDeleter {
    void operator()(AVFormatContext* context) const {
        if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
        avformat_free_context(context);
    }
};

using InputContext = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using OutputContext = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using ScaleContext = std::unique_ptr<SwsContext, ScaleContextDeleter>;
using ResampleContext = std::unique_ptr<SwrContext, ResampleContextDeleter>;

Frame makeFrame();
Packet makePacket();

// Keeps FFmpeg's own log to errors only; called by every entry point of this layer.
void quietenLog();

// FFmpeg's text for an error code.
QString errorText(int code);

// The URL that FFmpeg opens for a local path: always through the file protocol, so that a file
// name can never be taken for another protocol ("pipe:", "http:", "concat:", ...).
QByteArray fileUrl(const QString& path);

// Opens a movie file for reading and reads its stream information. Only the file protocol is
// allowed, also for references inside the file.
std::expected<InputContext, MediaError> openInput(const QString& path);

// A decoder opened for one stream of an opened input, on `threads` threads (0: as many as the
// machine has); fails with a sentence naming the file when no decoder exists for the stream's
// codec.
std::expected<CodecContext, MediaError> openDecoder(const AVStream* stream, const QString& path,
                                                    int threads = 0);

// The file name shown in messages.
QString displayName(const QString& path);

// The linear part of the stream's display matrix, when it is one that movies use: a turn by a
// multiple of 90°, with or without a flip, scaled at most maxDisplayScale times either way, and
// showing the stream's pictures at most maxDisplaySide pixels a side. Any other matrix (a skew, a
// stretch of thousands of times) is ignored with a warning and the pictures show as stored, so a
// movie never costs far more to show than its own size. Identity without a matrix.
inline constexpr double maxDisplayScale = 8;
inline constexpr int maxDisplaySide = 16384;
QTransform displayTransform(const AVStream* stream);

// How a picture of `coded` pixels is made to show as the display matrix `display` (one that
// displayTransform kept) says, at most `maximumSize` (empty: no limit; never scaled up): converted
// straight to `size`, where the matrix's scale and the limit are already applied, and then only
// turned by `turn` (a multiple of 90°, maybe flipped, no scale). A matrix that enlarges the
// picture gives it its shape but never more pixels than the movie stores, so no picture costs
// more than the movie's own size to make.
struct DisplayConversion {
    QSize size;      // of the converted picture, before turning
    QTransform turn; // identity for a matrix without a turn or a flip
};
DisplayConversion displayConversion(QSize coded, const QTransform& display, QSize maximumSize);

// What a video stream says of its timing and turning: the time of its first picture, the length of
// one frame (1/30 s when it does not say), and its displayTransform (identity unless asked for).
struct VideoStreamTiming {
    double startTime = 0;
    double frameDuration = 1.0 / 30;
    QTransform transform;
};
VideoStreamTiming videoStreamTiming(const AVStream* stream, bool appliesTransform);

// Sets up a video encoder for `video`: size, 4:2:0 pixels, square samples, a time base of
// `timescale` ticks per second, the frame rate, bit rate, key interval, frame reordering, BT.709
// tags in limited range, a global header where the container wants one, and the encoder's preset
// for the speed asked for. The caller opens it.
void setUpVideoEncoder(AVCodecContext* encoder, const VideoEncoding& video, int timescale, bool globalHeader,
                       bool hevc);

// Makes `frame` a writable sound frame of `samples` samples in `encoder`'s format, rate and
// channels, keeping its buffers when it already has that many samples. 0, or libav's error code.
int readySoundFrame(AVFrame* frame, const AVCodecContext* encoder, int samples);

} // namespace nembor::ffmpeg
