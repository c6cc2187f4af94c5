#include "speech/TranscriptionJob.h"

#include <QMetaObject>

namespace nembor {

TranscriptionJob::TranscriptionJob(Transcriber::Request request, bool reportsProgress, QObject* parent)
    : TranscriptionJob(std::move(request), reportsProgress, Runner(), parent) {}

TranscriptionJob::TranscriptionJob(Transcriber::Request request, bool reportsProgress, Runner runner,
                                   QObject* parent)
    : QObject(parent), request_(std::move(request)), reportsProgress_(reportsProgress),
      runner_(runner ? std::move(runner) : Runner(&Transcriber::run)) {}

TranscriptionJob::~TranscriptionJob() {
    cancel();
    if (worker_.joinable()) worker_.join();
}

void TranscriptionJob::start() {
    if (worker_.joinable() || result_) return;
    worker_ = std::thread([this] {
        Transcriber::Progress progress;
        if (reportsProgress_)
            progress = [this](const Transcriber::Stage& stage) {
                QMetaObject::invokeMethod(
                    this, [this, stage] { Q_EMIT progressed(stage); }, Qt::QueuedConnection);
            };
        Transcriber::Result result = runner_(request_, progress, cancelled_);
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)]() mutable { deliver(std::move(result)); },
            Qt::QueuedConnection);
    });
}

void TranscriptionJob::cancel() {
    cancelled_.store(true);
}

void TranscriptionJob::deliver(Transcriber::Result result) {
    if (worker_.joinable()) worker_.join();
    result_ = std::move(result);
    Q_EMIT finished();
}

} // namespace nembor
