#include "inspector/VersionsSection.h"

#include "composition/ExportVersions.h"
#include "editor/EditorModel.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nembor {

namespace {

constexpr std::array shapeOrder{FrameShape::landscape, FrameShape::vertical, FrameShape::square};

bool contains(const std::vector<FrameShape>& shapes, FrameShape shape) {
    return std::ranges::find(shapes, shape) != shapes.end();
}

} // namespace

VersionsLayout versionsLayout(const ProjectStyle& style, const std::optional<FrameShape>& previewShape) {
    VersionsLayout layout;
    const std::vector<FrameShape> chosen = exportShapes(style.destination, style.output, style.versions);
    const FrameShape own = destinationShape(style.destination, style.output);
    for (std::size_t i = 0; i < shapeOrder.size(); ++i) {
        layout.chosen[i] = contains(chosen, shapeOrder[i]);
        layout.locked[i] = chosen == std::vector{shapeOrder[i]};
    }
    if (chosen != std::vector{own} || previewShape)
        for (FrameShape shape : shapeOrder)
            if (contains(chosen, shape) || shape == own) layout.previewSegments.push_back(shape);
    layout.previewed = previewShape.value_or(own);
    const bool tallOrSquarePreview = previewShape && *previewShape != FrameShape::landscape;
    layout.showsFollow =
        contains(chosen, FrameShape::vertical) || contains(chosen, FrameShape::square) || tallOrSquarePreview;
    layout.showsKeyframe = tallOrSquarePreview;
    return layout;
}

QString previewSegmentLabel(FrameShape shape) {
    switch (shape) {
    case FrameShape::landscape:
        return QStringLiteral("16:9");
    case FrameShape::vertical:
        return QStringLiteral("9:16");
    case FrameShape::square:
        return QStringLiteral("1:1");
    }
    return {};
}

VersionsSection::VersionsSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("VersionsSection"));
    auto* column = sectionColumn(this, 6);
    column->setContentsMargins(0, 4, 0, 4);
    auto* heading = sectionHeader(tr("Versions"), this);
    column->addWidget(heading);
    for (std::size_t i = 0; i < shapeOrder.size(); ++i) {
        const FrameShape shape = shapeOrder[i];
        auto* toggle = new QCheckBox(title(shape), this);
        connect(toggle, &QCheckBox::clicked, this, [this, shape](bool on) {
            model_.editOutputShapes(shape, on);
            refresh(); // a refused change leaves the box as it was
        });
        column->addWidget(toggle, 0, Qt::AlignLeading);
        shapes_[i] = toggle;
    }
    column->addWidget(sectionNote(tr("One project, every format. The frame follows the cursor and the zoom; "
                                     "keyframes on the timeline set it by hand."),
                                  this));

    preview_ = new QWidget(this);
    auto* previewRow = new QHBoxLayout(preview_);
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->setSpacing(0);
    auto* previewLabel = new QLabel(tr("Preview"), preview_);
    previewRow->addWidget(previewLabel);
    previewRow->addSpacing(8);
    previewGroup_ = new QButtonGroup(this);
    for (std::size_t i = 0; i < shapeOrder.size(); ++i) {
        auto* segment = new QToolButton(preview_);
        segment->setText(previewSegmentLabel(shapeOrder[i]));
        segment->setAccessibleName(tr("Preview %1").arg(segment->text()));
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        previewGroup_->addButton(segment, int(i));
        previewRow->addWidget(segment, 1);
        segments_[i] = segment;
    }
    connect(previewGroup_, &QButtonGroup::idClicked, this, [this](int index) {
        const FrameShape shape = shapeOrder[std::size_t(index)];
        const ProjectStyle& style = model_.style();
        if (shape == destinationShape(style.destination, style.output))
            model_.setPreviewShape(std::nullopt);
        else
            model_.setPreviewShape(shape);
    });
    column->addWidget(preview_);

    follow_ = new QCheckBox(tr("Follow the cursor and zoom"), this);
    connect(follow_, &QCheckBox::toggled, this,
            [this](bool on) { model_.changeStyle([on](ProjectStyle& style) { style.frameFollows = on; }); });
    column->addWidget(follow_, 0, Qt::AlignLeading);
    keyframe_ = new QWidget(this);
    auto* keyframeColumn = sectionColumn(keyframe_, 6);
    auto* add = new QPushButton(tr("Add Keyframe"), keyframe_);
    connect(add, &QPushButton::clicked, this, [this] { model_.addFrameKeyframe(model_.currentTime()); });
    keyframeColumn->addWidget(add, 0, Qt::AlignLeading);
    keyframeColumn->addWidget(sectionNote(
        tr("Drag the preview to move the frame; it adds a keyframe at the playhead."), keyframe_));
    keyframeColumn->addWidget(sectionNote(
        tr("Captions stay inside the safe area, and the camera bubble moves into the frame."), keyframe_));
    column->addWidget(keyframe_);

    connect(&model, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & (StyleField::output | StyleField::frame)) refresh();
    });
    connect(&model, &EditorModel::previewShapeChanged, this, &VersionsSection::refresh);
    refresh();
}

void VersionsSection::refresh() {
    const VersionsLayout layout = versionsLayout(model_.style(), model_.previewShape());
    for (std::size_t i = 0; i < shapes_.size(); ++i) {
        const QSignalBlocker quiet(shapes_[i]);
        shapes_[i]->setChecked(layout.chosen[i]);
        shapes_[i]->setEnabled(!layout.locked[i]);
    }
    preview_->setVisible(!layout.previewSegments.empty());
    for (std::size_t i = 0; i < shapeOrder.size(); ++i) {
        segments_[i]->setVisible(contains(layout.previewSegments, shapeOrder[i]));
        const QSignalBlocker quiet(segments_[i]);
        segments_[i]->setChecked(layout.previewed == shapeOrder[i]);
    }
    follow_->setVisible(layout.showsFollow);
    {
        const QSignalBlocker quiet(follow_);
        follow_->setChecked(model_.style().frameFollows);
    }
    keyframe_->setVisible(layout.showsKeyframe);
}

} // namespace nembor
