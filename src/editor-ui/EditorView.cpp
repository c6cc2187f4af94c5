#include "editor-ui/EditorView.h"

#include "editor-ui/PreviewView.h"
#include "editor-ui/TimelineControls.h"
#include "editor-ui/ZoomStrip.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nembor {

namespace {

EditorView::InspectorFactory& inspectorFactory() {
    static EditorView::InspectorFactory factory;
    return factory;
}

} // namespace

void EditorView::setInspectorFactory(InspectorFactory factory) {
    inspectorFactory() = std::move(factory);
}

EditorView::EditorView(EditorModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("editorView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("editorColumn"));
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    preview_ = new PreviewView(model, column);
    stack->addWidget(preview_, 1);

    auto* timeline = new QWidget(column);
    timeline->setObjectName(QStringLiteral("timelinePanel"));
    auto* timelineStack = new QVBoxLayout(timeline);
    timelineStack->setContentsMargins(12, 10, 12, 10);
    timelineStack->setSpacing(8);
    controls_ = new TimelineControls(model, column);
    strip_ = new ZoomStrip(model, timeline);
    timelineStack->addWidget(controls_);
    timelineStack->addWidget(strip_);
    stack->addWidget(timeline);
    row->addWidget(column, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    row->addWidget(divider);

    if (const auto& factory = inspectorFactory()) inspector_ = factory(model, this);
    if (!inspector_) inspector_ = new QWidget(this);
    inspector_->setFixedWidth(inspectorWidth);
    row->addWidget(inspector_);
}

void EditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    controls_->placeNote();
}

} // namespace nembor
