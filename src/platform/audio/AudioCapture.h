#pragma once

// Live sound from PulseAudio (or PipeWire's Pulse server): the default sink's monitor (what the
// computer plays) or the default source (the microphone), 48 kHz stereo float, in blocks of about
// 20 ms stamped with the capture clock.
//
// Threads: the sound handler runs on PulseAudio's own thread; start() and stop() belong to one
// owning thread, and no handler runs after stop() returns.

#include "platform/audio/AudioSample.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>

namespace nembor {

struct AudioCaptureError {
    QString message;
};

enum class AudioDevice { systemOutput, microphone };

class AudioCapture {
public:
    using SoundHandler = std::function<void(AudioSample)>;
    using StopHandler = std::function<void(const AudioCaptureError&)>;

    // Connects to the sound server; fails with a sentence when there is none.
    static std::expected<std::unique_ptr<AudioCapture>, AudioCaptureError>
    make(AudioDevice device, SoundHandler onSound, StopHandler onStop = {});
    ~AudioCapture();
    AudioCapture(const AudioCapture&) = delete;
    AudioCapture& operator=(const AudioCapture&) = delete;

    std::expected<void, AudioCaptureError> start();
    void stop();

    // Whether a sound server answers (checked at the start of a recording).
    static std::expected<void, AudioCaptureError> probe();
    // Whether start() finds what the device records: a sound server that answers and has the
    // source the capture opens (the default source for the microphone, which may be a sink's
    // monitor, as on a computer whose only sound device is a virtual one; the default sink's monitor
    // for the system sound). Blocks the caller for the server's answer.
    static bool hasSource(AudioDevice device);

    struct State;

private:
    explicit AudioCapture(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nembor
