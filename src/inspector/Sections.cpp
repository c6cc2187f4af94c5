#include "inspector/Sections.h"

#include "inspector/CardSection.h"
#include "inspector/ChapterSection.h"
#include "inspector/InspectorView.h"
#include "inspector/SelectedZoomSection.h"
#include "inspector/TextSection.h"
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
}

} // namespace nembor
