#include "platform/audio/AudioCapture.h"

#include "platform/core/MonotonicClock.h"

#include <pulse/pulseaudio.h>

#include <QCoreApplication>
#include <QLoggingCategory>

#include <atomic>
#include <cstring>

Q_LOGGING_CATEGORY(audioLog, "nembor.audio")

namespace nembor {

namespace {

QString tr(const char* text, const char* comment) {
    return QCoreApplication::translate("nembor::Audio", text, comment);
}

constexpr int rate = 48000;
constexpr int channels = 2;

AudioCaptureError noServer() {
    return AudioCaptureError{
        tr("No sound server answered (PulseAudio or PipeWire), so sound cannot be recorded.",
           "Sound recording: no PulseAudio server")};
}

// The source a capture of the device records: none (the server's default source, wherever the
// person moved it) for the microphone.
const char* sourceName(AudioDevice device) {
    return device == AudioDevice::microphone ? nullptr : "@DEFAULT_MONITOR@";
}

} // namespace

struct AudioCapture::State {
    AudioDevice device = AudioDevice::systemOutput;
    SoundHandler onSound;
    StopHandler onStop;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    std::atomic<bool> stopping{false};

    static void contextChanged(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<State*>(self)->loop, 0);
    }
    static void streamChanged(pa_stream* stream, void* self) {
        auto* s = static_cast<State*>(self);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if ((state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) && !s->stopping.load() && s->onStop)
            s->onStop(AudioCaptureError{tr("The sound recording stopped because the sound server went away.",
                                           "Sound recording: stream failed while recording")});
        pa_threaded_mainloop_signal(s->loop, 0);
    }
    static void readable(pa_stream* stream, std::size_t, void* self) {
        auto* s = static_cast<State*>(self);
        const double now = monotonicSeconds();
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(stream, &latency, &negative) != 0 || negative) latency = 0;
        while (pa_stream_readable_size(stream) > 0) {
            const void* data = nullptr;
            std::size_t bytes = 0;
            if (pa_stream_peek(stream, &data, &bytes) < 0) return;
            if (bytes == 0) return;
            AudioSample sample;
            sample.sampleRate = rate;
            sample.channelCount = channels;
            const std::size_t values = bytes / sizeof(float);
            if (data) {
                sample.samples.resize(values);
                std::memcpy(sample.samples.data(), data, values * sizeof(float));
            } else {
                sample.samples.assign(values, 0.0f); // a hole in the stream: silence
            }
            pa_stream_drop(stream);
            // The newest sample was heard `latency` ago; the block's first one a block earlier.
            sample.time = now - double(latency) * 1e-6 - sample.duration();
            if (!s->stopping.load() && s->onSound && !sample.samples.empty()) s->onSound(std::move(sample));
        }
    }

    std::expected<void, AudioCaptureError> connect() {
        loop = pa_threaded_mainloop_new();
        if (!loop) return std::unexpected(noServer());
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "Kavrel Nembor");
        if (!context) return std::unexpected(noServer());
        pa_context_set_state_callback(context, &State::contextChanged, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return std::unexpected(noServer());
        pa_threaded_mainloop_lock(loop);
        if (pa_threaded_mainloop_start(loop) < 0) {
            pa_threaded_mainloop_unlock(loop);
            return std::unexpected(noServer());
        }
        while (true) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) {
                pa_threaded_mainloop_unlock(loop);
                return std::unexpected(noServer());
            }
            pa_threaded_mainloop_wait(loop);
        }
        pa_threaded_mainloop_unlock(loop);
        return {};
    }

    void disconnect() {
        if (loop) pa_threaded_mainloop_lock(loop);
        if (stream) {
            pa_stream_set_read_callback(stream, nullptr, nullptr);
            pa_stream_set_state_callback(stream, nullptr, nullptr);
            pa_stream_disconnect(stream);
            pa_stream_unref(stream);
            stream = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            context = nullptr;
        }
        if (loop) {
            pa_threaded_mainloop_unlock(loop);
            pa_threaded_mainloop_stop(loop);
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
    }
};

AudioCapture::AudioCapture(std::unique_ptr<State> state) : state_(std::move(state)) {}

AudioCapture::~AudioCapture() {
    stop();
}

std::expected<std::unique_ptr<AudioCapture>, AudioCaptureError>
AudioCapture::make(AudioDevice device, SoundHandler onSound, StopHandler onStop) {
    auto state = std::make_unique<State>();
    state->device = device;
    state->onSound = std::move(onSound);
    state->onStop = std::move(onStop);
    return std::unique_ptr<AudioCapture>(new AudioCapture(std::move(state)));
}

std::expected<void, AudioCaptureError> AudioCapture::probe() {
    State s;
    auto connected = s.connect();
    s.disconnect();
    return connected;
}

bool AudioCapture::hasSource(AudioDevice device) {
    struct Lookup {
        State* state = nullptr;
        bool done = false;
        bool found = false;
    };
    State s;
    if (!s.connect()) {
        s.disconnect();
        return false;
    }
    Lookup lookup{&s};
    pa_threaded_mainloop_lock(s.loop);
    const auto onSource = [](pa_context*, const pa_source_info* info, int eol, void* data) {
        auto* l = static_cast<Lookup*>(data);
        if (info) l->found = true;
        if (eol != 0) {
            l->done = true;
            pa_threaded_mainloop_signal(l->state->loop, 0);
        }
    };
    // The names the server resolves as it does for a record stream: a stream with no device takes
    // the default source.
    const char* name = sourceName(device) ? sourceName(device) : "@DEFAULT_SOURCE@";
    if (pa_operation* operation = pa_context_get_source_info_by_name(s.context, name, onSource, &lookup)) {
        while (!lookup.done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
            pa_threaded_mainloop_wait(s.loop);
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(s.loop);
    s.disconnect();
    return lookup.found;
}

std::expected<void, AudioCaptureError> AudioCapture::start() {
    State& s = *state_;
    stop();
    s.stopping = false;
    if (auto connected = s.connect(); !connected) {
        s.disconnect();
        return connected;
    }
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, rate, channels};
    pa_threaded_mainloop_lock(s.loop);
    s.stream = pa_stream_new(s.context, s.device == AudioDevice::microphone ? "Microphone" : "System audio",
                             &spec, nullptr);
    const auto failed = [&s] {
        pa_threaded_mainloop_unlock(s.loop);
        s.disconnect();
        return std::unexpected(AudioCaptureError{
            s.device == AudioDevice::microphone
                ? tr("The microphone could not be recorded.", "Sound recording: microphone stream failed")
                : tr("The computer's sound could not be recorded.",
                     "Sound recording: monitor stream failed")});
    };
    if (!s.stream) return failed();
    pa_stream_set_state_callback(s.stream, &State::streamChanged, &s);
    pa_stream_set_read_callback(s.stream, &State::readable, &s);
    pa_buffer_attr attributes;
    std::memset(&attributes, 0xff, sizeof attributes); // every field at the server's default...
    attributes.fragsize = std::uint32_t(pa_usec_to_bytes(20000, &spec)); // ...but blocks of 20 ms
    if (pa_stream_connect_record(s.stream, sourceName(s.device), &attributes,
                                 pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                   PA_STREAM_INTERPOLATE_TIMING)) < 0)
        return failed();
    while (true) {
        const pa_stream_state_t state = pa_stream_get_state(s.stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state)) return failed();
        pa_threaded_mainloop_wait(s.loop);
    }
    pa_threaded_mainloop_unlock(s.loop);
    qCDebug(audioLog) << "recording"
                      << (s.device == AudioDevice::microphone ? "the microphone" : "the system sound");
    return {};
}

void AudioCapture::stop() {
    state_->stopping = true;
    state_->disconnect();
}

} // namespace nembor
