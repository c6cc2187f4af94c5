#pragma once

// What assistive technologies learn about a kit widget beyond Qt's defaults: its role (a link, a
// heading, a toggle), a value text, whether it is selected, or that it is hidden from them
// altogether (decoration such as separators and dots).
//
// Threads: main thread only.

#include <QAccessible>
#include <QString>

class QWidget;

namespace nembor {

void rzSetAccessibleRole(QWidget* widget, QAccessible::Role role);
void rzSetAccessibleValue(QWidget* widget, const QString& value); // empty: no value
void rzSetAccessibleSelected(QWidget* widget, bool selected);
void rzSetAccessibilityHidden(QWidget* widget);

} // namespace nembor
