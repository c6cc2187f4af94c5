#include "inspector/Sections.h"

#include "inspector/InspectorView.h"

namespace nembor {

namespace {

template <class Section> InspectorView::SectionFactory make() {
    return [](EditorModel& model, QWidget* parent) -> QWidget* { return new Section(model, parent); };
}

} // namespace

void registerInspectorSections() {
}

} // namespace nembor
