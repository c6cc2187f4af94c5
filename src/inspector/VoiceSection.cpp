#include "inspector/VoiceSection.h"

#include "editor/EditorModel.h"
#include "inspector/LabeledSlider.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"

#include <QSlider>
#include <QVBoxLayout>

namespace nembor {

VoiceSection::VoiceSection(EditorModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("voiceSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Voice"), this));
    column->addWidget(LabeledSlider::forStyleField(model, &ProjectStyle::microphoneVolume,
                                                   QStringLiteral("%.0f%%"), 100, StyleField::look, this));
    const auto described = [&](QWidget* toggle, const QString& text) {
        auto* stack = new QVBoxLayout();
        stack->setSpacing(2);
        stack->addWidget(toggle);
        stack->addWidget(sectionNote(text, this));
        column->addLayout(stack);
    };
    described(
        styleToggle(
            model, tr("Enhance voice"), [](const ProjectStyle& s) { return s.enhanceVoice; },
            [](ProjectStyle& s, bool on) { s.enhanceVoice = on; }, StyleField::look, this),
        tr("Evens out the loudness, brings it to the level videos usually have, takes out rumble and keeps "
           "peaks from clipping."));
    described(styleToggle(
                  model, tr("Reduce background noise"), [](const ProjectStyle& s) { return s.reduceNoise; },
                  [](ProjectStyle& s, bool on) { s.reduceNoise = on; }, StyleField::look, this),
              tr("Turns down hiss and hum between words."));
}

} // namespace nembor
