#include "editor-ui/StripLayout.h"

#include "guide-editor/GuideEditorModel.h"
#include "model/CameraMoment.h"
#include "model/GuideStep.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <algorithm>

namespace nembor {

namespace {

QString tr(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("ZoomStrip", text, comment);
}

// A range item: from x(start), at least `least` wide.
QRectF rangeBox(const TimeScale& scale, double start, double end, double top, double height, double least,
                double shrink = 0) {
    const double left = scale.x(start);
    return {left, top, std::max(least, scale.x(end) - left - shrink), height};
}

bool inView(const QRectF& box, const TimeScale& scale) {
    return box.right() >= 0 && box.left() <= scale.width();
}

} // namespace

LaneInputs LaneInputs::of(const EditorModel& model) {
    const ProjectStyle& style = model.style();
    LaneInputs inputs;
    inputs.hiddenAreas = !style.blurs.empty();
    inputs.camera = model.hasCameraVideo() && !style.cameraMoments.empty();
    inputs.overlays = !style.texts.empty() || !style.callouts.empty();
    inputs.captions = !style.captions.empty();
    inputs.frameKeyframes = model.hasSeveralShapes();
    if (const GuideEditorModel* guide = model.guideModel())
        inputs.steps = std::ranges::any_of(guide->guide().steps,
                                           [](const GuideStep& step) { return step.videoTime.has_value(); });
    inputs.chapters = !style.chapters.empty();
    return inputs;
}

LaneLayout laneLayout(const LaneInputs& inputs) {
    LaneLayout layout;
    if (inputs.hiddenAreas) {
        layout.hiddenAreas = 32;
        layout.zooms = 46;
    } else {
        layout.zooms = 34;
    }
    double c = layout.zooms + 20;
    const auto place = [&c](bool shown, std::optional<double>& top, double slot) {
        if (!shown) return;
        top = c + 4;
        c += slot;
    };
    place(inputs.camera, layout.camera, 20);
    place(inputs.overlays, layout.overlays, 22);
    place(inputs.captions, layout.captions, 18);
    place(inputs.frameKeyframes, layout.frameKeyframes, 20);
    place(inputs.steps, layout.steps, 20);
    place(inputs.chapters, layout.chapters, 20);
    layout.height = c;
    return layout;
}

TrimShown trimShown(const EditList& edits, double duration, const std::optional<TrimDrag>& drag) {
    TrimShown trim{edits.trimStart, std::min(edits.trimEnd.value_or(duration), duration)};
    if (drag) (drag->isStart ? trim.start : trim.end) = drag->time;
    return trim;
}

QRectF trimHandleBox(bool isStart, const TrimShown& trim, const TimeScale& scale) {
    constexpr double width = 10;
    return isStart ? QRectF(scale.x(trim.start), 0, width, LaneLayout::segmentsHeight)
                   : QRectF(scale.x(trim.end) - width, 0, width, LaneLayout::segmentsHeight);
}

StripItemInputs StripItemInputs::of(const EditorModel& model) {
    StripItemInputs inputs;
    inputs.style = &model.style();
    inputs.zooms = model.workingZooms();
    inputs.selectedZoom = model.selectedZoomID();
    inputs.focusedMoment = model.focusedMomentID();
    inputs.selectedText = model.selectedTextID();
    inputs.cameraLane = model.hasCameraVideo();
    if (const GuideEditorModel* guide = model.guideModel()) {
        for (const GuideStep& step : guide->guide().steps) {
            const auto moment = guide->videoMoment(step);
            inputs.steps.push_back({step.id, step.title, step.videoTime,
                                    moment && moment->kind == GuideEditorModel::VideoMoment::Kind::kept});
        }
    }
    return inputs;
}

std::vector<StripItem> stripItems(const StripItemInputs& inputs, const LaneLayout& layout,
                                  const TimeScale& scale) {
    std::vector<StripItem> items;
    const ProjectStyle& style = *inputs.style;
    const auto add = [&](StripItem item) {
        if (inView(item.box, scale)) items.push_back(std::move(item));
    };

    for (const ZoomEdit& zoom : inputs.zooms) {
        StripItem item;
        item.kind = StripItem::Kind::zoom;
        item.id = zoom.id;
        item.box = rangeBox(scale, zoom.start, zoom.end, layout.zooms, 20, 2);
        item.active = inputs.selectedZoom == zoom.id;
        item.label = tr("Zoom", "A zoom bar on the timeline, for screen readers");
        item.time = zoom.start;
        item.takesClicks = false; // the zoom lane's gestures are its own (ZoomBarTool)
        add(std::move(item));
    }
    if (layout.camera && inputs.cameraLane) {
        for (const CameraMoment& moment : style.cameraMoments) {
            StripItem item;
            item.kind = StripItem::Kind::cameraMoment;
            item.id = moment.id;
            item.box = rangeBox(scale, moment.start, moment.end, *layout.camera, 16, 4);
            item.label = title(moment.layout);
            item.symbol = cameraLayoutSymbolName(moment.layout);
            item.help = tr("Camera: ") + title(moment.layout);
            item.active = inputs.focusedMoment == moment.id;
            add(std::move(item));
        }
    }
    if (layout.overlays) {
        for (const Callout& callout : style.callouts) {
            StripItem item;
            item.kind = StripItem::Kind::callout;
            item.id = callout.id;
            item.box = rangeBox(scale, callout.start, callout.end, *layout.overlays, 18, 4);
            item.symbol = calloutSymbolName(callout.kind);
            item.help = label(callout.kind) + tr(": click to change it");
            add(std::move(item));
        }
        for (const TextOverlay& text : style.texts) {
            StripItem item;
            item.kind = StripItem::Kind::text;
            item.id = text.id;
            item.box = rangeBox(scale, text.start, text.end, *layout.overlays, 18, 4);
            item.label = text.text.section(QLatin1Char('\n'), 0, 0);
            item.symbol = QStringLiteral("textformat");
            item.active = inputs.selectedText == text.id;
            add(std::move(item));
        }
    }
    if (layout.captions) {
        // Cues are kept in time order: the walk stops past the right edge.
        for (const CaptionCue& cue : style.captions) {
            if (scale.x(cue.start) > scale.width()) break;
            StripItem item;
            item.kind = StripItem::Kind::caption;
            item.id = cue.id;
            item.box = rangeBox(scale, cue.start, cue.end, *layout.captions, 14, 2, 1);
            item.label = cue.text;
            item.active = style.showCaptions;
            item.takesClicks = false;
            add(std::move(item));
        }
    }
    if (layout.chapters) {
        for (const Chapter& chapter : style.chapters) {
            StripItem item;
            item.kind = StripItem::Kind::chapter;
            item.id = chapter.id;
            const double textWidth =
                inputs.textWidth ? inputs.textWidth(chapter.title) : 6.0 * double(chapter.title.size());
            item.box =
                QRectF(scale.x(chapter.time) - 4, *layout.chapters, std::min(140.0, 14 + textWidth), 16);
            item.label = chapter.title;
            item.symbol = QStringLiteral("bookmark.fill");
            item.help = tr("Chapter: ") + chapter.title;
            item.time = chapter.time;
            add(std::move(item));
        }
    }
    if (layout.steps) {
        qint64 number = 0;
        for (const StripItemInputs::Step& step : inputs.steps) {
            ++number;
            if (!step.videoTime) continue;
            StripItem item;
            item.kind = StripItem::Kind::step;
            item.id = step.id;
            item.box = QRectF(scale.x(*step.videoTime) - 8, *layout.steps, 16, 16);
            item.label = QString::number(number);
            const QString fallback = GuideStep::fallbackTitle(number);
            const QString trimmed = step.title.trimmed();
            item.help = fallback + QStringLiteral(": ") + (trimmed.isEmpty() ? fallback : trimmed);
            item.active = step.kept;
            item.time = *step.videoTime;
            add(std::move(item));
        }
    }
    return items;
}

std::optional<StripItem> itemAt(const std::vector<StripItem>& items, QPointF point) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->takesClicks && it->box.contains(point)) return *it;
    return std::nullopt;
}

} // namespace nembor
