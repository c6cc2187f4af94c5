#include "platform/media/GifWriter.h"

#include "platform/core/Logging.h"
#include "platform/media/FFmpegSupport.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <QCoreApplication>
#include <QFile>

#include <cstring>
#include <deque>

static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "QImage's RGB32 memory is read as BGRA bytes");

namespace nembor {

namespace {

struct GraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
struct InOutDeleter {
    void operator()(AVFilterInOut* list) const { avfilter_inout_free(&list); }
};

// Each picture's own palette (palettegen over that picture alone, without a transparent entry),
// applied to it alone (paletteuse takes every new palette).
constexpr const char* paletteGraph = "split[picture][stats];"
                                     "[stats]palettegen=stats_mode=single:reserve_transparent=0[palette];"
                                     "[picture][palette]paletteuse=new=1";

} // namespace

struct GifWriter::State {
    QString path;
    int width = 0;
    int height = 0;
    ffmpeg::OutputContext output;
    ffmpeg::CodecContext encoder;
    AVStream* stream = nullptr;
    std::unique_ptr<AVFilterGraph, GraphDeleter> graph{avfilter_graph_alloc()};
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    ffmpeg::Frame quantised = ffmpeg::makeFrame();
    ffmpeg::Packet packet = ffmpeg::makePacket();
    std::deque<std::pair<std::int64_t, int>> delays; // (start, delay) of pictures not yet written
    std::int64_t nextStart = 0;                      // in 1/100 s
    int lastDelay = 0;
    std::int64_t pictures = 0;
    std::int64_t written = 0;
    bool closed = false;
    bool trailerDue = false; // the header is written and the trailer not yet

    QString name() const { return ffmpeg::displayName(path); }

    MediaError writeError(const QString& reason) const {
        qCWarning(logPlatformMedia) << "writing" << path << "failed:" << reason;
        //: Writing an animated GIF failed; %1 is the file name, %2 the reason.
        return MediaError{QCoreApplication::translate("nembor::Media",
                                                      "The animated picture “%1” could not be written (%2).")
                              .arg(name(), reason)};
    }
    MediaError libraryError(int code) const { return writeError(ffmpeg::errorText(code)); }

    // Moves every packet the encoder has ready into the file, each shown for its picture's delay.
    std::expected<void, MediaError> drainEncoder() {
        while (true) {
            const int received = avcodec_receive_packet(encoder.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return {};
            if (received < 0) return std::unexpected(libraryError(received));
            while (!delays.empty() && delays.front().first < packet->pts)
                delays.pop_front();
            if (!delays.empty() && delays.front().first == packet->pts) {
                packet->duration = delays.front().second;
                delays.pop_front();
            }
            packet->stream_index = stream->index;
            av_packet_rescale_ts(packet.get(), encoder->time_base, stream->time_base);
            if (const int muxed = av_interleaved_write_frame(output.get(), packet.get()); muxed < 0)
                return std::unexpected(libraryError(muxed));
            ++written;
        }
    }

    // Moves every quantised picture the filter has ready through the encoder.
    std::expected<void, MediaError> drainFilter() {
        while (true) {
            const int got = av_buffersink_get_frame(sink, quantised.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
            if (got < 0) return std::unexpected(libraryError(got));
            quantised->pict_type = AV_PICTURE_TYPE_NONE;
            const int sent = avcodec_send_frame(encoder.get(), quantised.get());
            av_frame_unref(quantised.get());
            if (sent < 0) return std::unexpected(libraryError(sent));
            if (auto drained = drainEncoder(); !drained) return drained;
        }
    }

    void closeFile() {
        // The muxer holds the last packet back until the trailer; a file left unfinished (cancelled
        // or failed, and removed next) still gets it so that the muxer lets go of that packet.
        if (trailerDue && output && output->pb) av_write_trailer(output.get());
        trailerDue = false;
        if (output && output->pb) avio_closep(&output->pb);
        closed = true;
    }
};

GifWriter::GifWriter(std::unique_ptr<State> state) : state_(std::move(state)) {}

GifWriter::~GifWriter() {
    cancel();
}

std::int64_t GifWriter::picturesWritten() const {
    return state_->pictures;
}

std::expected<std::unique_ptr<GifWriter>, MediaError> GifWriter::create(const QString& path, int width,
                                                                        int height) {
    ffmpeg::quietenLog();
    if (width < 1 || height < 1 || width > 65535 || height > 65535) {
        //: An animated GIF cannot be made at the size asked for; %1 is the file name, %2 × %3 the size.
        return std::unexpected(
            MediaError{QCoreApplication::translate(
                           "nembor::Media", "The animated picture “%1” cannot be written at %2 × %3 pixels.")
                           .arg(ffmpeg::displayName(path))
                           .arg(width)
                           .arg(height)});
    }
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    if (!codec) {
        //: No GIF encoder is installed; %1 is the file name.
        return std::unexpected(MediaError{
            QCoreApplication::translate("nembor::Media",
                                        "The animated picture “%1” cannot be written: this computer has no "
                                        "GIF encoder.")
                .arg(ffmpeg::displayName(path))});
    }

    auto state = std::make_unique<State>();
    if (!state->graph) throw std::bad_alloc();
    state->path = path;
    state->width = width;
    state->height = height;
    const AVRational centiseconds{1, 100};

    // The filter: pictures in as 32-bit BGRA, out as 8-bit palette pictures.
    AVFilterGraph* graph = state->graph.get();
    graph->nb_threads = 1;
    const QByteArray sourceArguments =
        QStringLiteral("video_size=%1x%2:pix_fmt=bgra:time_base=1/100:pixel_aspect=1/1")
            .arg(width)
            .arg(height)
            .toUtf8();
    int made = avfilter_graph_create_filter(&state->source, avfilter_get_by_name("buffer"), "in",
                                            sourceArguments.constData(), nullptr, graph);
    if (made < 0) return std::unexpected(state->libraryError(made));
    made = avfilter_graph_create_filter(&state->sink, avfilter_get_by_name("buffersink"), "out", nullptr,
                                        nullptr, graph);
    if (made < 0) return std::unexpected(state->libraryError(made));
    const AVPixelFormat paletted[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
    av_opt_set_int_list(state->sink, "pix_fmts", paletted, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
    std::unique_ptr<AVFilterInOut, InOutDeleter> graphInput{avfilter_inout_alloc()};
    std::unique_ptr<AVFilterInOut, InOutDeleter> graphOutput{avfilter_inout_alloc()};
    if (!graphInput || !graphOutput) throw std::bad_alloc();
    graphInput->name = av_strdup("in");
    graphInput->filter_ctx = state->source;
    graphOutput->name = av_strdup("out");
    graphOutput->filter_ctx = state->sink;
    {
        AVFilterInOut* inputs = graphOutput.release();
        AVFilterInOut* outputs = graphInput.release();
        made = avfilter_graph_parse_ptr(graph, paletteGraph, &inputs, &outputs, nullptr);
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
    }
    if (made < 0) return std::unexpected(state->libraryError(made));
    if ((made = avfilter_graph_config(graph, nullptr)) < 0) return std::unexpected(state->libraryError(made));

    // The encoder and the file.
    const QByteArray url = ffmpeg::fileUrl(path);
    AVFormatContext* raw = nullptr;
    if (made = avformat_alloc_output_context2(&raw, nullptr, "gif", url.constData()); made < 0 || !raw)
        return std::unexpected(state->libraryError(made));
    state->output.reset(raw);
    state->encoder.reset(avcodec_alloc_context3(codec));
    AVCodecContext* encoder = state->encoder.get();
    if (!encoder) throw std::bad_alloc();
    encoder->width = width;
    encoder->height = height;
    encoder->pix_fmt = AV_PIX_FMT_PAL8;
    encoder->time_base = centiseconds;
    encoder->sample_aspect_ratio = AVRational{1, 1};
    if (raw->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((made = avcodec_open2(encoder, codec, nullptr)) < 0)
        return std::unexpected(state->libraryError(made));
    state->stream = avformat_new_stream(raw, nullptr);
    if (!state->stream) throw std::bad_alloc();
    avcodec_parameters_from_context(state->stream->codecpar, encoder);
    state->stream->time_base = centiseconds;

    if ((made = avio_open(&raw->pb, url.constData(), AVIO_FLAG_WRITE)) < 0)
        return std::unexpected(state->libraryError(made));
    AVDictionary* options = nullptr;
    av_dict_set(&options, "loop", "0", 0); // endless
    made = avformat_write_header(raw, &options);
    av_dict_free(&options);
    if (made < 0) {
        state->closeFile();
        QFile::remove(path);
        return std::unexpected(state->libraryError(made));
    }
    state->trailerDue = true;
    return std::unique_ptr<GifWriter>(new GifWriter(std::move(state)));
}

std::expected<void, MediaError> GifWriter::appendPicture(const QImage& picture, int delay) {
    State& s = *state_;
    //: Reason an animated GIF could not be written: it was already finished.
    if (s.closed)
        return std::unexpected(
            s.writeError(QCoreApplication::translate("nembor::Media", "writing has ended")));
    //: Reason an animated GIF could not be written: a picture given was empty.
    if (picture.isNull())
        return std::unexpected(
            s.writeError(QCoreApplication::translate("nembor::Media", "an empty picture")));
    if (delay < 1 || delay > 65535)
        //: Reason an animated GIF could not be written: a picture's display time cannot be stored.
        return std::unexpected(
            s.writeError(QCoreApplication::translate("nembor::Media", "a delay the format cannot hold")));

    QImage source = picture.size() == QSize(s.width, s.height)
                        ? picture
                        : picture.scaled(s.width, s.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Opaque BGRA: RGB32 keeps its padding byte at 0xff, premultiplied pixels over black lose alpha.
    if (source.format() != QImage::Format_RGB32) source = source.convertToFormat(QImage::Format_RGB32);

    ffmpeg::Frame frame = ffmpeg::makeFrame();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = s.width;
    frame->height = s.height;
    frame->sample_aspect_ratio = AVRational{1, 1};
    if (const int made = av_frame_get_buffer(frame.get(), 0); made < 0)
        return std::unexpected(s.libraryError(made));
    const std::size_t rowBytes = std::size_t(s.width) * 4;
    for (int y = 0; y < s.height; ++y)
        std::memcpy(frame->data[0] + std::ptrdiff_t(y) * frame->linesize[0], source.constScanLine(y),
                    rowBytes);
    frame->pts = s.nextStart;
    s.delays.emplace_back(s.nextStart, delay);
    s.nextStart += delay;
    s.lastDelay = delay;
    if (const int added = av_buffersrc_add_frame(s.source, frame.get()); added < 0)
        return std::unexpected(s.libraryError(added));
    ++s.pictures;
    return s.drainFilter();
}

std::expected<void, MediaError> GifWriter::finish() {
    State& s = *state_;
    if (s.closed) return {};
    std::expected<void, MediaError> result;
    if (const int ended = av_buffersrc_add_frame(s.source, nullptr); ended < 0)
        result = std::unexpected(s.libraryError(ended));
    if (result) result = s.drainFilter();
    avcodec_send_frame(s.encoder.get(), nullptr);
    if (auto drained = s.drainEncoder(); result && !drained) result = drained;
    if (result && s.written == 0) {
        //: Reason an animated GIF could not be written: it was finished before any picture was given.
        result = std::unexpected(s.writeError(QCoreApplication::translate("nembor::Media", "no pictures")));
    }
    if (result) {
        // The muxer holds each frame back until the next one tells its delay; the last one's comes
        // from here.
        av_opt_set_int(s.output->priv_data, "final_delay", s.lastDelay, 0);
        s.trailerDue = false;
        if (const int trailer = av_write_trailer(s.output.get()); trailer < 0)
            result = std::unexpected(s.libraryError(trailer));
    }
    const int ioError = s.output->pb ? s.output->pb->error : 0;
    if (ioError < 0 && result) result = std::unexpected(s.libraryError(ioError));
    s.closeFile();
    if (!result) QFile::remove(s.path);
    return result;
}

void GifWriter::cancel() {
    State& s = *state_;
    if (s.closed) return;
    s.closeFile();
    QFile::remove(s.path);
}

} // namespace nembor
