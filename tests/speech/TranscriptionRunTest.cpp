// Recognition of real speech: espeak-ng sentences muxed into movies by the test itself.

#include "SpeechMovie.h"
#include "speech/TranscriptionJob.h"

#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

using namespace nembor;
using namespace nembor::test;

namespace {

// One package with a 57 s recording: a silent first audio track (the computer's sound) and the
// speech on the second (the microphone), the last sentence in the second chunk.
class SpokenPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        ASSERT_TRUE(folder_->isValid());
        sentences_ = {{"One two three four five.", 1.0},
                      {"Hello world, this is a test.", 6.0},
                      {"This is the third sentence of the test.", 52.5}};
        const QString wav = QDir(folder_->path()).filePath("speech.wav");
        ASSERT_TRUE(speak(folder_->path(), sentences_, duration, wav));
        package_ = QDir(folder_->path()).filePath("Spoken.kavrelnembor");
        QDir().mkpath(package_);
        ASSERT_TRUE(muxMovie(QDir(package_).filePath("recording.mov"), duration, {QString(), wav}));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static Transcriber::Request request(std::optional<std::vector<AudioSource>> sources) {
        Transcriber::Request r;
        r.packageFolder = package_;
        r.project.duration = duration;
        r.project.audioSources = std::move(sources);
        r.locale = "en-US";
        return r;
    }

    static constexpr double duration = 57;
    static inline QTemporaryDir* folder_ = nullptr;
    static inline QString package_;
    static inline std::vector<SpokenSentence> sentences_;
};

// Runs the job to its end on this (the main) thread's event loop.
Transcriber::Result finish(TranscriptionJob& job) {
    if (!job.isFinished()) {
        QEventLoop loop;
        QObject::connect(&job, &TranscriptionJob::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(300000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    EXPECT_TRUE(job.isFinished());
    return job.result().value_or(std::unexpected(Transcriber::Error{}));
}

} // namespace

TEST_F(SpokenPackage, MicrophoneTrackGivesWordsAtTheTimesTheyWereSpoken) {
    std::vector<Transcriber::Stage> stages;
    std::unique_ptr<TranscriptionJob> job(
        Transcriber::transcribe(request(std::vector{AudioSource::system, AudioSource::microphone}),
                                [&](const Transcriber::Stage& stage) { stages.push_back(stage); }));
    const auto words = finish(*job);
    ASSERT_TRUE(words.has_value()) << qPrintable(words.error().message());

    // Every sentence is heard where it was spoken, and nothing in the long silences between.
    std::vector<int> perSentence(sentences_.size(), 0);
    std::set<QString> heard;
    for (const CaptionWord& w : *words) {
        EXPECT_LE(w.start, w.end);
        EXPECT_FALSE(w.text.isEmpty());
        EXPECT_EQ(w.text, w.text.toLower());
        EXPECT_TRUE(w.spaceBefore);
        heard.insert(w.text);
        bool inside = false;
        for (std::size_t i = 0; i < sentences_.size(); ++i)
            if (w.start >= sentences_[i].start - 0.3 && w.end <= sentences_[i].end + 0.3) {
                ++perSentence[i];
                inside = true;
            }
        EXPECT_TRUE(inside) << qPrintable(w.text) << " at " << w.start << "-" << w.end;
    }
    for (std::size_t i = 0; i < sentences_.size(); ++i)
        EXPECT_GE(perSentence[i], 2) << qPrintable(sentences_[i].text);
    int known = 0;
    for (const char* expected :
         {"one", "two", "three", "four", "five", "hello", "world", "test", "third", "sentence"})
        known += heard.contains(QString::fromLatin1(expected)) ? 1 : 0;
    EXPECT_GE(known, 3);

    using Stage = Transcriber::Stage;
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::listening(0), Stage::listening(50.0 / duration),
                                          Stage::listening(1)}));
    // Nothing is left behind in the package.
    EXPECT_EQ(QDir(package_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"recording.mov"});
}

TEST_F(SpokenPackage, SilentTrackChosenGivesNoWords) {
    // The microphone named first: the silent track alone is recognised.
    std::unique_ptr<TranscriptionJob> job(Transcriber::transcribeWithoutProgress(
        request(std::vector{AudioSource::microphone, AudioSource::system})));
    const auto words = finish(*job);
    ASSERT_TRUE(words.has_value()) << qPrintable(words.error().message());
    EXPECT_TRUE(words->empty());
}

TEST_F(SpokenPackage, CancelledJobEndsWithACancelledErrorAndLeavesNothing) {
    std::unique_ptr<TranscriptionJob> job(Transcriber::transcribe(request(std::nullopt), {}));
    job->cancel();
    const auto words = finish(*job);
    ASSERT_FALSE(words.has_value());
    EXPECT_EQ(words.error().kind, Transcriber::Error::Kind::cancelled);
    EXPECT_EQ(QDir(package_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"recording.mov"});

    // Cancelling while it listens: the first report comes once the model is loaded.
    std::unique_ptr<TranscriptionJob> running(Transcriber::transcribe(request(std::nullopt), {}));
    QObject::connect(running.get(), &TranscriptionJob::progressed, running.get(), [&] { running->cancel(); });
    const auto stopped = finish(*running);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind, Transcriber::Error::Kind::cancelled);
}

TEST(TranscriptionRun, MovieWithoutAudioOrUnknownLanguage) {
    QTemporaryDir package;
    ASSERT_TRUE(muxMovie(QDir(package.path()).filePath("recording.mov"), 2, {}));
    Transcriber::Request r;
    r.packageFolder = package.path();
    r.project.duration = 2;
    r.locale = "en-US";
    std::atomic<bool> cancelled{false};
    const auto silent = Transcriber::run(r, {}, cancelled);
    ASSERT_FALSE(silent.has_value());
    EXPECT_EQ(silent.error().message(), "This recording has no audio to turn into captions.");

    ASSERT_TRUE(muxMovie(QDir(package.path()).filePath("recording.mov"), 2, {QString()}));
    r.locale = "fr-FR"; // no French model is installed
    const auto french = Transcriber::run(r, {}, cancelled);
    ASSERT_FALSE(french.has_value());
    EXPECT_EQ(french.error().kind, Transcriber::Error::Kind::unavailable);
    EXPECT_EQ(french.error().message(), QStringLiteral("Kavrel Nembor can't recognize %1 on this computer.")
                                            .arg(Transcriber::languageName("fr-FR")));

    r.packageFolder = package.path() + "/missing";
    const auto missing = Transcriber::run(r, {}, cancelled);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().kind, Transcriber::Error::Kind::failed);
    EXPECT_FALSE(missing.error().message().isEmpty());
}
