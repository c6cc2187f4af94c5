#include "inspector/KeyboardSection.h"

#include "editor/EditorModel.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"

#include <QVBoxLayout>

namespace nembor {

KeyboardSection::KeyboardSection(EditorModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keyboardSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Keyboard"), this));
    if (!model.log().shortcuts.empty()) {
        column->addWidget(styleToggle(
            model, tr("Show keyboard shortcuts"), [](const ProjectStyle& s) { return s.showShortcuts; },
            [](ProjectStyle& s, bool on) { s.showShortcuts = on; }, StyleField::look, this));
        return;
    }
    column->addWidget(
        sectionHint(tr("No shortcuts were recorded. To show the shortcuts you press, such as Ctrl+C, turn "
                       "on Record keyboard shortcuts in Settings > Recording before you record."),
                    this));
}

} // namespace nembor
