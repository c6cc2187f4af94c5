#include "settings-ui/PageParts.h"

#include "settings-kit/RZButton.h"
#include "settings-kit/RZPopUp.h"
#include "settings-kit/RZProbe.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace nembor {

QComboBox* menuPicker(const QString& accessibleName, const std::vector<std::pair<QString, QVariant>>& items,
                      std::function<void(const QVariant&)> chosen, const QString& probeName) {
    auto* menu = new QComboBox;
    menu->setAccessibleName(accessibleName);
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const auto& [title, value] : items) {
        if (title.isEmpty() && !value.isValid())
            menu->insertSeparator(menu->count());
        else
            menu->addItem(title, value);
    }
    rzProbe(menu, probeName);
    rzFitPopUpToItems(menu);
    QObject::connect(menu, &QComboBox::activated, menu,
                     [menu, chosen = std::move(chosen)](int index) { chosen(menu->itemData(index)); });
    return menu;
}

void selectValue(QComboBox* menu, const QVariant& value) {
    const int index = menu->findData(value);
    if (index < 0) return;
    const QSignalBlocker blocker(menu);
    menu->setCurrentIndex(index);
}

QWidget* segmentedPicker(const QString& accessibleName,
                         const std::vector<std::pair<QString, QVariant>>& items,
                         std::function<void(const QVariant&)> chosen, const QString& probeName) {
    auto* picker = new QWidget;
    picker->setAccessibleName(accessibleName);
    auto* layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* group = new QButtonGroup(picker);
    group->setExclusive(true);
    for (const auto& [title, value] : items) {
        auto* segment = new QPushButton(title);
        segment->setCheckable(true);
        segment->setProperty("segmentValue", value);
        group->addButton(segment);
        layout->addWidget(segment);
        QObject::connect(segment, &QPushButton::clicked, picker, [chosen, value] { chosen(value); });
    }
    rzProbe(picker, probeName);
    return picker;
}

void selectSegment(QWidget* picker, const QVariant& value) {
    for (auto* segment : picker->findChildren<QPushButton*>())
        if (segment->property("segmentValue") == value) segment->setChecked(true);
}

QWidget* lineOf(std::initializer_list<QWidget*> items, int spacing) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items) {
        if (item) {
            layout->addWidget(item, 0, Qt::AlignVCenter);
        } else {
            layout->addStretch(1);
            // A line with flexible space fills the width it is offered.
            line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
    }
    return line;
}

RZButton* pageButton(const QString& title, std::function<void()> action, QWidget* parent) {
    auto* button = new RZButton(title, false, parent);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action) action();
    });
    return button;
}

RZButton* colorWell(const QString& title, std::function<RGBA()> current,
                    std::function<void(const RGBA&)> chosen) {
    auto* well = new RZButton(QString());
    well->setAccessibleName(title);
    well->setFixedWidth(44);
    well->setSwatch(current().toQColor());
    QObject::connect(well, &QPushButton::clicked, well,
                     [well, title, current = std::move(current), chosen = std::move(chosen)] {
                         RGBA start = current();
                         start.alpha = 1;
                         const QColor picked =
                             QColorDialog::getColor(start.toQColor(), well->window(), title);
                         if (!picked.isValid()) return;
                         const QColor srgb = picked.toRgb();
                         chosen(RGBA{srgb.redF(), srgb.greenF(), srgb.blueF(), 1.0});
                     });
    return well;
}

} // namespace nembor
