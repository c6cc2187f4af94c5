#include "platform/media/TempoFilter.h"

#include "platform/media/FFmpegSupport.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <QCoreApplication>

#include <cstring>

namespace nembor {

struct TempoFilter::State {
    struct GraphDeleter {
        void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
    };
    std::unique_ptr<AVFilterGraph, GraphDeleter> graph{avfilter_graph_alloc()};
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    ffmpeg::Frame frame{av_frame_alloc()};
    int sampleRate = 48000;
    int channels = 2;
    std::int64_t pts = 0;

    MediaError error(int code) const {
        //: Audio could not be played at another speed; %1 is the library's reason.
        return MediaError{QCoreApplication::translate("nembor::Media", "The sound could not be sped up: %1.")
                              .arg(ffmpeg::errorText(code))};
    }

    std::expected<void, MediaError> drain(std::vector<float>& out) {
        while (true) {
            const int got = av_buffersink_get_frame(sink, frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return {};
            if (got < 0) return std::unexpected(error(got));
            const auto* data = reinterpret_cast<const float*>(frame->data[0]);
            out.insert(out.end(), data, data + std::size_t(frame->nb_samples) * std::size_t(channels));
            av_frame_unref(frame.get());
        }
    }
};

TempoFilter::TempoFilter(std::unique_ptr<State> state) : state_(std::move(state)) {}
TempoFilter::~TempoFilter() = default;

std::expected<std::unique_ptr<TempoFilter>, MediaError> TempoFilter::create(double tempo, int sampleRate,
                                                                            int channels) {
    auto state = std::make_unique<State>();
    if (!state->graph || !state->frame) throw std::bad_alloc();
    state->sampleRate = sampleRate;
    state->channels = channels;
    AVFilterGraph* graph = state->graph.get();
    const char* layout = channels == 1 ? "mono" : "stereo";
    const QByteArray arguments =
        QStringLiteral("time_base=1/%1:sample_rate=%1:sample_fmt=flt:channel_layout=%2")
            .arg(sampleRate)
            .arg(QLatin1String(layout))
            .toUtf8();
    int made = avfilter_graph_create_filter(&state->source, avfilter_get_by_name("abuffer"), "in",
                                            arguments.constData(), nullptr, graph);
    if (made < 0) return std::unexpected(state->error(made));
    made = avfilter_graph_create_filter(&state->sink, avfilter_get_by_name("abuffersink"), "out", nullptr,
                                        nullptr, graph);
    if (made < 0) return std::unexpected(state->error(made));
    const AVSampleFormat formats[] = {AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE};
    av_opt_set_int_list(state->sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN);

    // atempo takes 0.5 and up per stage: below that, two stages of the square root.
    std::vector<double> stages =
        tempo < 0.5 ? std::vector<double>{std::sqrt(tempo), std::sqrt(tempo)} : std::vector<double>{tempo};
    AVFilterContext* previous = state->source;
    for (std::size_t i = 0; i < stages.size(); ++i) {
        AVFilterContext* stage = nullptr;
        const QByteArray name = QByteArray("tempo") + QByteArray::number(qulonglong(i));
        const QByteArray value = QByteArray("tempo=") + QByteArray::number(stages[i], 'f', 6);
        made = avfilter_graph_create_filter(&stage, avfilter_get_by_name("atempo"), name.constData(),
                                            value.constData(), nullptr, graph);
        if (made < 0) return std::unexpected(state->error(made));
        if ((made = avfilter_link(previous, 0, stage, 0)) < 0) return std::unexpected(state->error(made));
        previous = stage;
    }
    if ((made = avfilter_link(previous, 0, state->sink, 0)) < 0) return std::unexpected(state->error(made));
    if ((made = avfilter_graph_config(graph, nullptr)) < 0) return std::unexpected(state->error(made));
    return std::unique_ptr<TempoFilter>(new TempoFilter(std::move(state)));
}

std::expected<void, MediaError> TempoFilter::process(std::span<const float> interleaved,
                                                     std::vector<float>& out) {
    State& s = *state_;
    const int frames = int(interleaved.size() / std::size_t(s.channels));
    if (frames <= 0) return {};
    ffmpeg::Frame input(av_frame_alloc());
    if (!input) throw std::bad_alloc();
    input->format = AV_SAMPLE_FMT_FLT;
    input->sample_rate = s.sampleRate;
    av_channel_layout_default(&input->ch_layout, s.channels);
    input->nb_samples = frames;
    input->pts = s.pts;
    if (const int made = av_frame_get_buffer(input.get(), 0); made < 0) return std::unexpected(s.error(made));
    std::memcpy(input->data[0], interleaved.data(),
                std::size_t(frames) * std::size_t(s.channels) * sizeof(float));
    s.pts += frames;
    if (const int added = av_buffersrc_add_frame_flags(s.source, input.get(), AV_BUFFERSRC_FLAG_KEEP_REF);
        added < 0)
        return std::unexpected(s.error(added));
    return s.drain(out);
}

std::expected<void, MediaError> TempoFilter::finish(std::vector<float>& out) {
    State& s = *state_;
    if (const int ended = av_buffersrc_add_frame_flags(s.source, nullptr, 0); ended < 0)
        return std::unexpected(s.error(ended));
    return s.drain(out);
}

} // namespace nembor
