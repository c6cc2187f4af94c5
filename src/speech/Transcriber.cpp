#include "speech/Transcriber.h"

#include "platform/media/AudioReader.h"
#include "platform/media/MovieAsset.h"
#include "platform/speech/SpeechLocale.h"
#include "platform/speech/SpeechRecognizer.h"
#include "speech/Captions.h"
#include "speech/TranscriptionJob.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <array>
#include <cmath>

namespace nembor {

Q_LOGGING_CATEGORY(transcriberLog, "nembor.speech")

namespace {

constexpr int sampleRate = SpeechRecognizer::sampleRate;
// Samples handed to the recogniser at a time; the cancel flag is read between them.
constexpr std::size_t recognitionBlock = sampleRate / 4;

Transcriber::Error cancelledError() {
    return {Transcriber::Error::Kind::cancelled, {}};
}
Transcriber::Error failed(const QString& sentence) {
    return {Transcriber::Error::Kind::failed, sentence};
}

std::int64_t sampleIndex(double seconds) {
    return std::int64_t(std::llround(seconds * sampleRate));
}

} // namespace

QString Transcriber::Error::message() const {
    switch (kind) {
    case Kind::unavailable:
        //: Captions cannot be made because no speech model for the language is installed; %1 is
        //: the language's name.
        return QCoreApplication::translate("Transcriber",
                                           "Kavrel Nembor can't recognize %1 on this computer.")
            .arg(detail);
    case Kind::noAudio:
        //: Captions were asked for a recording without sound.
        return QCoreApplication::translate("Transcriber",
                                           "This recording has no audio to turn into captions.");
    case Kind::cancelled:
        //: Making captions was stopped by the user.
        return QCoreApplication::translate("Transcriber", "Speech recognition was cancelled.");
    case Kind::failed:
        return detail;
    }
    return detail;
}

std::vector<Transcriber::Chunk> Transcriber::chunks(double duration) {
    std::vector<Chunk> plan;
    if (!(duration > 0)) return plan;
    for (double s = 0;; s += chunkStep) {
        const bool last = !(s + chunkStep < duration);
        plan.push_back({s, std::min(duration, s + chunkLength), last});
        if (last) break;
    }
    return plan;
}

bool Transcriber::takesWord(const Chunk& chunk, double start) {
    if (chunk.start > 0 && start < chunk.start + handOverMargin) return false;
    return chunk.last || start < chunk.start + chunkStep + handOverMargin;
}

std::vector<int> Transcriber::chosenTracks(const std::optional<std::vector<AudioSource>>& audioSources,
                                           int audioTrackCount) {
    if (audioSources) {
        const auto microphone =
            std::find(audioSources->begin(), audioSources->end(), AudioSource::microphone);
        const auto index = int(microphone - audioSources->begin());
        if (microphone != audioSources->end() && audioTrackCount > index) return {index};
    }
    std::vector<int> all(std::size_t(std::max(audioTrackCount, 0)));
    for (int i = 0; i < int(all.size()); ++i)
        all[std::size_t(i)] = i;
    return all;
}

bool Transcriber::usesSpaces(const QString& locale) {
    static const std::array<QLatin1String, 8> unspaced{
        QLatin1String("ja"), QLatin1String("zh"), QLatin1String("yue"), QLatin1String("th"),
        QLatin1String("lo"), QLatin1String("km"), QLatin1String("my"),  QLatin1String("bo")};
    const QString language = SpeechLocale::fromIdentifier(locale).language;
    return std::find(unspaced.begin(), unspaced.end(), language) == unspaced.end();
}

QString Transcriber::languageName(const QString& locale) {
    return SpeechLocale::displayName(locale, QLocale().name());
}

std::vector<QString> Transcriber::languages(const QString& modelsFolder) {
    std::vector<QString> list;
    for (const SpeechModel& model : SpeechModel::installed(modelsFolder)) {
        const SpeechLocale locale = SpeechLocale::fromIdentifier(model.identifier);
        if (locale.language == QLatin1String("mul")) continue;
        const QString tag = locale.language.isEmpty() ? model.identifier : locale.identifier();
        if (std::find(list.begin(), list.end(), tag) == list.end()) list.push_back(tag);
    }
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QString, QString>> named;
    for (const QString& tag : list)
        named.emplace_back(languageName(tag), tag);
    std::stable_sort(named.begin(), named.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    list.clear();
    for (auto& [name, tag] : named)
        list.push_back(tag);
    return list;
}

std::optional<QString> Transcriber::matchingLocale(const QString& identifier,
                                                   const std::vector<QString>& locales) {
    const SpeechLocale requested = SpeechLocale::fromIdentifier(identifier);
    if (requested.language.isEmpty()) return std::nullopt;
    std::vector<std::pair<QString, SpeechLocale>> candidates;
    for (const QString& listed : locales) {
        const SpeechLocale locale = SpeechLocale::fromIdentifier(listed);
        if (locale.language == requested.language) candidates.emplace_back(listed, locale);
    }
    if (candidates.empty()) return std::nullopt;
    const auto firstWhere = [&](auto&& test) -> std::optional<QString> {
        for (const auto& [listed, locale] : candidates)
            if (test(locale)) return listed;
        return std::nullopt;
    };
    if (auto same =
            firstWhere([&](const SpeechLocale& l) { return l.identifier() == requested.identifier(); }))
        return same;
    if (!requested.region.isEmpty())
        if (auto region = firstWhere([&](const SpeechLocale& l) { return l.region == requested.region; }))
            return region;
    const QString likely = SpeechLocale::likelyRegion(requested.language);
    if (!likely.isEmpty())
        if (auto region = firstWhere([&](const SpeechLocale& l) { return l.region == likely; }))
            return region;
    return candidates.front().first;
}

Transcriber::Result Transcriber::recognizeChunks(const AudioFeed& nextBlock, const ChunkRecognizer& recognize,
                                                 double duration, const Progress& progress,
                                                 const std::atomic<bool>& cancelled) {
    const auto report = [&](double fraction) {
        if (progress) progress(Stage::listening(fraction));
    };
    report(0);
    std::vector<CaptionWord> words;
    std::vector<float> buffer;    // decoded samples from bufferStart on
    std::int64_t bufferStart = 0; // sample index of buffer[0]
    bool audioEnded = false;
    // Chunks are made one at a time: the duration comes from a stored file.
    for (double s = 0; duration > 0; s += chunkStep) {
        const Chunk chunk{s, std::min(duration, s + chunkLength), !(s + chunkStep < duration)};
        if (cancelled.load()) return std::unexpected(cancelledError());
        const std::int64_t first = sampleIndex(chunk.start);
        const std::int64_t end = sampleIndex(chunk.end);
        while (!audioEnded && bufferStart + std::int64_t(buffer.size()) < end) {
            if (cancelled.load()) return std::unexpected(cancelledError());
            auto block = nextBlock();
            if (!block) return std::unexpected(block.error());
            if (!*block)
                audioEnded = true;
            else
                buffer.insert(buffer.end(), (*block)->begin(), (*block)->end());
        }
        const std::int64_t available = bufferStart + std::int64_t(buffer.size());
        if (chunk.start > 0 && audioEnded && first >= available) {
            // The audio ended before the recording's duration: the chunks left would hear nothing.
            report(1);
            break;
        }
        const auto from =
            std::size_t(std::clamp<std::int64_t>(first - bufferStart, 0, std::int64_t(buffer.size())));
        const auto to = std::size_t(std::clamp<std::int64_t>(
            std::min(end, available) - bufferStart, std::int64_t(from), std::int64_t(buffer.size())));
        auto recognized = recognize(std::span<const float>(buffer).subspan(from, to - from), cancelled);
        if (!recognized) return std::unexpected(recognized.error());
        if (cancelled.load()) return std::unexpected(cancelledError());
        for (CaptionWord& word : *recognized) {
            word.start += chunk.start;
            word.end += chunk.start;
            if (takesWord(chunk, word.start)) words.push_back(std::move(word));
        }
        report(std::min((chunk.start + chunkStep) / duration, 1.0));
        if (chunk.last) break;
        // Keep what the next chunk still needs.
        const std::int64_t next = sampleIndex(chunk.start + chunkStep);
        const auto drop =
            std::size_t(std::clamp<std::int64_t>(next - bufferStart, 0, std::int64_t(buffer.size())));
        buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(drop));
        bufferStart += std::int64_t(drop);
    }
    return words;
}

namespace {

// Words of one chunk from the recogniser, fed in short blocks so a cancel is seen quickly.
Transcriber::Result recognizeWith(SpeechRecognizer& recognizer, bool spaced, std::span<const float> samples,
                                  const std::atomic<bool>& cancelled) {
    if (auto begun = recognizer.begin(); !begun) return std::unexpected(failed(begun.error().message));
    for (std::size_t at = 0; at < samples.size(); at += recognitionBlock) {
        if (cancelled.load()) return std::unexpected(cancelledError());
        const auto block = samples.subspan(at, std::min(recognitionBlock, samples.size() - at));
        if (auto added = recognizer.add(block); !added) return std::unexpected(failed(added.error().message));
    }
    auto recognized = recognizer.finish();
    if (!recognized) return std::unexpected(failed(recognized.error().message));
    std::vector<RecognizedPiece> pieces;
    pieces.reserve(recognized->size());
    for (const RecognizedWord& word : *recognized)
        pieces.push_back({word.text, word.start, word.end});
    return Captions::fromPieces(pieces, spaced);
}

} // namespace

Transcriber::Result Transcriber::run(const Request& request, const Progress& progress,
                                     const std::atomic<bool>& cancelled) {
    return runOnMovie(QDir(request.packageFolder).filePath(QStringLiteral("recording.mov")), request,
                      progress, cancelled);
}

Transcriber::Result Transcriber::runOnMovie(const QString& movie, const Request& request,
                                            const Progress& progress, const std::atomic<bool>& cancelled) {
    if (cancelled.load()) return std::unexpected(cancelledError());
    auto asset = MovieAsset::open(movie);
    if (!asset) return std::unexpected(failed(asset.error().message));
    const int trackCount = int(asset->audioTracks().size());
    if (trackCount == 0) return std::unexpected(Error{Error::Kind::noAudio, {}});
    const std::vector<int> tracks = chosenTracks(request.project.audioSources, trackCount);

    std::vector<QString> identifiers;
    const std::vector<SpeechModel> models = SpeechModel::installed(request.modelsFolder);
    for (const SpeechModel& model : models)
        identifiers.push_back(model.identifier);
    const auto matched = matchingLocale(request.locale, identifiers);
    if (!matched) return std::unexpected(Error{Error::Kind::unavailable, languageName(request.locale)});
    const auto model = std::find_if(models.begin(), models.end(),
                                    [&](const SpeechModel& m) { return m.identifier == *matched; });
    auto recognizer = SpeechRecognizer::open(*model);
    if (!recognizer) return std::unexpected(failed(recognizer.error().message));
    const bool spaced = usesSpaces(request.locale);
    qCDebug(transcriberLog) << "recognising" << movie << "tracks" << tracks << "with" << model->identifier;

    std::unique_ptr<AudioReader> reader;
    const double duration = request.project.duration;
    if (duration > 0) {
        AudioReaderSettings settings;
        settings.sampleRate = sampleRate;
        settings.channelCount = 1;
        settings.tracks = tracks;
        settings.framesPerBlock = sampleRate / 4;
        auto opened = AudioReader::open(movie, settings);
        if (!opened) return std::unexpected(failed(opened.error().message));
        reader = std::move(*opened);
    }
    const AudioFeed feed = [&]() -> std::expected<std::optional<std::vector<float>>, Error> {
        auto block = reader->nextBlock();
        if (!block) return std::unexpected(failed(block.error().message));
        if (!*block) return std::optional<std::vector<float>>();
        return std::optional<std::vector<float>>(std::move((*block)->samples));
    };
    const ChunkRecognizer recognize = [&](std::span<const float> samples, const std::atomic<bool>& stop) {
        return recognizeWith(**recognizer, spaced, samples, stop);
    };
    return recognizeChunks(feed, recognize, duration, progress, cancelled);
}

TranscriptionJob* Transcriber::transcribe(const Request& request, Progress progress) {
    auto* job = new TranscriptionJob(request, true);
    if (progress) QObject::connect(job, &TranscriptionJob::progressed, job, std::move(progress));
    job->start();
    return job;
}

TranscriptionJob* Transcriber::transcribeWithoutProgress(const Request& request) {
    auto* job = new TranscriptionJob(request, false);
    job->start();
    return job;
}

} // namespace nembor
