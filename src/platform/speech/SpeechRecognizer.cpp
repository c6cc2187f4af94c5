#include "platform/speech/SpeechRecognizer.h"

#include "platform/speech/SpeechLocale.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QCoreApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace nembor {

Q_LOGGING_CATEGORY(speechLog, "nembor.platform.speech")

namespace {

struct ConfigDeleter {
    void operator()(cmd_ln_t* config) const { cmd_ln_free_r(config); }
};
struct DecoderDeleter {
    void operator()(ps_decoder_t* decoder) const { ps_free(decoder); }
};

// The library writes its own log to stderr unless told otherwise; it is a process-wide switch.
void silenceLibraryLog() {
    static std::once_flag once;
    std::call_once(once, [] { err_set_logfp(nullptr); });
}

// Search settings. The library's defaults decode at about real time on one core; these keep at
// most 2500 active models per frame, score the 3 best Gaussians and skip the flat-lexicon second
// pass, which together run several times faster than real time with little loss of words.
// The library's voice-activity filter stays off: it drops silent frames and so shifts the times of
// every later word.
constexpr const char* maximumModelsPerFrame = "2500";
constexpr const char* gaussiansScored = "3";

} // namespace

struct SpeechRecognizer::State {
    std::unique_ptr<cmd_ln_t, ConfigDeleter> config;
    std::unique_ptr<ps_decoder_t, DecoderDeleter> decoder;
    double framesPerSecond = 100;
    bool inUtterance = false;
    std::vector<std::int16_t> converted;
};

SpeechRecognizer::SpeechRecognizer(std::unique_ptr<State> state) : state_(std::move(state)) {}
SpeechRecognizer::~SpeechRecognizer() {
    if (state_ && state_->inUtterance) ps_end_utt(state_->decoder.get());
}

std::expected<std::unique_ptr<SpeechRecognizer>, SpeechError>
SpeechRecognizer::open(const SpeechModel& model) {
    silenceLibraryLog();
    const QByteArray hmm = model.acousticModel.toLocal8Bit();
    const QByteArray lm = model.languageModel.toLocal8Bit();
    const QByteArray dict = model.dictionary.toLocal8Bit();
    auto state = std::make_unique<State>();
    state->config.reset(cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(),
                                    "-dict", dict.constData(), "-remove_silence", "no", "-maxhmmpf",
                                    maximumModelsPerFrame, "-topn", gaussiansScored, "-fwdflat", "no",
                                    "-logfn", "/dev/null", nullptr));
    if (state->config) state->decoder.reset(ps_init(state->config.get()));
    if (!state->decoder) {
        qCWarning(speechLog) << "cannot load the speech model" << model.acousticModel << model.languageModel
                             << model.dictionary;
        //: The files for recognising a language could not be read; %1 is the language's name.
        return std::unexpected(SpeechError{
            QCoreApplication::translate("nembor::Speech", "The speech model for %1 could not be loaded.")
                .arg(SpeechLocale::displayName(model.identifier, QLocale().name()))});
    }
    state->framesPerSecond = std::max<long>(1, cmd_ln_int_r(state->config.get(), "-frate"));
    return std::unique_ptr<SpeechRecognizer>(new SpeechRecognizer(std::move(state)));
}

namespace {

SpeechError recognitionFailed() {
    //: The speech recogniser stopped with an error of its own.
    return SpeechError{QCoreApplication::translate("nembor::Speech", "Speech recognition failed.")};
}

} // namespace

std::expected<void, SpeechError> SpeechRecognizer::begin() {
    if (state_->inUtterance) ps_end_utt(state_->decoder.get());
    state_->inUtterance = false;
    // A new stream restarts the frame count, so that times start at the utterance's first sample.
    if (ps_start_stream(state_->decoder.get()) < 0 || ps_start_utt(state_->decoder.get()) < 0)
        return std::unexpected(recognitionFailed());
    state_->inUtterance = true;
    return {};
}

std::expected<void, SpeechError> SpeechRecognizer::add(std::span<const float> samples) {
    auto& converted = state_->converted;
    converted.resize(samples.size());
    std::transform(samples.begin(), samples.end(), converted.begin(), [](float sample) {
        const float scaled = std::clamp(sample, -1.0f, 1.0f) * 32767.0f;
        return std::int16_t(std::lrint(scaled));
    });
    return add(std::span<const std::int16_t>(converted));
}

std::expected<void, SpeechError> SpeechRecognizer::add(std::span<const std::int16_t> samples) {
    if (!state_->inUtterance) return std::unexpected(recognitionFailed());
    if (samples.empty()) return {};
    if (ps_process_raw(state_->decoder.get(), samples.data(), samples.size(), FALSE, FALSE) < 0)
        return std::unexpected(recognitionFailed());
    return {};
}

std::expected<std::vector<RecognizedWord>, SpeechError> SpeechRecognizer::finish() {
    if (!state_->inUtterance) return std::unexpected(recognitionFailed());
    state_->inUtterance = false;
    if (ps_end_utt(state_->decoder.get()) < 0) return std::unexpected(recognitionFailed());
    std::vector<RecognizedWord> words;
    for (ps_seg_t* segment = ps_seg_iter(state_->decoder.get()); segment; segment = ps_seg_next(segment)) {
        const auto word = wordOf(QString::fromUtf8(ps_seg_word(segment)));
        if (!word) continue;
        int first = 0;
        int last = 0;
        ps_seg_frames(segment, &first, &last);
        // Frames are counted from the utterance's start; the last one is included.
        words.push_back({*word, first / state_->framesPerSecond, (last + 1) / state_->framesPerSecond});
    }
    return words;
}

std::optional<QString> SpeechRecognizer::wordOf(QStringView token) {
    token = token.trimmed();
    if (token.isEmpty() || token.startsWith(u'<') || token.startsWith(u'[') || token.startsWith(u"++") ||
        token == u"(NULL)")
        return std::nullopt;
    if (token.endsWith(u')')) {
        const qsizetype open = token.lastIndexOf(u'(');
        if (open > 0) {
            const QStringView mark = token.mid(open + 1, token.size() - open - 2);
            if (!mark.isEmpty() && std::all_of(mark.begin(), mark.end(), [](QChar c) { return c.isDigit(); }))
                token = token.first(open);
        }
    }
    return token.toString();
}

} // namespace nembor
