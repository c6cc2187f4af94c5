#pragma once

// Narrow views of the editor model for the parts of the project window: the player's (time,
// playing, the shape of the preview), the timeline's (the cut list and its commands), the
// inspector's (the style and its one edit path, with the fields that changed) and the export
// footer's (runs, progress and their outcome). A part holds the facet it needs and so sees only
// what it may read and change; every change still goes through the model, so undo and saving
// stay in one place.
//
// A facet is a small value over a model that outlives it; one converts from an EditorModel&
// where a part is made. Main thread only, like the model.

#include "editor/EditorModel.h"

#include <QObject>

#include <utility>

namespace nembor {

// Common to the facets: the model they view, and connections to its signals made with a context
// object, so that a part's connections end with the part.
class EditorFacet {
public:
    EditorFacet(EditorModel& model) : model_(&model) {} // NOLINT: converts where a part is made

protected:
    template <class Signal, class Slot>
    QMetaObject::Connection listen(Signal signal, const QObject* context, Slot&& slot) const {
        return QObject::connect(model_, signal, context, std::forward<Slot>(slot));
    }
    EditorModel* model_;
};

class EditorPlayerFacet : public EditorFacet {
public:
    using EditorFacet::EditorFacet;

    PreviewPlayer& player() const { return model_->player(); }
    double outputTime() const { return model_->outputTime(); }
    double outputDuration() const { return model_->outputDuration(); }
    bool isPlaying() const { return model_->isPlaying(); }
    // The style the preview shows (another output shape when one is being previewed).
    ProjectStyle previewStyle() const { return model_->previewStyle(); }

    void togglePlayback() const { model_->togglePlayback(); }
    void seekOutput(double outputTime) const { model_->seekOutput(outputTime); }

    // `slot` runs when the playhead, the length or playing changes.
    template <class Slot> void onPlayback(const QObject* context, Slot slot) const {
        listen(&EditorModel::isPlayingChanged, context, slot);
        listen(&EditorModel::outputTimeChanged, context, slot);
        listen(&EditorModel::outputDurationChanged, context, slot);
    }
    // `slot` runs when the shape of the preview's output may have changed.
    template <class Slot> void onOutputShape(const QObject* context, Slot slot) const {
        listen(&EditorModel::styleFieldsChanged, context, [slot](StyleFields fields) {
            if (fields & StyleField::output) slot();
        });
        listen(&EditorModel::previewShapeChanged, context, slot);
    }
};

class EditorTimelineFacet : public EditorFacet {
public:
    using EditorFacet::EditorFacet;

    const ProjectStyle& style() const { return model_->style(); }
    double currentTime() const { return model_->currentTime(); }
    // The recording's length, source seconds.
    double duration() const { return model_->file().project.duration; }
    const EditMap& editsInForce() const { return model_->editsInForce(); }
    std::optional<EditList::Segment> selectedSegment() const { return model_->selectedSegment(); }
    bool canSplit() const { return model_->canSplit(); }

    void seek(double sourceTime) const { model_->seek(sourceTime); }
    void selectSegment(double sourceTime) const { model_->selectSegment(sourceTime); }
    void splitAtPlayhead() const { model_->splitAtPlayhead(); }
    void toggleSelectedSegmentRemoved() const { model_->toggleSelectedSegmentRemoved(); }
    void setTrim(std::optional<double> start, std::optional<double> end) const {
        model_->setTrim(start, end);
    }
    void setSelectedSegmentSpeed(double speed) const { model_->setSelectedSegmentSpeed(speed); }

    // `slot(fields)` runs after an edit with the groups of fields it changed.
    template <class Slot> void onStyleFields(const QObject* context, Slot slot) const {
        listen(&EditorModel::styleFieldsChanged, context, std::move(slot));
    }
    template <class Slot> void onPlayhead(const QObject* context, Slot slot) const {
        listen(&EditorModel::currentTimeChanged, context, std::move(slot));
    }
};

class EditorInspectorFacet : public EditorFacet {
public:
    using EditorFacet::EditorFacet;

    const ProjectStyle& style() const { return model_->style(); }
    // The one edit path: an undo step (merged with the one before when close in time), saving
    // and a new preview follow.
    void changeStyle(const std::function<void(ProjectStyle&)>& change) const { model_->changeStyle(change); }
    // The next change opens an undo step of its own (a slider's press).
    void startOwnUndoStep() const { model_->startOwnUndoStep(); }

    template <class Slot> void onStyleFields(const QObject* context, Slot slot) const {
        listen(&EditorModel::styleFieldsChanged, context, std::move(slot));
    }
};

class EditorExportFacet : public EditorFacet {
public:
    using EditorFacet::EditorFacet;

    const ProjectStyle& style() const { return model_->style(); }
    void changeStyle(const std::function<void(ProjectStyle&)>& change) const { model_->changeStyle(change); }
    std::optional<QString> durationNote() const { return model_->durationNote(); }

    void exportVideo() const { model_->exportVideo(); }
    void exportVideoAs(QWidget* window) const { model_->exportVideoAs(window); }
    void chooseGIFFile(QWidget* window) const { model_->chooseGIFFile(window); }
    void cancelExport() const { model_->cancelExport(); }

    bool isExporting() const { return model_->isExporting(); }
    const std::optional<double>& exportProgress() const { return model_->exportProgress(); }
    int exportVersionCount() const { return model_->exportVersionCount(); }
    const std::optional<QString>& exportedURL() const { return model_->exportedURL(); }
    const std::optional<QString>& exportNote() const { return model_->exportNote(); }
    const std::optional<QString>& exportError() const { return model_->exportError(); }
    void dismissExportError() const { model_->dismissExportError(); }

    // `slot` runs when a run starts, moves on or ends, and when its outcome changes.
    template <class Slot> void onExport(const QObject* context, Slot slot) const {
        listen(&EditorModel::exportProgressChanged, context, slot);
        listen(&EditorModel::exportVersionCountChanged, context, slot);
        listen(&EditorModel::exportedURLChanged, context, slot);
        listen(&EditorModel::exportNoteChanged, context, slot);
        listen(&EditorModel::exportErrorChanged, context, slot);
    }
    template <class Slot> void onStyleFields(const QObject* context, Slot slot) const {
        listen(&EditorModel::styleFieldsChanged, context, std::move(slot));
    }
};

} // namespace nembor
