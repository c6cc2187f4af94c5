#include "inspector/CursorSection.h"

#include "editor/EditorModel.h"
#include "inspector/LabeledSlider.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nembor {

CursorSection::CursorSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("cursorSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Cursor"), this));
    column->addWidget(styleToggle(
        model, tr("Show cursor"), [](const ProjectStyle& s) { return s.showCursor; },
        [](ProjectStyle& s, bool on) { s.showCursor = on; }, StyleField::look, this));

    rows_ = new QWidget(this);
    auto* rows = new QVBoxLayout(rows_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    rows->addWidget(LabeledSlider::forStyleField(model, &ProjectStyle::cursorSize, QStringLiteral("%.1fx"), 1,
                                                 StyleField::look, rows_));
    rows->addWidget(LabeledSlider::forStyleField(model, &ProjectStyle::cursorSmoothing,
                                                 QStringLiteral("%.0f%%"), 100, StyleField::look, rows_));
    rows->addWidget(styleToggle(
        model, tr("Click effect"), [](const ProjectStyle& s) { return s.clickEffect; },
        [](ProjectStyle& s, bool on) { s.clickEffect = on; }, StyleField::look, rows_));
    auto* hides = styleToggle(
        model, tr("Hide when still"), [](const ProjectStyle& s) { return s.cursorHidesWhenStill; },
        [](ProjectStyle& s, bool on) { s.cursorHidesWhenStill = on; }, StyleField::look, rows_);
    hides->setToolTip(tr("The cursor fades away while it rests and comes back when it moves"));
    rows->addWidget(hides);
    auto* leans = styleToggle(
        model, tr("Lean when moving"), [](const ProjectStyle& s) { return s.cursorLeans; },
        [](ProjectStyle& s, bool on) { s.cursorLeans = on; }, StyleField::look, rows_);
    leans->setToolTip(tr("The arrow leans a little in the direction it moves"));
    rows->addWidget(leans);

    auto* haloLine = new QHBoxLayout();
    //: Cursor option: a soft halo behind the cursor
    auto* halo = styleToggle(
        model,
        QCoreApplication::translate("CursorSection", "Highlight",
                                    "Cursor option: a soft halo behind the cursor"),
        [](const ProjectStyle& s) { return s.cursorHalo; },
        [](ProjectStyle& s, bool on) { s.cursorHalo = on; }, StyleField::look, rows_);
    halo->setToolTip(tr("A soft halo behind the cursor, so it is easy to follow"));
    haloLine->addWidget(halo);
    haloLine->addStretch(1);
    haloColor_ = ColorWell::forStyle(
        model, tr("Highlight color"), true, [](const ProjectStyle& s) { return s.cursorHaloColor; },
        [](ProjectStyle& s, const RGBA& c) { s.cursorHaloColor = c; }, StyleField::look, rows_);
    haloLine->addWidget(haloColor_);
    rows->addLayout(haloLine);
    column->addWidget(rows_);

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::look) refresh();
    });
    refresh();
}

void CursorSection::refresh() {
    rows_->setEnabled(model_.style().showCursor);
    haloColor_->setVisible(model_.style().cursorHalo);
}

} // namespace nembor
