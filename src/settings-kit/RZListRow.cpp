#include "settings-kit/RZListRow.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZAttentionDot.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZSymbolView.h"
#include "settings-kit/RZText.h"

#include <QHBoxLayout>

namespace nembor {

RZListRow::RZListRow(const QString& title, const QString& symbol, std::optional<RZAttention> attention,
                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
    setText(title);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new RZSymbolView(symbol, 15, RZColor::accent, QSize(20, 20)), 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto* label = new RZText(title, RZColor::text, rzSystemFont(16));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(label, 0, Qt::AlignVCenter);
    if (attention) {
        // The dot stands 6 pt after the title (the row's 10 pt spacing less a pull of 4).
        row->addSpacing(6);
        dot_ = new RZAttentionDot(*attention);
        row->addWidget(dot_, 0, Qt::AlignVCenter);
        if (const auto value = attention->accessibilityValue()) rzSetAccessibleValue(this, *value);
    }
    row->addSpacing(10);
    row->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    row->addSpacing(10);
    row->addWidget(
        new RZSymbolView(QStringLiteral("chevron.right"), 13, RZColor::secondaryText, QSize(13, 20)), 0,
        Qt::AlignVCenter);
    setMinimumHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    rzSetAccessibleRole(this, QAccessible::Button);
    setAccessibleName(title);
    rzProbe(this, QStringLiteral("listRow"));
}

QSize RZListRow::sizeHint() const {
    const QSize inner = layout()->sizeHint();
    return QSize(inner.width(), std::max(48, inner.height()));
}

} // namespace nembor
