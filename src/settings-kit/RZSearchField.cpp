#include "settings-kit/RZSearchField.h"

#include "settings-kit/RZStyle.h"

namespace nembor {

void RZSearchField::Coordinator::controlTextDidChange(QObject* object) const {
    auto* field = qobject_cast<RZSearchField*>(object);
    if (!field || !text_.set) return;
    text_.set(field->text());
}

RZSearchField::RZSearchField(RZBinding<QString> text, QWidget* parent)
    : QLineEdit(parent), binding_(text), coordinator_(std::move(text)) {
    setClearButtonEnabled(true);
    setFont(rzSystemFont(13));
    refresh();
    connect(this, &QLineEdit::textChanged, this, [this] { coordinator_.controlTextDidChange(this); });
}

void RZSearchField::refresh() {
    if (!binding_.get) return;
    const QString value = binding_.get();
    if (value != text()) setText(value);
}

} // namespace nembor
