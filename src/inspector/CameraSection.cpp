#include "inspector/CameraSection.h"

#include "editor/EditorModel.h"
#include "inspector/LabeledSlider.h"
#include "inspector/PositionGrid.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace nembor {

CameraSection::CameraSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("cameraSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Camera"), this));
    column->addWidget(styleToggle(
        model, tr("Show camera"), [](const ProjectStyle& s) { return s.showCamera; },
        [](ProjectStyle& s, bool on) { s.showCamera = on; }, StyleField::look, this));

    rows_ = new QWidget(this);
    auto* rows = new QVBoxLayout(rows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);

    // "Shape": one segment per shape.
    auto* shapeRow = new QWidget(rows_);
    shapeRow->setAccessibleName(tr("Shape"));
    auto* segments = new QHBoxLayout(shapeRow);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(shapeRow);
    for (CameraShape shape : allCases<CameraShape>()) {
        auto* segment = new QToolButton(shapeRow);
        segment->setText(label(shape));
        segment->setCheckable(true);
        segment->setFocusPolicy(Qt::TabFocus);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(segment, int(shape));
        segments->addWidget(segment);
        shapes_.push_back(segment);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        model_.changeStyle([id](ProjectStyle& s) { s.cameraShape = CameraShape(id); });
    });
    rows->addWidget(shapeRow);
    rows->addWidget(LabeledSlider::forStyleField(model, &ProjectStyle::cameraSize, QStringLiteral("%.0f%%"),
                                                 100, StyleField::look, rows_));

    auto* positionLine = new QHBoxLayout();
    positionLine->addWidget(new QLabel(tr("Position"), rows_), 0, Qt::AlignTop);
    positionLine->addStretch(1);
    position_ = new PositionGrid(rows_);
    position_->setAccessibleName(tr("Position"));
    connect(position_, &PositionGrid::picked, this, [this](TextHorizontal h, TextVertical v) {
        model_.changeStyle([h, v](ProjectStyle& s) {
            s.cameraHorizontal = h;
            s.cameraVertical = v;
        });
    });
    positionLine->addWidget(position_);
    rows->addLayout(positionLine);

    rows->addWidget(styleToggle(
        model, tr("Mirror"), [](const ProjectStyle& s) { return s.cameraMirror; },
        [](ProjectStyle& s, bool on) { s.cameraMirror = on; }, StyleField::look, rows_));

    auto* backgroundLine = new QHBoxLayout();
    backgroundLine->addWidget(new QLabel(tr("Background"), rows_));
    background_ = new QComboBox(rows_);
    background_->setAccessibleName(tr("Background"));
    background_->setToolTip(tr("Blur the room behind you, or put the project's background there"));
    for (CameraBackground value : allCases<CameraBackground>())
        background_->addItem(title(value), int(value));
    connect(background_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = CameraBackground(background_->itemData(index).toInt());
        model_.changeStyle([chosen](ProjectStyle& s) { s.cameraBackground = chosen; });
    });
    backgroundLine->addWidget(background_, 1);
    rows->addLayout(backgroundLine);

    auto* moveColumn = new QVBoxLayout();
    moveColumn->setSpacing(2);
    moveColumn->addWidget(styleToggle(
        model, tr("Move out of the way"), [](const ProjectStyle& s) { return s.cameraAutoMove; },
        [](ProjectStyle& s, bool on) { s.cameraAutoMove = on; }, StyleField::look, rows_));
    moveColumn->addWidget(
        sectionNote(tr("Moves to a free corner while the pointer or a zoom would be under it."), rows_));
    rows->addLayout(moveColumn);
    column->addWidget(rows_);

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::look) refresh();
    });
    refresh();
}

void CameraSection::refresh() {
    const ProjectStyle& style = model_.style();
    rows_->setEnabled(style.showCamera);
    for (QToolButton* segment : shapes_)
        segment->setChecked(segment == shapes_[std::size_t(style.cameraShape)]);
    position_->setPlace(style.cameraHorizontal, style.cameraVertical);
    const QSignalBlocker quiet(background_);
    background_->setCurrentIndex(background_->findData(int(style.cameraBackground)));
}

} // namespace nembor
