#pragma once

// One recognition run on a worker thread of its own, for the editor model: stages and the result
// arrive as values on the thread that made the job (the main thread), cancel() stops it between
// blocks of audio.
//
// Threads: make, start, cancel, read and destroy the job on one thread (the main thread). The
// worker touches only the request and the cancel flag; its reports reach the job by queued
// invocation. Destroying a running job cancels it and waits for the worker to stop.

#include "speech/Transcriber.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace nembor {

class TranscriptionJob : public QObject {
    Q_OBJECT

public:
    // What the worker runs; Transcriber::run unless another is given.
    using Runner = std::function<Transcriber::Result(
        const Transcriber::Request&, const Transcriber::Progress&, const std::atomic<bool>& cancelled)>;

    // `reportsProgress` false drops every stage report (the cleanup's run).
    TranscriptionJob(Transcriber::Request request, bool reportsProgress, QObject* parent = nullptr);
    TranscriptionJob(Transcriber::Request request, bool reportsProgress, Runner runner,
                     QObject* parent = nullptr);
    ~TranscriptionJob() override;

    void start();
    // Asks the run to stop; it finishes with a cancelled error soon after. Any thread may call it.
    void cancel();

    bool isFinished() const { return result_.has_value(); }
    // Present once finished() was emitted.
    const std::optional<Transcriber::Result>& result() const { return result_; }

Q_SIGNALS:
    void progressed(const nembor::Transcriber::Stage& stage);
    void finished();

private:
    void deliver(Transcriber::Result result);

    Transcriber::Request request_;
    bool reportsProgress_;
    Runner runner_;
    std::atomic<bool> cancelled_{false};
    std::optional<Transcriber::Result> result_;
    std::thread worker_;
};

} // namespace nembor
