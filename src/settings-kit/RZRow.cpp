#include "settings-kit/RZRow.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZButton.h"
#include "settings-kit/RZPopUp.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZSwitch.h"
#include "settings-kit/RZText.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

namespace {
constexpr int rowMinimumHeight = 30;
constexpr int rowPadding = 8;
constexpr int labelCap = 160;
} // namespace

int RZRow::labelMinimumWidth(const QString& label) {
    const qreal width = rzTextWidth(label, rzSystemFont(15));
    return std::min(int(std::ceil(width)) + 1, labelCap);
}

RZRow::RZRow(const QString& label, std::optional<QString> sub, QWidget* control, QWidget* parent)
    : QWidget(parent), label_(new RZText(label, RZColor::text, rzSystemFont(15))), control_(control) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, rowPadding, 0, rowPadding);
    row->setSpacing(0);
    setMinimumHeight(rowMinimumHeight + 2 * rowPadding);

    auto* column = new QWidget;
    auto* text = new QVBoxLayout(column);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(1);
    label_->setWordWrap(true);
    label_->setPrefersOneLine(true);
    label_->setMinimumWidth(labelMinimumWidth(label));
    QSizePolicy labelPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    labelPolicy.setHeightForWidth(true);
    label_->setSizePolicy(labelPolicy);
    text->addWidget(label_);
    if (sub) {
        sub_ = RZText::secondary(*sub, 12.5);
        text->addWidget(sub_);
    }
    QSizePolicy columnPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    columnPolicy.setHeightForWidth(true);
    column->setSizePolicy(columnPolicy);
    row->addWidget(column, 0, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    if (control_) {
        // The control keeps its own width; the text column gives way.
        QSizePolicy policy = control_->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Fixed);
        control_->setSizePolicy(policy);
        applyControlLook();
        if (auto* popUp = qobject_cast<QComboBox*>(control_)) rzFitPopUpToItems(popUp);
        row->addWidget(control_, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    rzSetAccessibleRole(this, QAccessible::Grouping);
    setAccessibleName(label);
}

void RZRow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyControlLook();
}

void RZRow::applyControlLook() {
    if (!control_) return;
    // A kit button sets its own 14 pt medium title, as its style does over the row's font.
    if (!qobject_cast<RZButton*>(control_)) control_->setFont(rzSystemFont(13));
    const QColor color = RZColor::secondaryText.resolve(this);
    // A pop-up button draws its title on its own button face in the primary text colour while it is
    // enabled (in the secondary colour it would read as disabled) and in the palette's disabled
    // colour otherwise.
    const bool popUp = qobject_cast<QComboBox*>(control_) != nullptr;
    const QColor title = popUp ? RZColor::text.resolve(this) : color;
    QPalette p = control_->palette();
    if (p.color(QPalette::Active, QPalette::WindowText) == color &&
        p.color(QPalette::Active, QPalette::ButtonText) == title &&
        p.color(QPalette::Inactive, QPalette::ButtonText) == title &&
        p.color(QPalette::Active, QPalette::Text) == title)
        return;
    p.setColor(QPalette::WindowText, color);
    for (const QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text}) {
        if (popUp) {
            p.setColor(QPalette::Active, role, title);
            p.setColor(QPalette::Inactive, role, title);
        } else {
            p.setColor(role, title);
        }
    }
    control_->setPalette(p);
}

RZFreeRow::RZFreeRow(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, rowPadding, 0, rowPadding);
    layout->setSpacing(0);
    setMinimumHeight(rowMinimumHeight + 2 * rowPadding);
    setFont(rzSystemFont(15));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (!content_) return;
    // Content that asks to expand (a line with flexible space) takes the row's whole width.
    const bool expands = content_->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    layout->addWidget(content_, 1, expands ? Qt::AlignVCenter : Qt::AlignLeading | Qt::AlignVCenter);
}

RZToggleRow::RZToggleRow(const QString& label, std::optional<QString> sub, bool on, QWidget* parent)
    : RZRow(label, std::move(sub), new RZSwitch, parent) {
    switch_ = static_cast<RZSwitch*>(control());
    switch_->setChecked(on);
    switch_->setAccessibleName(label);
    connect(switch_, &RZSwitch::toggled, this, &RZToggleRow::toggled);
}

bool RZToggleRow::isOn() const {
    return switch_->isChecked();
}

void RZToggleRow::setOn(bool on) {
    switch_->setChecked(on);
}

} // namespace nembor
