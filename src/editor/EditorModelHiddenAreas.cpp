// Hidden areas: saving and deleting them, the still frame their sheet draws on, tracking their
// path, the timeline drags of their bars, keyframe removal and the re-tracking that follows a
// change which left the stored path stale. Also the transient note over the editor.

#include "editor/EditorModel.h"

#include "hidden-areas/MovieTrackingFrames.h"
#include "model/PackageLayout.h"
#include "model/WindowLog.h"
#include "platform/core/Files.h"
#include "platform/core/Logging.h"
#include "platform/media/MediaTime.h"
#include "platform/media/MovieImageGenerator.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// How long the note stays over the editor.
// The smallest width and height of a saved area, fractions of the frame.
constexpr double minimumBlurSize = 0.01;

std::vector<BlurRegion>::iterator findBlur(std::vector<BlurRegion>& blurs, const QUuid& id) {
    return std::ranges::find(blurs, id, &BlurRegion::id);
}

std::vector<BlurRegion>::const_iterator findBlur(const std::vector<BlurRegion>& blurs, const QUuid& id) {
    return std::ranges::find(blurs, id, &BlurRegion::id);
}

} // namespace

void EditorModel::requestBlurEdit(const QUuid& id) {
    Q_EMIT blurEditRequested(id);
}

void EditorModel::setSelectedBlurKeyframe(std::optional<BlurKeyframeSelection> selection) {
    if (selectedBlurKeyframe_ == selection) return;
    selectedBlurKeyframe_ = selection;
    Q_EMIT selectedBlurKeyframeChanged();
}

void EditorModel::setFaceFinder(BlurTracking::FaceFinder faces) {
    faceFinder_ = std::move(faces);
}

void EditorModel::frameImage(std::optional<double> time, int maximumSize,
                             std::function<void(std::optional<QImage>)> done) {
    const double at = MediaTime::fromSeconds(time.value_or(currentTime_)).seconds();
    auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
    connect(watcher, &QFutureWatcher<std::optional<QImage>>::finished, this,
            [watcher, done = std::move(done)] {
                watcher->deleteLater();
                if (done) done(watcher->result());
            });
    watcher->setFuture(QtConcurrent::run([recording = source(), at, maximumSize]() -> std::optional<QImage> {
        auto generator = MovieImageGenerator::open(
            recording, MovieImageGeneratorSettings{QSize(maximumSize, maximumSize), 0, true});
        if (!generator) {
            qCWarning(logEditor) << "no still frame of" << recording << generator.error().message;
            return std::nullopt;
        }
        auto frame = (*generator)->imageAt(at);
        if (!frame) {
            qCWarning(logEditor) << "no still frame at" << at << frame.error().message;
            return std::nullopt;
        }
        return std::move(frame->image);
    }));
}

void EditorModel::saveBlur(const BlurRegion& area) {
    const BlurRegion clamped = area.clamped(duration(), minimumBlurSize);
    ProjectStyle next = style_;
    if (auto found = findBlur(next.blurs, area.id); found != next.blurs.end())
        *found = clamped;
    else
        next.blurs.push_back(clamped);
    assignOwnStep(next);
}

void EditorModel::removeBlur(const QUuid& id) {
    ProjectStyle next = style_;
    std::erase_if(next.blurs, [&](const BlurRegion& b) { return b.id == id; });
    assignOwnStep(next);
}

std::unique_ptr<BlurTrackingTask> EditorModel::trackBlur(const BlurRegion& area, bool reportsProgress) const {
    BlurTrackingTask::Input input;
    input.region = area;
    input.reportsProgress = reportsProgress;
    if (faceFinder_) input.faces = faceFinder_;
    if (area.follow) {
        // A missing or unreadable log is no failure yet: only window following needs one. It is
        // read on the worker: a long recording's log takes a while.
        if (area.follow->target == BlurFollow::Target::window)
            input.readLog =
                [logPath = fileInsideFolder(packageURL(), QString::fromLatin1(PackageLayout::windowsFile)),
                 duration = file_.project.duration]() -> std::optional<WindowLog> {
                if (!logPath) return std::nullopt;
                auto log = WindowLog::read(*logPath, duration);
                if (!log) {
                    qCWarning(logEditor) << "unreadable window log" << *logPath << log.error().message();
                    return std::nullopt;
                }
                return std::move(*log);
            };
        input.frames = [recording = source()]() -> std::unique_ptr<TrackingFrames> {
            return MovieTrackingFrames::open(recording);
        };
    }
    auto task = std::make_unique<BlurTrackingTask>();
    task->start(std::move(input));
    return task;
}

void EditorModel::retrackBlur(const QUuid& id) {
    const auto found = findBlur(style_.blurs, id);
    if (found == style_.blurs.end() || !found->follow) return;
    const BlurRegion snapshot = *found;
    BlurTrackingTask* task = trackBlur(snapshot, false).release();
    task->setParent(this);
    retrackings_.push_back(task);
    connect(task, &BlurTrackingTask::finished, this, [this, task, snapshot] {
        std::erase(retrackings_, task);
        task->deleteLater();
        const BlurTrackingResult& result = *task->result();
        if (!result) {
            if (!result.error().isCancelled()) showNote(result.error().message());
            return;
        }
        const auto current = findBlur(style_.blurs, snapshot.id);
        // The user changed or deleted the area meanwhile: this path belongs to what it was.
        if (current == style_.blurs.end() || !(*current == snapshot)) return;
        ProjectStyle next = style_;
        *findBlur(next.blurs, snapshot.id) = *result;
        suppressesUndo_ = true;
        setStyle(next);
        suppressesUndo_ = false;
    });
}

bool EditorModel::hasSelectedBlurKeyframe() const {
    if (!selectedBlurKeyframe_) return false;
    const auto found = findBlur(style_.blurs, selectedBlurKeyframe_->region);
    if (found == style_.blurs.end() || !found->follow) return false;
    return std::ranges::any_of(found->follow->keyframes, [&](const BlurKeyframe& k) {
        return BlurKeyframe::sameTime(k.time, selectedBlurKeyframe_->time);
    });
}

void EditorModel::removeBlurKeyframe(const QUuid& id, double time) {
    const auto found = findBlur(style_.blurs, id);
    if (found == style_.blurs.end()) return;
    const auto [result, removed] = found->removingKeyframe(time);
    if (result == *found) return;
    ProjectStyle next = style_;
    *findBlur(next.blurs, id) = result;
    assignOwnStep(next);
    setSelectedBlurKeyframe(std::nullopt);
    if (removed) retrackBlur(id);
}

void EditorModel::beginBlurDrag(const QUuid& id) {
    beginGestureStep();
    const auto found = findBlur(style_.blurs, id);
    blurDragStart_ = found == style_.blurs.end() ? std::nullopt : std::optional<BlurRegion>(*found);
}

void EditorModel::dragBlur(const QUuid& id, double value, BlurRegion::Drag::Part part) {
    if (!blurDragStart_ || blurDragStart_->id != id) return;
    const auto found = findBlur(style_.blurs, id);
    if (found == style_.blurs.end()) return;
    const BlurRegion dragged = blurDragStart_->dragged({part, value}, duration()).region;
    if (dragged == *found) return;
    ProjectStyle next = style_;
    *findBlur(next.blurs, id) = dragged;
    // The drag's gesture step holds every change of it.
    setStyle(next);
}

void EditorModel::cancelBlurDrag(const QUuid& id) {
    const std::optional<BlurRegion> begin = std::exchange(blurDragStart_, std::nullopt);
    if (begin && begin->id == id) {
        const auto found = findBlur(style_.blurs, id);
        if (found != style_.blurs.end() && !(*found == *begin)) {
            ProjectStyle next = style_;
            *findBlur(next.blurs, id) = *begin;
            setStyle(next);
        }
    }
    endGestureStep();
}

void EditorModel::endBlurDrag(const QUuid& id) {
    endGestureStep();
    const std::optional<BlurRegion> begin = std::exchange(blurDragStart_, std::nullopt);
    if (!begin) return;
    const auto found = findBlur(style_.blurs, id);
    if (found == style_.blurs.end() || *found == *begin || !found->follow) return;
    const BlurRegion& current = *found;
    if (current.start == begin->start && current.end == begin->end) return;
    BlurRegion::Drag drag;
    if (std::abs((current.end - current.start) - (begin->end - begin->start)) < 0.0001)
        drag = BlurRegion::Drag::body(current.start - begin->start);
    else if (current.start != begin->start)
        drag = BlurRegion::Drag::start(current.start);
    else
        drag = BlurRegion::Drag::end(current.end);
    if (begin->dragged(drag, duration()).needsTracking) retrackBlur(id);
}

void EditorModel::showNote(const QString& text, double seconds) {
    Q_EMIT noteShown(text, seconds);
}

} // namespace nembor
