#include "inspector/ComputerAudioSection.h"

#include "editor/EditorModel.h"
#include "inspector/LabeledSlider.h"
#include "inspector/SectionWidgets.h"

#include <QSlider>
#include <QVBoxLayout>

namespace nembor {

ComputerAudioSection::ComputerAudioSection(EditorModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("computerAudioSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Computer Audio"), this));
    auto* volume = LabeledSlider::forStyleField(model, &ProjectStyle::systemVolume, QStringLiteral("%.0f%%"),
                                                100, StyleField::look, this);
    volume->slider()->setAccessibleName(tr("Computer audio volume"));
    column->addWidget(volume);
}

} // namespace nembor
