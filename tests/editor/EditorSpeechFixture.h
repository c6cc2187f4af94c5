#pragma once

// A recogniser the test answers by hand: each run waits on its worker until the test releases it
// (or it is cancelled), and reports one stage on the way.

#include "EditorFixture.h"

#include "model/StorageLocations.h"

#include <QDeadlineTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace nembor::test {

struct ScriptedSpeech {
    std::mutex lock;
    std::condition_variable changed;
    int started = 0;
    std::vector<QString> locales;              // the locale of each run, in order
    std::map<int, Transcriber::Result> answer; // by run, counting from 1
    std::atomic<int> languageLookups{0};
    std::vector<QString> languages{QStringLiteral("en-US"), QStringLiteral("de-DE")};

    TranscriptionJob::Runner runner() {
        return [this](const Transcriber::Request& request, const Transcriber::Progress& progress,
                      const std::atomic<bool>& cancelled) -> Transcriber::Result {
            std::unique_lock guard(lock);
            const int run = ++started;
            locales.push_back(request.locale);
            changed.notify_all();
            guard.unlock();
            if (progress) progress(Transcriber::Stage::listening(0.5));
            guard.lock();
            // A cancel does not wake the wait, so look at the flag every few milliseconds.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!answer.contains(run) && !cancelled.load() && std::chrono::steady_clock::now() < until)
                changed.wait_for(guard, std::chrono::milliseconds(5));
            if (answer.contains(run)) return answer[run];
            return std::unexpected(Transcriber::Error{Transcriber::Error::Kind::cancelled, {}});
        };
    }
    std::function<std::vector<QString>()> languageList() {
        return [this] {
            ++languageLookups;
            return languages;
        };
    }
    void release(int run, Transcriber::Result result) {
        const std::lock_guard guard(lock);
        answer[run] = std::move(result);
        changed.notify_all();
    }
    int runs() {
        const std::lock_guard guard(lock);
        return started;
    }
};

// Runs the event loop until `done` holds or a long deadline passes.
template <class Condition> bool eventuallyHolds(Condition done) {
    const QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class EditorSpeechTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        StorageLocations::Environment environment;
        environment.documentsFolder = folder.filePath(QStringLiteral("Documents"));
        environment.applicationSupportFolder = folder.filePath(QStringLiteral("Support"));
        environment.cachesFolder = folder.filePath(QStringLiteral("Caches"));
        environment.moviesFolder = folder.filePath(QStringLiteral("Movies"));
        environment.realHomeFolder = folder.path();
        storage = std::make_unique<StorageLocations>(
            *defaults, environment, [this](const FolderPanelRequest&, QWidget*, FolderPanelCompletion done) {
                ++panels;
                done(panelAnswer);
            });
    }

    EditorModel& openWithSpeech() {
        EditorModel::Services services;
        services.clock = clock;
        services.player = player;
        services.defaults = defaults.get();
        services.transcribe = speech.runner();
        services.speechLanguages = speech.languageList();
        services.storage = storage.get();
        model = std::make_unique<EditorModel>(projectFile(), services);
        model->setUndoManager(&undo);
        statusNote = std::make_unique<StatusNote>(*model);
        return *model;
    }

    void TearDown() override {
        model.reset();
        storage.reset();
        EditorTest::TearDown();
    }

    static CaptionWord word(const char* text, double start, double end) {
        return CaptionWord{QString::fromUtf8(text), start, end, true};
    }

    ScriptedSpeech speech;
    std::unique_ptr<StorageLocations> storage;
    std::optional<QString> panelAnswer;
    int panels = 0;
};

} // namespace nembor::test
