#include "settings-kit/RZPanelFocus.h"

#include "settings-kit/RZAccessibility.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace nembor {

namespace {

// The control being edited: a line edit inside a spin box or an editable combo box stands for it.
QWidget* editedControl(QWidget* focus) {
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        QWidget* owner = edit->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(owner) || qobject_cast<QComboBox*>(owner)) return owner;
    }
    return focus;
}

} // namespace

RZPanelFocus::RZPanelFocus(QWidget* parent)
    : QWidget(parent), first_(new QTimer(this)), second_(new QTimer(this)) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(0, 0);
    rzSetAccessibilityHidden(this);
    first_->setSingleShot(true);
    first_->setInterval(0);
    second_->setSingleShot(true);
    second_->setInterval(secondRequestMilliseconds);
    connect(first_, &QTimer::timeout, this, &RZPanelFocus::takeKeyboard);
    connect(second_, &QTimer::timeout, this, &RZPanelFocus::takeKeyboardIfFree);
    if (parent) arrive();
}

RZPanelFocus::~RZPanelFocus() {
    if (window_) leave();
}

bool RZPanelFocus::event(QEvent* event) {
    if (event->type() == QEvent::ParentAboutToChange && window_) leave();
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange && parentWidget()) arrive();
    return handled;
}

void RZPanelFocus::arrive() {
    window_ = window();
    QWidget* focus = window_->focusWidget();
    if (focus && focus != window_ && !qobject_cast<RZPanelFocus*>(focus)) previous_ = editedControl(focus);
    show();
    first_->start();
    second_->start();
}

void RZPanelFocus::leave() {
    first_->stop();
    second_->stop();
    QWidget* window = window_;
    window_ = nullptr;
    if (previous_ && previous_->window() == window) {
        previous_->setFocus(Qt::OtherFocusReason);
    } else if (window && window->focusWidget() == this) {
        clearFocus();
    }
}

void RZPanelFocus::takeKeyboard() {
    setFocus(Qt::OtherFocusReason);
}

void RZPanelFocus::takeKeyboardIfFree() {
    QWidget* focus = window()->focusWidget();
    if (!focus || focus == window() || focus == this) takeKeyboard();
}

void RZPanelFocus::cancelOperation() {
    if (onClose_) onClose_();
}

void RZPanelFocus::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Escape && held == Qt::NoModifier) {
        event->accept();
        cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace nembor
