#include "inspector/ClickSoundsSection.h"

#include "editor/EditorModel.h"
#include "inspector/LabeledSlider.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"

#include <QSlider>
#include <QVBoxLayout>

namespace nembor {

bool soundVolumeApplies(bool clickSounds, bool typingSounds) {
    return clickSounds || typingSounds;
}

ClickSoundsSection::ClickSoundsSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("clickSoundsSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Click and Typing Sounds"), this));
    column->addWidget(styleToggle(
        model, tr("Click sounds"), [](const ProjectStyle& s) { return s.clickSounds; },
        [](ProjectStyle& s, bool on) { s.clickSounds = on; }, StyleField::look, this));
    auto* typing = styleToggle(
        model, tr("Typing sounds"), [](const ProjectStyle& s) { return s.typingSounds; },
        [](ProjectStyle& s, bool on) { s.typingSounds = on; }, StyleField::look, this);
    const bool hasKeys = !model.log().keys.empty();
    typing->setEnabled(hasKeys);
    column->addWidget(typing);
    volume_ = LabeledSlider::forStyleField(model, &ProjectStyle::soundVolume, QStringLiteral("%.0f%%"), 100,
                                           StyleField::look, this);
    volume_->slider()->setAccessibleName(tr("Click and typing volume"));
    column->addWidget(volume_);
    if (!hasKeys)
        column->addWidget(
            sectionNote(tr("No typing was recorded. To add keyboard sounds, turn on Record typing in "
                           "Settings > Recording before you record."),
                        this));
    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::look) refresh();
    });
    refresh();
}

void ClickSoundsSection::refresh() {
    volume_->setEnabled(soundVolumeApplies(model_.style().clickSounds, model_.style().typingSounds));
}

} // namespace nembor
