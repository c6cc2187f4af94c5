#pragma once

// Small pieces the settings pages share: a menu picker (label hidden, its natural size, named for
// assistive technologies and marked "menu" for the layout probe), a line of widgets, a plain kit
// button, a colour well and a text in the kit's secondary look.
//
// Threads: main thread only.

#include "model/RGBA.h"
#include "settings-kit/RZButton.h"

#include <QComboBox>
#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QHBoxLayout;

namespace nembor {

// A pop-up menu of (title, value) items; `chosen` runs with the value the user picks.
QComboBox* menuPicker(const QString& accessibleName, const std::vector<std::pair<QString, QVariant>>& items,
                      std::function<void(const QVariant&)> chosen,
                      const QString& probeName = QStringLiteral("menu"));
// Shows the item whose value equals `value`; leaves the menu as it is when none does.
void selectValue(QComboBox* menu, const QVariant& value);

// Side-by-side exclusive buttons of (title, value) items, named as a whole; `chosen` runs with the
// value the user picks. selectSegment shows the item of a value.
QWidget* segmentedPicker(const QString& accessibleName,
                         const std::vector<std::pair<QString, QVariant>>& items,
                         std::function<void(const QVariant&)> chosen,
                         const QString& probeName = QStringLiteral("menu"));
void selectSegment(QWidget* picker, const QVariant& value);

// A horizontal line of widgets (null stands for a flexible space), centred vertically; a line with
// flexible space fills the width it is offered.
QWidget* lineOf(std::initializer_list<QWidget*> items, int spacing = 8);
RZButton* pageButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

// A colour well named `title`: a 44 pt button showing a colour (setSwatch) that opens the colour
// panel at `current` and hands an opaque sRGB colour the user picks to `chosen`.
RZButton* colorWell(const QString& title, std::function<RGBA()> current,
                    std::function<void(const RGBA&)> chosen);

} // namespace nembor
