// Playback, the player's composition and seeking.

#include "editor/EditorModel.h"

#include "platform/core/Logging.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace nembor {

const EditMap& EditorModel::editsInForce() const {
    return appliedEdits_ ? *appliedEdits_ : plan_->edits;
}

void EditorModel::seek(double sourceTime) {
    const double t = std::clamp(sourceTime, 0.0, std::max(0.0, duration()));
    seekOutput(editsInForce().outputTime(t));
}

void EditorModel::seekOutput(double outputTime) {
    const EditMap& map = editsInForce();
    const double x = std::clamp(outputTime, 0.0, std::max(0.0, map.duration));
    setOutputTime(x);
    setCurrentTime(map.sourceTime(x));
    player_->seek(MediaTime::fromSeconds(x), {});
}

void EditorModel::seekOutputWhenReady(double outputTime) {
    if (appliedEdits_ && *appliedEdits_ == plan_->edits)
        seekOutput(outputTime);
    else
        pendingOutputSeek_ = outputTime;
}

void EditorModel::togglePlayback() {
    if (player_->rate() != 0) {
        player_->pause();
        return;
    }
    if (outputTime_ >= outputDuration_ - 0.05) seekOutput(0);
    player_->play();
}

void EditorModel::onPeriodicTime(double seconds) {
    if (!appliedEdits_) return;
    setOutputTime(seconds);
    setCurrentTime(appliedEdits_->sourceTime(seconds));
}

void EditorModel::setCurrentTime(double value) {
    if (currentTime_ == value) return;
    currentTime_ = value;
    Q_EMIT currentTimeChanged();
}

void EditorModel::setOutputTime(double value) {
    if (outputTime_ == value) return;
    outputTime_ = value;
    Q_EMIT outputTimeChanged();
}

void EditorModel::setOutputDuration(double value) {
    if (outputDuration_ == value) return;
    outputDuration_ = value;
    Q_EMIT outputDurationChanged();
}

void EditorModel::setIsPlaying(bool value) {
    if (isPlaying_ == value) return;
    isPlaying_ = value;
    Q_EMIT isPlayingChanged();
}

// A newer request supersedes an older one: the running build is left to finish (its result is
// dropped), and of the requests made meanwhile only the newest is built next. A slider drag so
// costs one build at a time however fast it changes the style.
void EditorModel::startCompositionTask(CompositionRequest request) {
    request.run = ++compositionRun_;
    waitingComposition_ = std::move(request);
    if (!compositionBusy_) launchComposition();
}

void EditorModel::launchComposition() {
    if (!waitingComposition_) return;
    CompositionRequest request = std::move(*waitingComposition_);
    waitingComposition_.reset();
    compositionBusy_ = true;

    using Result = std::expected<Composition, CompositionError>;
    auto* watcher = new QFutureWatcher<Result>(this);
    connect(watcher, &QFutureWatcher<Result>::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        compositionBusy_ = false;
        Result result = watcher->result();
        if (request.run == compositionRun_) {
            if (result)
                applyComposition(request, std::make_shared<const Composition>(std::move(*result)));
            else
                qCDebug(logEditor) << "composition not built:" << result.error().message;
        }
        launchComposition();
    });
    watcher->setFuture(
        QtConcurrent::run([maker = makeComposition_, recording = source(), plan = request.plan,
                           size = request.renderSize] { return maker(recording, plan, size); }));
}

void EditorModel::applyComposition(const CompositionRequest& request,
                                   std::shared_ptr<const Composition> composition) {
    if (!request.needsNewItem && player_->hasItem()) {
        if (!player_->refreshItem(std::move(composition), request.plan)) return;
        Q_EMIT compositionApplied();
        // A still frame is drawn again with the new plan; a playing one is on the next frame anyway.
        if (player_->rate() == 0) player_->seek(MediaTime::fromSeconds(player_->currentTime()), {});
        return;
    }
    const double rate = player_->rate();
    if (!player_->replaceItem(std::move(composition), request.plan)) return;
    appliedEdits_ = request.plan->edits;
    appliedSounds_ = request.plan->sounds;
    appliedTracks_ = request.trackKey;
    setOutputDuration(request.plan->edits.duration);
    if (pendingOutputSeek_) {
        const double target = *pendingOutputSeek_;
        pendingOutputSeek_.reset();
        seekOutput(target);
    } else {
        // The same moment of the recording stays under the playhead, wherever cuts moved it.
        seek(request.playhead);
        if (rate != 0) player_->play();
    }
    Q_EMIT compositionApplied();
}

} // namespace nembor
