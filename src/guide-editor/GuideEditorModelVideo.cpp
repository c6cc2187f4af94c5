// The guide editor model's link to its video: where a step's moment lies in the edited video,
// jumping there, steps from the recording's frames, and text suggestions for steps.

#include "guide-editor/GuideEditorModel.h"

#include "guide-editor/GuideEditorTasks.h"
#include "guides/GuidePackage.h"
#include "guides/StepTextSuggestion.h"
#include "model/EditMap.h"

#include <QCoreApplication>

#include <algorithm>

namespace nembor {

namespace {

// Moments this close outside the recording or a trim still count as inside it.
constexpr double edgeTolerance = 0.02;

} // namespace

std::optional<GuideEditorModel::VideoMoment> GuideEditorModel::videoMoment(const GuideStep& step) const {
    GuideVideoContext* context = video();
    if (!context || !step.videoTime) return std::nullopt;
    const double duration = context->recordingDuration();
    double t = *step.videoTime;
    if (t < -edgeTolerance || t > duration + edgeTolerance) return std::nullopt;
    t = std::clamp(t, 0.0, std::max(0.0, duration));
    const EditList& edits = context->guideEditList();
    const double start = edits.trimStart;
    const double end = std::min(edits.trimEnd.value_or(duration), duration);
    if (t < start - edgeTolerance || t > end + edgeTolerance)
        return VideoMoment{VideoMoment::Kind::trimmed, 0};
    t = std::clamp(t, start, std::max(start, end));
    const auto segments = edits.segments(duration);
    if (!segments.empty()) {
        auto deciding = std::find_if(segments.begin(), segments.end(), [t](const EditList::Segment& segment) {
            return segment.start <= t && segment.end > t;
        });
        if (deciding == segments.end()) deciding = segments.end() - 1;
        if (deciding->isRemoved) return VideoMoment{VideoMoment::Kind::cut, deciding->start};
    }
    const EditMap map(edits, duration, context->guideIntroLength(), 0);
    return VideoMoment{VideoMoment::Kind::kept, map.outputTime(t)};
}

void GuideEditorModel::showInVideo(const GuideStep& step) {
    const auto moment = videoMoment(step);
    GuideVideoContext* context = video();
    if (!step.videoTime || !moment || moment->kind != VideoMoment::Kind::kept || !context) {
        beep();
        return;
    }
    context->pausePlayer();
    if (context->showsGuideTab()) context->showVideoTab();
    context->seekToRecordingTime(*step.videoTime);
}

void GuideEditorModel::addStepFromVideoFrame(GuideVideoContext& video, double sourceTime,
                                             std::function<void()> done) {
    const QSize size = video.recordingPixelSize();
    const int largest = std::max({size.width(), size.height(), 1});
    video.readRecordingFrame(
        sourceTime, largest,
        [guard = QPointer<GuideEditorModel>(this), sourceTime,
         done = std::move(done)](std::optional<QImage> frame) {
            if (!guard) return;
            if (!frame || frame->isNull()) {
                //: A guide step could not be made from the video at the playhead
                guard->setMessage(QCoreApplication::translate(
                    "GuideEditorModel", "The frame at the playhead could not be read."));
            } else if (auto added = guard->addStep(*frame, GuideStep::Origin::videoFrame, sourceTime);
                       !added) {
                guard->setMessage(added.error());
            }
            if (done) done();
        });
}

void GuideEditorModel::suggestText(const GuideStep& step) {
    if (!step.click || !step.image) return;
    if (suggestions_.contains(step.id) || suggesting_.contains(step.id)) return;
    suggesting_.insert(step.id);
    runInBackground(
        this,
        [step, folder = guideFolderURL()]() -> std::optional<QString> {
            const auto picture = loadGuideImage(folder, *step.image, 0);
            if (!picture) return std::nullopt;
            return suggestStepDescription(step, *picture);
        },
        [this, step](std::optional<QString> text) {
            suggesting_.erase(step.id);
            if (!text) return;
            // A text read from a picture or at a click the step no longer has is not offered.
            const auto now = std::find_if(guide_.steps.begin(), guide_.steps.end(),
                                          [&](const GuideStep& s) { return s.id == step.id; });
            if (now != guide_.steps.end() && (now->image != step.image || now->click != step.click)) return;
            suggestions_[step.id] = *text;
            Q_EMIT suggestionsChanged();
        });
}

void GuideEditorModel::applySuggestion(const QUuid& stepID) {
    const auto found = suggestions_.find(stepID);
    if (found == suggestions_.end()) return;
    setText(stepID, false, found->second);
}

} // namespace nembor
