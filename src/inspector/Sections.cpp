#include "inspector/Sections.h"

#include "inspector/BackgroundSection.h"
#include "inspector/BrandSection.h"
#include "inspector/CalloutSection.h"
#include "inspector/CameraMomentSection.h"
#include "inspector/CameraSection.h"
#include "inspector/CaptionSection.h"
#include "inspector/CardSection.h"
#include "inspector/ChapterSection.h"
#include "inspector/ClickSoundsSection.h"
#include "inspector/ComputerAudioSection.h"
#include "inspector/CursorSection.h"
#include "inspector/CutsSection.h"
#include "inspector/HiddenAreaSection.h"
#include "inspector/InspectorView.h"
#include "inspector/KeyboardSection.h"
#include "inspector/LookSection.h"
#include "inspector/MusicSection.h"
#include "inspector/SelectedZoomSection.h"
#include "inspector/TextSection.h"
#include "inspector/VoiceSection.h"
#include "inspector/ZoomSection.h"

namespace nembor {

namespace {

template <class Section> InspectorView::SectionFactory make() {
    return [](EditorModel& model, QWidget* parent) -> QWidget* { return new Section(model, parent); };
}

} // namespace

void registerInspectorSections() {
    InspectorView::registerSection(QStringLiteral("ZoomSection"), make<ZoomSection>());
    InspectorView::registerSection(QStringLiteral("SelectedZoomSection"), make<SelectedZoomSection>());
    InspectorView::registerSection(QStringLiteral("CardSection"), make<CardSection>());
    InspectorView::registerSection(QStringLiteral("ChapterSection"), make<ChapterSection>());
    InspectorView::registerSection(QStringLiteral("TextSection"), make<TextSection>());
    InspectorView::registerSection(QStringLiteral("BrandSection"), make<BrandSection>());
    InspectorView::registerSection(QStringLiteral("CalloutSection"), make<CalloutSection>());
    InspectorView::registerSection(QStringLiteral("CameraMomentSection"), make<CameraMomentSection>());
    InspectorView::registerSection(QStringLiteral("CutsSection"), make<CutsSection>());
    InspectorView::registerSection(QStringLiteral("LookSection"), make<LookSection>());
    InspectorView::registerSection(QStringLiteral("MusicSection"), make<MusicSection>());
    InspectorView::registerSection(QStringLiteral("Hide Areas"), make<HiddenAreaSection>());
    InspectorView::registerSection(QStringLiteral("Background"), make<BackgroundSection>());
    InspectorView::registerSection(QStringLiteral("Cursor"), make<CursorSection>());
    InspectorView::registerSection(QStringLiteral("Camera"), make<CameraSection>());
    InspectorView::registerSection(QStringLiteral("CaptionSection"), make<CaptionSection>());
    InspectorView::registerSection(QStringLiteral("Keyboard"), make<KeyboardSection>());
    InspectorView::registerSection(QStringLiteral("Voice"), make<VoiceSection>());
    InspectorView::registerSection(QStringLiteral("Computer Audio"), make<ComputerAudioSection>());
    InspectorView::registerSection(QStringLiteral("Click and Typing Sounds"), make<ClickSoundsSection>());
}

} // namespace nembor
