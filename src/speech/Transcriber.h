#pragma once

// Speech of a project's recording turned into timed words on this computer, nothing uploaded.
//
// The audio tracks of "recording.mov" (the microphone track when the project names one, else all
// of them mixed) are decoded and resampled to 16 kHz mono by the media layer and recognised with
// the installed model of the caption language in chunks of 51 s, 50 s apart; each word comes
// from the chunk where it lies at least 0.5 s from the chunk's start. Words are in recording
// time: seconds from the start of "recording.mov", before any edit.
//
// run() does the work on the calling thread and is what TranscriptionJob runs on its worker;
// everything else here is a pure function that any thread may call.

#include "model/AudioSource.h"
#include "model/Project.h"
#include "platform/speech/SpeechModel.h"
#include "model/CaptionWord.h"

#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace nembor {

class TranscriptionJob;

class Transcriber {
public:
    // How far a run has come. Models are installed packages, so the only stage is listening.
    struct Stage {
        enum class Kind { listening };

        Kind kind = Kind::listening;
        double fraction = 0; // 0 to 1: the part of the recording done

        bool operator==(const Stage&) const = default;
        static Stage listening(double fraction) { return Stage{Kind::listening, fraction}; }
    };

    struct Error {
        enum class Kind {
            unavailable, // no installed model serves the language
            noAudio,     // the recording has no audio track
            cancelled,
            failed, // the movie could not be read or the recogniser failed; `detail` says why
        };

        Kind kind = Kind::failed;
        QString detail; // unavailable: the language's name; failed: the sentence of the failure

        bool operator==(const Error&) const = default;
        // The sentence for the user.
        QString message() const;
    };

    using Result = std::expected<std::vector<CaptionWord>, Error>;
    // Receives each stage; run() calls it on the running thread, a job on the main thread.
    using Progress = std::function<void(const Stage&)>;

    // One recognition run, as the editor model asks for it.
    struct Request {
        QString packageFolder; // the project package; the recording is its "recording.mov"
        Project project;       // only `duration` and `audioSources` are read
        QString locale;        // the caption language, such as "en-US"
        QString modelsFolder = SpeechModel::defaultFolder();
    };

    // The whole run on the calling thread (a worker, never the main thread): checks the tracks
    // and the model, then decodes and recognises chunk by chunk. `cancelled` is read between
    // blocks of audio; once it is true the run ends with a cancelled error. No words are given
    // from a failed or cancelled run.
    static Result run(const Request& request, const Progress& progress, const std::atomic<bool>& cancelled);
    // The same for a movie anywhere: the request's package folder is not read.
    static Result runOnMovie(const QString& movie, const Request& request, const Progress& progress,
                             const std::atomic<bool>& cancelled);

    // The run on a worker thread, reporting each stage to `progress` on the main thread; the job
    // holds the result when it finishes. The caller owns the job (or gives it a parent).
    static TranscriptionJob* transcribe(const Request& request, Progress progress);
    static TranscriptionJob* transcribeWithoutProgress(const Request& request);

    // The chunk plan of a recording of `duration` seconds.
    struct Chunk {
        double start = 0;
        double end = 0;
        bool last = false; // no chunk follows

        bool operator==(const Chunk&) const = default;
    };
    static constexpr double chunkStep = 50;
    static constexpr double chunkLength = 51;
    static constexpr double handOverMargin = 0.5;
    static std::vector<Chunk> chunks(double duration);
    // Whether a word starting at `start` (recording time) is taken from `chunk`.
    static bool takesWord(const Chunk& chunk, double start);

    // The audio tracks to recognise, by position among the movie's audio tracks: the first
    // microphone track when the project names one that the movie has, otherwise every track.
    static std::vector<int> chosenTracks(const std::optional<std::vector<AudioSource>>& audioSources,
                                         int audioTrackCount);

    // Whether the language writes spaces between words (false for "ja", "zh", "yue", "th", "lo",
    // "km", "my" and "bo"; true for every other language and for an identifier without one).
    static bool usesSpaces(const QString& locale);
    // The language's name in the user's language, or the identifier when there is none.
    static QString languageName(const QString& locale);

    // The languages this computer can recognise: the installed models' identifiers, without
    // multilingual models or repeats, sorted by their names in the user's language.
    static std::vector<QString> languages(const QString& modelsFolder = SpeechModel::defaultFolder());
    // The listed locale that serves a chosen caption language: the same identifier, else the same
    // language and region, else the language's likely region, else the first of the same
    // language; nothing when no listed locale has the language.
    static std::optional<QString> matchingLocale(const QString& identifier,
                                                 const std::vector<QString>& locales);

    // The chunk loop over any source of audio and any recogniser.
    // `nextBlock` gives the next block of 16 kHz mono samples in order, nothing at the end;
    // `recognize` gives the words of one chunk's samples with times from the chunk's start (it
    // should stop with a cancelled error once `cancelled` turns true). Reports listening at 0, then
    // after each chunk.
    using AudioFeed = std::function<std::expected<std::optional<std::vector<float>>, Error>()>;
    using ChunkRecognizer =
        std::function<Result(std::span<const float> samples, const std::atomic<bool>& cancelled)>;
    static Result recognizeChunks(const AudioFeed& nextBlock, const ChunkRecognizer& recognize,
                                  double duration, const Progress& progress,
                                  const std::atomic<bool>& cancelled);
};

} // namespace nembor
