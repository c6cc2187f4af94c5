#include "guide-editor-ui/GuideInspector.h"

#include "guide-editor-ui/GuideExportFooter.h"
#include "guide-editor-ui/GuideSections.h"
#include "guide-editor-ui/StepSections.h"
#include "guide-editor/GuideEditorModel.h"
#include "settings-kit/RZScrollerRoom.h"

#include <QFrame>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nembor {

GuideInspector::GuideInspector(GuideEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("guideInspector"));
    setFixedWidth(width);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    //: Name of the guide window's inspector column for screen readers
    scroll->setAccessibleName(tr("Inspector"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(16, 16, 16, 16);
    pages_ = new QStackedWidget(content);
    guideSections_ = new GuideSections(model_, pages_);
    stepSections_ = new StepSections(model_, pages_);
    pages_->addWidget(guideSections_);
    pages_->addWidget(stepSections_);
    contentColumn->addWidget(pages_);
    contentColumn->addStretch(1);
    scroll->setWidget(content);
    RZScrollerRoom::attach(scroll, 8);
    column->addWidget(scroll, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    footer_ = new GuideExportFooter(model_, this);
    column->addWidget(footer_);

    connect(&model_, &GuideEditorModel::selectionChanged, this, &GuideInspector::refresh);
    connect(&model_, &GuideEditorModel::guideChanged, this, &GuideInspector::refresh);
    refresh();
}

void GuideInspector::refresh() {
    QWidget* wanted = model_.selectedStep() ? static_cast<QWidget*>(stepSections_) : guideSections_;
    if (pages_->currentWidget() != wanted) pages_->setCurrentWidget(wanted);
    // The stack is as tall as the page it shows.
    for (int i = 0; i < pages_->count(); ++i)
        pages_->widget(i)->setSizePolicy(QSizePolicy::Preferred, pages_->widget(i) == wanted
                                                                     ? QSizePolicy::Preferred
                                                                     : QSizePolicy::Ignored);
    pages_->adjustSize();
}

} // namespace nembor
