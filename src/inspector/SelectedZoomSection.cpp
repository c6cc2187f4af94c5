#include "inspector/SelectedZoomSection.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "inspector/LabeledSlider.h"
#include "inspector/SectionWidgets.h"
#include "inspector/ZoomAreaPicker.h"
#include "window-kit/SymbolIcon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace nembor {

FocusPoint fixedFocus(const EditorModel& model, const ZoomEdit& zoom) {
    if (zoom.focus) return *zoom.focus;
    if (const auto segment = model.automaticSegment(zoom)) return segment->focus;
    return {0.5, 0.5};
}

QString zoomRangeText(const ZoomEdit& zoom) {
    return editorTimeText(zoom.start) + QStringLiteral(" - ") + editorTimeText(zoom.end);
}

QString zoomFocusCaption(bool fixed) {
    return fixed ? QCoreApplication::translate("SelectedZoomSection",
                                               "Drag the frame to choose what the zoom shows.")
                 : QCoreApplication::translate(
                       "SelectedZoomSection",
                       "Follows the clicks inside the zoom. Drag the frame to choose what it shows instead.");
}

SelectedZoomSection::SelectedZoomSection(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("SelectedZoomSection"));
    zoom_ = model.selectedZoom().value_or(ZoomEdit{});
    auto* column = sectionColumn(this, 10);
    column->addWidget(sectionHeader(tr("Selected Zoom"), this));

    depth_ = new LabeledSlider(tr("Depth"),
                               {[this] { return zoom_.depth.value_or(model_.style().zoomDepth); },
                                [this](double value) {
                                    ZoomEdit changed = zoom_;
                                    changed.depth = value;
                                    model_.updateZoom(changed);
                                },
                                [this] { model_.startOwnUndoStep(); }},
                               {1.2, 3.0}, QStringLiteral("%.1fx"), 1, this);
    column->addWidget(depth_);

    auto* focusRow = new QHBoxLayout();
    focusRow->setSpacing(0);
    focusRow->addWidget(new QLabel(tr("Focus"), this));
    focusRow->addSpacing(8);
    focus_ = new QButtonGroup(this);
    const QString names[] = {tr("Automatic"), tr("Fixed")};
    for (int i = 0; i < 2; ++i) {
        auto* segment = new QToolButton(this);
        segment->setText(names[i]);
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        focus_->addButton(segment, i);
        focusRow->addWidget(segment, 1);
    }
    connect(focus_, &QButtonGroup::idClicked, this, [this](int id) {
        ZoomEdit changed = zoom_;
        changed.focus = id == 1 ? std::optional(fixedFocus(model_, zoom_)) : std::nullopt;
        model_.updateZoom(changed);
        refresh();
    });
    column->addLayout(focusRow);

    auto* pictureColumn = sectionColumn(nullptr, 6);
    picker_ = new ZoomAreaPicker(model, this);
    pictureColumn->addWidget(picker_);
    caption_ = sectionNote(QString(), this);
    caption_->setObjectName(QStringLiteral("zoomFocusCaption"));
    pictureColumn->addWidget(caption_);
    column->addLayout(pictureColumn);

    auto* bottom = new QHBoxLayout();
    auto* remove = new QPushButton(tr("Delete Zoom"), this);
    remove->setIcon(symbolIcon(QStringLiteral("trash"), palette()));
    connect(remove, &QPushButton::clicked, this, [this] { model_.deleteZoom(zoom_.id); });
    bottom->addWidget(remove);
    bottom->addStretch(1);
    range_ = new QLabel(this);
    range_->setObjectName(QStringLiteral("zoomRange"));
    range_->setForegroundRole(QPalette::PlaceholderText);
    bottom->addWidget(range_);
    column->addLayout(bottom);

    connect(&model, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::zooms) refresh();
    });
    connect(&model, &EditorModel::planChanged, this, [this] { picker_->update(); });
    connect(&model, &EditorModel::segmentsChanged, this, &SelectedZoomSection::refresh);
    connect(&model, &EditorModel::selectedZoomIDChanged, this, &SelectedZoomSection::refresh);
    refresh();
}

void SelectedZoomSection::refresh() {
    const auto selected = model_.selectedZoom();
    if (!selected) return; // the inspector takes the section away
    zoom_ = *selected;
    depth_->refresh();
    focus_->button(zoom_.focus ? 1 : 0)->setChecked(true);
    picker_->setZoom(zoom_);
    setNoteText(caption_, zoomFocusCaption(zoom_.focus.has_value()));
    range_->setText(zoomRangeText(zoom_));
}

} // namespace nembor
