#include "speech/Transcriber.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace nembor;

namespace {

using Stage = Transcriber::Stage;

// A chunk recogniser that reports, for each chunk, the words whose times (in recording time)
// fall inside it, as a recogniser hearing the same speech twice in the overlap would.
struct ScriptedSpeech {
    std::vector<CaptionWord> words; // recording time
    std::vector<std::pair<double, double>> chunksSeen;
    int sampleRate = 16000;

    Transcriber::ChunkRecognizer recognizer() {
        return [this](std::span<const float> samples, const std::atomic<bool>&) -> Transcriber::Result {
            const double start = chunksSeen.empty() ? 0 : chunksSeen.back().first + Transcriber::chunkStep;
            const double end = start + double(samples.size()) / sampleRate;
            chunksSeen.emplace_back(start, end);
            std::vector<CaptionWord> heard;
            for (CaptionWord word : words)
                if (word.start >= start && word.end <= end) {
                    word.start -= start;
                    word.end -= start;
                    heard.push_back(word);
                }
            return heard;
        };
    }
};

// Silence of the given length, in blocks of a quarter second.
Transcriber::AudioFeed silence(double seconds) {
    auto left = std::make_shared<std::int64_t>(std::int64_t(seconds * 16000));
    return [left]() -> std::expected<std::optional<std::vector<float>>, Transcriber::Error> {
        if (*left <= 0) return std::optional<std::vector<float>>();
        const auto n = std::min<std::int64_t>(*left, 4000);
        *left -= n;
        return std::optional<std::vector<float>>(std::vector<float>(std::size_t(n), 0.0f));
    };
}

CaptionWord word(const char* text, double start) {
    return {QString::fromUtf8(text), start, start + 0.3, true};
}

} // namespace

TEST(TranscriberChunks, PlanCoversTheRecordingIn51SecondChunks50SecondsApart) {
    using C = Transcriber::Chunk;
    EXPECT_EQ(Transcriber::chunks(120), (std::vector<C>{{0, 51, false}, {50, 101, false}, {100, 120, true}}));
    EXPECT_EQ(Transcriber::chunks(100), (std::vector<C>{{0, 51, false}, {50, 100, true}}));
    EXPECT_EQ(Transcriber::chunks(50), (std::vector<C>{{0, 50, true}}));
    EXPECT_EQ(Transcriber::chunks(10.5), (std::vector<C>{{0, 10.5, true}}));
    EXPECT_TRUE(Transcriber::chunks(0).empty());
}

TEST(TranscriberChunks, WordsAreHandedOverHalfASecondIntoTheNextChunk) {
    ScriptedSpeech speech;
    speech.words = {word("first", 0.1), word("early", 50.2), word("before", 50.49), word("after", 50.5),
                    word("middle", 75), word("late", 100.3), word("edge", 100.5),   word("last", 119.5)};
    std::vector<Stage> stages;
    std::atomic<bool> cancelled{false};
    const auto result = Transcriber::recognizeChunks(
        silence(120), speech.recognizer(), 120, [&](const Stage& s) { stages.push_back(s); }, cancelled);
    ASSERT_TRUE(result.has_value());

    EXPECT_EQ(speech.chunksSeen, (std::vector<std::pair<double, double>>{{0, 51}, {50, 101}, {100, 120}}));
    std::vector<QString> texts;
    for (const CaptionWord& w : *result)
        texts.push_back(w.text);
    // Each word once: "early" and "before" from the first chunk, "after" from the second, "edge"
    // and later from the last; the times come back in recording time.
    EXPECT_EQ(texts,
              (std::vector<QString>{"first", "early", "before", "after", "middle", "late", "edge", "last"}));
    EXPECT_DOUBLE_EQ(result->at(3).start, 50.5);
    EXPECT_DOUBLE_EQ(result->back().end, 119.8);
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::listening(0), Stage::listening(50.0 / 120),
                                          Stage::listening(100.0 / 120), Stage::listening(1)}));
}

TEST(TranscriberChunks, ShortAudioEmptyRecordingsFailuresAndCancelling) {
    std::atomic<bool> cancelled{false};
    std::vector<Stage> stages;
    const auto report = [&](const Stage& s) { stages.push_back(s); };

    // Audio that ends before the recording's duration: the chunks take what there is, and those
    // past its end are not recognised at all (a stored duration can be far too long).
    ScriptedSpeech speech;
    speech.words = {word("only", 2)};
    auto shorter = Transcriber::recognizeChunks(silence(30), speech.recognizer(), 1e12, report, cancelled);
    ASSERT_TRUE(shorter.has_value());
    EXPECT_EQ(shorter->size(), 1u);
    EXPECT_EQ(speech.chunksSeen, (std::vector<std::pair<double, double>>{{0, 30}}));
    EXPECT_EQ(stages.back(), Stage::listening(1));

    // A duration of 0 reports listening at 0 and gives no words; nothing is recognised.
    stages.clear();
    ScriptedSpeech none;
    auto empty = Transcriber::recognizeChunks(silence(5), none.recognizer(), 0, report, cancelled);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_TRUE(none.chunksSeen.empty());
    EXPECT_EQ(stages, std::vector<Stage>{Stage::listening(0)});

    // A failing chunk fails the whole run; words of earlier chunks are dropped with it.
    int calls = 0;
    const Transcriber::ChunkRecognizer failing = [&](std::span<const float>,
                                                     const std::atomic<bool>&) -> Transcriber::Result {
        if (++calls == 2)
            return std::unexpected(Transcriber::Error{Transcriber::Error::Kind::failed, "broken"});
        return std::vector<CaptionWord>{word("kept", 1)};
    };
    auto failed = Transcriber::recognizeChunks(silence(120), failing, 120, report, cancelled);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().message(), "broken");

    // A cancel seen during a chunk ends the run with a cancelled error and no further chunk.
    calls = 0;
    const Transcriber::ChunkRecognizer cancelling = [&](std::span<const float>,
                                                        const std::atomic<bool>&) -> Transcriber::Result {
        ++calls;
        cancelled.store(true);
        return std::vector<CaptionWord>{};
    };
    auto stopped = Transcriber::recognizeChunks(silence(120), cancelling, 120, report, cancelled);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind, Transcriber::Error::Kind::cancelled);
    EXPECT_EQ(calls, 1);
}

TEST(Transcriber, ChosenTracks) {
    using A = AudioSource;
    EXPECT_EQ(Transcriber::chosenTracks(std::vector{A::system, A::microphone}, 2), std::vector<int>{1});
    EXPECT_EQ(Transcriber::chosenTracks(std::vector{A::system, A::microphone}, 1), std::vector<int>{0});
    EXPECT_EQ(Transcriber::chosenTracks(std::vector{A::system, A::system}, 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(Transcriber::chosenTracks(std::nullopt, 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Transcriber::chosenTracks(std::vector{A::microphone, A::microphone}, 2), std::vector<int>{0});
}

TEST(Transcriber, SpacedLanguages) {
    for (const char* unspaced :
         {"ja-JP", "zh-Hans-CN", "zh-Hant-TW", "zh_TW", "yue", "th", "lo", "km", "my", "bo"})
        EXPECT_FALSE(Transcriber::usesSpaces(QString::fromLatin1(unspaced))) << unspaced;
    for (const char* spaced : {"en-US", "de", "ko-KR", "", "und"})
        EXPECT_TRUE(Transcriber::usesSpaces(QString::fromLatin1(spaced))) << spaced;
}

TEST(Transcriber, MatchingLocale) {
    struct Case {
        const char* requested;
        std::vector<QString> listed;
        std::optional<QString> expected;
    };
    const std::vector<Case> cases{
        {"en-GB", {"en-US", "en-GB", "en-AU"}, "en-GB"},
        {"en_GB", {"en-US", "en-GB", "en-AU"}, "en-GB"},
        {"en-IN", {"en-AU", "en-US"}, "en-US"}, // the likely region of English
        {"en", {"en-AU", "en-US"}, "en-US"},
        {"de-CH", {"de-DE"}, "de-DE"}, // the first candidate
        {"pt", {"pt-PT", "pt-BR"}, "pt-BR"},
        {"fr-CA", {"en-US", "de-DE"}, std::nullopt},
        {"", {"en-US"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transcriber::matchingLocale(QString::fromLatin1(c.requested), c.listed), c.expected)
            << c.requested;
}

TEST(Transcriber, LanguagesAreTheInstalledModelsByName) {
    QTemporaryDir models;
    ASSERT_TRUE(models.isValid());
    const auto makeModel = [&](const QString& name, bool complete = true) {
        QDir root(models.path());
        root.mkpath(name + "/acoustic");
        QFile(root.filePath(name + "/acoustic/mdef")).open(QIODevice::WriteOnly);
        QFile(root.filePath(name + "/words.dict")).open(QIODevice::WriteOnly);
        if (complete) QFile(root.filePath(name + "/" + name + ".lm.bin")).open(QIODevice::WriteOnly);
    };
    makeModel("fr-fr");
    makeModel("en-us");
    makeModel("en_US"); // the same language again
    makeModel("mul");   // a multilingual model, not a language
    makeModel("de-de", false);
    // Sorted by name: English before French.
    EXPECT_EQ(Transcriber::languages(models.path()), (std::vector<QString>{"en-US", "fr-FR"}));
    EXPECT_TRUE(Transcriber::languages(models.path() + "/missing").empty());
}

TEST(Transcriber, ErrorSentences) {
    using E = Transcriber::Error;
    EXPECT_EQ((E{E::Kind::noAudio, {}}).message(), "This recording has no audio to turn into captions.");
    EXPECT_EQ((E{E::Kind::unavailable, "Klingon"}).message(),
              "Kavrel Nembor can't recognize Klingon on this computer.");
    EXPECT_EQ(Transcriber::languageName("xx-YY"), "xx-YY");
}
