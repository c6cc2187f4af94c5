#include "editor-ui/ToolbarRules.h"

#include "editor/EditorTimeText.h"
#include "render/SpeedBadge.h"

#include <QCoreApplication>

#include <algorithm>

namespace nembor {

namespace {

QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("ZoomStrip", text, comment);
}

} // namespace

ToolbarState ToolbarState::of(const EditorModel& model) {
    ToolbarState state;
    state.canSplit = model.canSplit();
    if (model.selectedBlurKeyframe() && model.hasSelectedBlurKeyframe())
        state.selection = Selection::blurKeyframe;
    else if (model.selectedZoom())
        state.selection = Selection::zoom;
    const ProjectStyle& style = model.style();
    if (const auto segment = model.selectedSegment()) {
        state.segmentRemoved = segment->isRemoved;
        const auto segments = style.edits.segments(model.file().project.duration);
        const auto kept =
            std::ranges::count_if(segments, [](const EditList::Segment& s) { return !s.isRemoved; });
        // The last kept part can never be left out.
        state.leaveOutEnabled = segment->isRemoved || kept >= 2;
        state.speed = segment->speed;
        state.speedPicker = !segment->isRemoved;
    }
    state.isListening = model.isListening();
    state.resetSpeeds = !style.edits.speeds.empty();
    state.addKeyframe = model.hasSeveralShapes();
    state.addCameraMoment = model.hasCameraVideo();
    return state;
}

QString ToolbarState::leaveOutTitle() const {
    return segmentRemoved ? tr("Restore") : tr("Delete");
}

QString ToolbarState::leaveOutSymbol() const {
    return segmentRemoved ? QStringLiteral("arrow.uturn.backward") : QStringLiteral("trash");
}

QString ToolbarState::speedTitle() const {
    if (isListening) return tr("Listening");
    if (speed == 1) return tr("Speed");
    return SpeedBadge::text(speed);
}

QString ToolbarState::speedSymbol() const {
    return isListening ? QStringLiteral("waveform") : QStringLiteral("gauge.with.dots.needle.67percent");
}

QString playbackTimeText(double outputTime, double outputDuration) {
    return editorTimeText(outputTime) + QStringLiteral(" / ") + editorTimeText(outputDuration);
}

} // namespace nembor
