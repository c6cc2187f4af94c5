#include "editor-ui/EditorView.h"

#include "editor/EditorModel.h"
#include "editor/StatusNote.h"
#include "editor-ui/CalloutEditor.h"
#include "editor-ui/CleanupPanel.h"
#include "editor-ui/FrameKeyframes.h"
#include "editor-ui/PreviewView.h"
#include "editor-ui/TimelineControls.h"
#include "editor-ui/ZoomStrip.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

namespace nembor {

namespace {

EditorView::InspectorFactory& inspectorFactory() {
    static EditorView::InspectorFactory factory;
    return factory;
}

EditorView::GuideViewFactory& guideViewFactory() {
    static EditorView::GuideViewFactory factory;
    return factory;
}

} // namespace

void EditorView::setGuideViewFactory(GuideViewFactory factory) {
    guideViewFactory() = std::move(factory);
}

QWidget* EditorView::makeGuideView(GuideEditorModel& guide, QWidget* parent) {
    return guideViewFactory() ? guideViewFactory()(guide, parent) : nullptr;
}

void EditorView::setInspectorFactory(InspectorFactory factory) {
    inspectorFactory() = std::move(factory);
}

EditorView::EditorView(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("editorView"));
    note_ = new StatusNote(model, this);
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
    new FrameDragOverlay(model, preview_);

    auto* timeline = new QWidget(column);
    timeline->setObjectName(QStringLiteral("timelinePanel"));
    auto* timelineStack = new QVBoxLayout(timeline);
    timelineStack->setContentsMargins(12, 10, 12, 10);
    timelineStack->setSpacing(8);
    controls_ = new TimelineControls(model, *note_, column);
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

    // The sheets the model asks for.
    connect(&model, &EditorModel::showsCleanupChanged, this, &EditorView::showCleanup);
    connect(&model, &EditorModel::calloutEditRequested, this, &EditorView::showCalloutEditor);
    showCleanup();
    qApp->installEventFilter(this);
}

namespace {

bool takesTyping(const QWidget* widget) {
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->isEditable();
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

} // namespace

bool EditorView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget))) return false;
    if (type == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        keyboardFocus_ = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                         reason == Qt::ShortcutFocusReason;
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A text field types it; a control reached with the keyboard has it first (a button presses),
    // and what it leaves comes up to keyPressEvent.
    if (takesTyping(widget) || keyboardFocus_) return false;
    if (!key->isAutoRepeat()) model_.togglePlayback();
    return true;
}

void EditorView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) model_.togglePlayback();
        return;
    }
    QWidget::keyPressEvent(event);
}

CleanupPanel* EditorView::cleanupPanel() const {
    return cleanup_.data();
}

CalloutEditor* EditorView::calloutEditor() const {
    return callout_.data();
}

void EditorView::showCalloutEditor(const Callout& callout, bool isNew) {
    // One sheet at a time: a request while one is open is left alone.
    if (callout_) return;
    callout_ = new CalloutEditor(model_, callout, isNew, window());
    callout_->setAttribute(Qt::WA_DeleteOnClose);
    callout_->open();
}

void EditorView::showCleanup() {
    if (model_.showsCleanup() && !cleanup_) {
        cleanup_ = new CleanupPanel(model_, window());
        cleanup_->setAttribute(Qt::WA_DeleteOnClose);
        cleanup_->open();
    } else if (!model_.showsCleanup() && cleanup_ && cleanup_->isVisible()) {
        cleanup_->close();
    }
}

void EditorView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    controls_->placeNote();
}

} // namespace nembor
