#pragma once

// A search field whose text follows a binding: every keystroke writes the field's text into it,
// and `refresh` shows the binding's value again after the value changed elsewhere.
//
// Threads: main thread only.

#include "settings-kit/RZBinding.h"

#include <QLineEdit>

namespace nembor {

class RZSearchField : public QLineEdit {
    Q_OBJECT
public:
    // Hands a field's text changes to the binding; changes of any other object are ignored.
    class Coordinator {
    public:
        explicit Coordinator(RZBinding<QString> text) : text_(std::move(text)) {}
        void controlTextDidChange(QObject* object) const;

    private:
        RZBinding<QString> text_;
    };

    explicit RZSearchField(RZBinding<QString> text, QWidget* parent = nullptr);
    void refresh();

private:
    RZBinding<QString> binding_;
    Coordinator coordinator_;
};

} // namespace nembor
