#include "settings-kit/RZGroup.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZBox.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace nembor {

RZGroup::RZGroup(std::optional<QString> title, QWidget* accessory, QWidget* footer, QWidget* parent)
    : QWidget(parent), box_(new RZBox) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    if (title || accessory) {
        header_ = new QWidget;
        auto* row = new QHBoxLayout(header_);
        row->setContentsMargins(2, 0, 2, 0);
        row->setSpacing(8);
        if (title) {
            title_ = new RZText(*title, RZColor::text, rzSystemFont(13, QFont::DemiBold));
            title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            rzSetAccessibleRole(title_, QAccessible::Heading);
            rzProbe(title_, QStringLiteral("groupTitle"));
            row->addWidget(title_, 0, Qt::AlignVCenter);
        }
        // The flexible space; with the layout's spacing the title and the accessory stay 16 pt apart.
        row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
        auto* accessoryStack = new QWidget;
        auto* accessoryRow = new QHBoxLayout(accessoryStack);
        accessoryRow->setContentsMargins(0, 0, 0, 0);
        accessoryRow->setSpacing(8);
        if (accessory) accessoryRow->addWidget(accessory, 0, Qt::AlignVCenter);
        rzProbe(accessoryStack, QStringLiteral("groupAccessory"));
        row->addWidget(accessoryStack, 0, Qt::AlignVCenter);
        column->addWidget(header_);
    }

    column->addWidget(box_);

    if (footer) {
        footer_ = new QWidget;
        auto* stack = new QVBoxLayout(footer_);
        stack->setContentsMargins(2, 0, 2, 0);
        stack->setSpacing(6);
        rzSecondary(footer, 12.5);
        stack->addWidget(footer);
        column->addWidget(footer_);
    }
}

void RZGroup::addRow(QWidget* row) {
    box_->addRow(row);
}

QWidget* RZGroup::footerText(const QString& text) {
    return RZText::secondary(text, 12.5);
}

} // namespace nembor
