// Sound levels of the editor model: loading or measuring "audio-levels.json", the one-click edits
// Tighten Pauses and Speed Up Waiting, and the transient status note.

#include "editor/EditorModel.h"

#include "composition/AudioAnalyzer.h"
#include "editor/EditorTimeText.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Logging.h"
#include "render/RenderCache.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace nembor {

namespace {

struct LoadedAnalysis {
    std::optional<AudioAnalysis> analysis;
    bool measured = false; // written to the package by this load
};

} // namespace

void EditorModel::loadAudioAnalysis(std::function<void(const std::optional<AudioAnalysis>&)> done) {
    if (audioAnalysis_) {
        done(*audioAnalysis_);
        return;
    }
    analysisWaiters_.push_back(std::move(done));
    if (loadingAnalysis_) return;
    loadingAnalysis_ = true;

    std::vector<AudioSource> sources;
    if (file_.project.audioSources)
        sources = *file_.project.audioSources;
    else if (!audioSources_.empty())
        sources = audioSources_;
    else
        sources = {AudioSource::microphone};

    auto* watcher = new QFutureWatcher<LoadedAnalysis>(this);
    connect(watcher, &QFutureWatcher<LoadedAnalysis>::finished, this, [this, watcher] {
        watcher->deleteLater();
        const LoadedAnalysis loaded = watcher->result();
        // The plans built next read the file just written.
        if (loaded.measured) renderCache_->forgetAudioAnalysis();
        audioAnalysis_ = loaded.analysis;
        loadingAnalysis_ = false;
        for (const auto& waiter : std::exchange(analysisWaiters_, {}))
            waiter(*audioAnalysis_);
    });
    watcher->setFuture(QtConcurrent::run(
        [package = packageURL(), sources = std::move(sources), cancelled = analysisCancelled_] {
            if (auto stored = RenderCache::readAudioAnalysis(package)) return LoadedAnalysis{stored, false};
            auto measured = AudioAnalyzer::measure(package, sources, cancelled.get());
            if (!measured) {
                qCWarning(logEditor) << "sound levels not measured:" << measured.error().message;
                return LoadedAnalysis{};
            }
            if (!*measured) return LoadedAnalysis{};
            if (auto written = ProjectLibrary::writeAudioLevels(**measured, package); !written)
                qCWarning(logEditor) << "sound levels not stored:" << written.error().message;
            return LoadedAnalysis{*measured, true};
        }));
}

void EditorModel::tightenPauses() {
    if (isListening_) return;
    setIsListening(true);
    player_->pause();
    loadAudioAnalysis([this](const std::optional<AudioAnalysis>& analysis) { cutLongPauses(analysis); });
}

void EditorModel::speedUpWaiting() {
    if (isListening_) return;
    setIsListening(true);
    player_->pause();
    loadAudioAnalysis([this](const std::optional<AudioAnalysis>& analysis) { speedUpWaits(analysis); });
}

void EditorModel::cutLongPauses(const std::optional<AudioAnalysis>& analysis) {
    if (!analysis) {
        setIsListening(false);
        showNote(QCoreApplication::translate("EditorModel",
                                             "This recording has no sound, so there are no pauses to find.",
                                             "Tighten Pauses on a recording without sound"));
        return;
    }
    const double length = duration();
    const std::vector<ClosedRange> pauses =
        AudioAnalyzer::pauseRanges(log_, analysis->mixed, style_.edits, length);
    setIsListening(false);
    if (pauses.empty()) {
        showNote(QCoreApplication::translate("EditorModel", "No long pauses found.",
                                             "Tighten Pauses found nothing to cut"));
        return;
    }
    ProjectStyle next = style_;
    double shortening = 0;
    for (const ClosedRange& pause : pauses) {
        next.edits.split(pause.lower, length);
        next.edits.split(pause.upper, length);
        for (const EditList::Segment& segment : next.edits.segments(length))
            if (!segment.isRemoved && segment.start >= pause.lower - EditList::sameTime &&
                segment.end <= pause.upper + EditList::sameTime)
                next.edits.toggleRemoved(segment.start, length);
        shortening += pause.upper - pause.lower;
    }
    assignOwnStep(next);
    const auto count = qint64(pauses.size());
    showNote(count == 1
                 ? QCoreApplication::translate("EditorModel", "Cut %1 pause. The video is %2 shorter.",
                                               "Status after Tighten Pauses. %1 = count, %2 = duration")
                       .arg(count)
                       .arg(editorTimeText(shortening))
                 : QCoreApplication::translate("EditorModel", "Cut %1 pauses. The video is %2 shorter.",
                                               "Status after Tighten Pauses. %1 = count, %2 = duration")
                       .arg(count)
                       .arg(editorTimeText(shortening)));
}

double EditorModel::waitSpeed(double length) {
    for (const double speed : {2.0, 3.0, 4.0, 8.0, 16.0})
        if (length / speed <= 2 + 1e-9) return speed;
    return 16;
}

void EditorModel::speedUpWaits(const std::optional<AudioAnalysis>& analysis) {
    const double length = duration();
    const std::vector<ClosedRange> waits =
        AudioAnalyzer::waitingRanges(log_, analysis ? &analysis->mixed : nullptr, style_.edits, length);
    setIsListening(false);
    if (waits.empty()) {
        showNote(QCoreApplication::translate(
            "EditorModel", "No waiting found: something happens at least every few seconds.",
            "Speed Up Waiting found nothing to speed up"));
        return;
    }
    ProjectStyle next = style_;
    double shortening = 0;
    for (const ClosedRange& wait : waits) {
        const double waitLength = wait.upper - wait.lower;
        const double speed = waitSpeed(waitLength);
        next.edits.split(wait.lower, length);
        next.edits.split(wait.upper, length);
        for (const EditList::Segment& segment : next.edits.segments(length))
            if (segment.start >= wait.lower - EditList::sameTime &&
                segment.end <= wait.upper + EditList::sameTime)
                next.edits.setSpeed(speed, segment.start);
        shortening += waitLength - waitLength / speed;
    }
    assignOwnStep(next);
    const auto count = qint64(waits.size());
    showNote(count == 1
                 ? QCoreApplication::translate("EditorModel", "Sped up %1 wait. The video is %2 shorter.",
                                               "Status after Speed Up Waiting. %1 = count, %2 = duration")
                       .arg(count)
                       .arg(editorTimeText(shortening))
                 : QCoreApplication::translate("EditorModel", "Sped up %1 waits. The video is %2 shorter.",
                                               "Status after Speed Up Waiting. %1 = count, %2 = duration")
                       .arg(count)
                       .arg(editorTimeText(shortening)));
}

} // namespace nembor
