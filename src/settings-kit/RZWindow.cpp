#include "settings-kit/RZWindow.h"

#include "settings-kit/RZAccessibility.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace nembor {

RZWindow::RZWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window) {
    // Assistive technologies list it among the application's windows as a frame, not a filler.
    rzSetAccessibleRole(this, QAccessible::Window);
}

void RZWindow::cancelOperation() {
    if (shouldClose_ && !shouldClose_()) return;
    close();
}

void RZWindow::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool escape = event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier;
    const bool controlPeriod = event->key() == Qt::Key_Period && modifiers == Qt::ControlModifier;
    if (escape || controlPeriod) {
        event->accept();
        cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RZWindow::closeEvent(QCloseEvent* event) {
    if (shouldClose_ && !shouldClose_()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace nembor
