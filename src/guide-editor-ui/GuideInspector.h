#pragma once

// The right column of the guide editor: the sections of what is selected (the guide's own while
// the cover is selected or no step exists, the step's otherwise) in a scrolling form, and under
// it, always, the export footer.
//
// Threads: main thread only.

#include <QWidget>

class QScrollArea;
class QStackedWidget;

namespace nembor {

class GuideEditorModel;
class GuideExportFooter;
class GuideSections;
class StepSections;

class GuideInspector : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 300;

    explicit GuideInspector(GuideEditorModel& model, QWidget* parent = nullptr);

    GuideSections& guideSections() const { return *guideSections_; }
    StepSections& stepSections() const { return *stepSections_; }
    GuideExportFooter& footer() const { return *footer_; }

private:
    void refresh();

    GuideEditorModel& model_;
    QStackedWidget* pages_ = nullptr;
    GuideSections* guideSections_ = nullptr;
    StepSections* stepSections_ = nullptr;
    GuideExportFooter* footer_ = nullptr;
};

} // namespace nembor
