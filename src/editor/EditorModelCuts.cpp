// Timeline segments and cuts.

#include "editor/EditorModel.h"

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

std::optional<double> segmentStartAt(const std::vector<EditList::Segment>& segments, double t) {
    for (const EditList::Segment& s : segments)
        if (s.start <= t && t < s.end) return s.start;
    return std::nullopt;
}

} // namespace

bool EditorModel::hasCameraVideo() const {
    return plan_->cameraVideo.has_value();
}

std::optional<EditList::Segment> EditorModel::selectedSegment() const {
    const auto segments = style_.edits.segments(duration());
    if (segments.empty()) return std::nullopt;
    if (selectedSegmentStart_)
        for (const EditList::Segment& s : segments)
            if (std::abs(s.start - *selectedSegmentStart_) < EditList::sameTime) return s;
    for (const EditList::Segment& s : segments)
        if (s.start <= currentTime_ && currentTime_ < s.end) return s;
    return segments.back();
}

bool EditorModel::canSplit() const {
    const double d = duration();
    const double end = std::min(d, style_.edits.trimEnd.value_or(d));
    return currentTime_ > style_.edits.trimStart + EditList::sameTime &&
           currentTime_ < end - EditList::sameTime;
}

void EditorModel::splitAtPlayhead() {
    ProjectStyle next = style_;
    next.edits.split(currentTime_, duration());
    assignOwnStep(next);
    setSelectedSegmentStart(segmentStartAt(style_.edits.segments(duration()), currentTime_));
}

void EditorModel::toggleSelectedSegmentRemoved() {
    const auto segment = selectedSegment();
    if (!segment) return;
    ProjectStyle next = style_;
    next.edits.toggleRemoved(segment->start, duration());
    assignOwnStep(next);
    setSelectedSegmentStart(segment->start);
}

void EditorModel::selectSegment(double sourceTime) {
    setSelectedSegmentStart(segmentStartAt(style_.edits.segments(duration()), sourceTime));
}

void EditorModel::setTrim(std::optional<double> start, std::optional<double> end) {
    ProjectStyle next = style_;
    next.edits.setTrim(start, end, duration());
    assignOwnStep(next);
}

void EditorModel::setSelectedSegmentSpeed(double speed) {
    const auto segment = selectedSegment();
    if (!segment || segment->isRemoved) return;
    ProjectStyle next = style_;
    next.edits.setSpeed(speed, segment->start);
    assignOwnStep(next);
    setSelectedSegmentStart(segment->start);
}

void EditorModel::resetSpeeds() {
    ProjectStyle next = style_;
    next.edits.speeds.clear();
    assignOwnStep(next);
}

} // namespace nembor
