#include "settings-kit/RZAccessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QLabel>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QVariant>
#include <QWidget>

namespace nembor {

namespace {

const char* const markProperty = "rzAccessible";
const char* const roleProperty = "rzAccessibleRole";
const char* const valueProperty = "rzAccessibleValue";
const char* const selectedProperty = "rzAccessibleSelected";
const char* const hiddenProperty = "rzAccessibilityHidden";

QString plainLabelText(const QLabel& label) {
    if (label.textFormat() == Qt::PlainText || !Qt::mightBeRichText(label.text())) return label.text();
    return QTextDocumentFragment::fromHtml(label.text()).toPlainText();
}

// A widget of the kit as assistive technologies see it; a button keeps its press action.
class RZAccessibleWidget : public QAccessibleWidget {
public:
    explicit RZAccessibleWidget(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Role(widget->property(roleProperty).toInt())) {
        if (qobject_cast<QAbstractButton*>(widget)) addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (widget()->property(hiddenProperty).toBool()) s.invisible = true;
        if (widget()->property(selectedProperty).toBool()) {
            s.selectable = true;
            s.selected = true;
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isCheckable()) {
            s.checkable = true;
            s.checked = button->isChecked();
        }
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return widget()->property(valueProperty).toString();
        if (t == QAccessible::Name) {
            QString name = QAccessibleWidget::text(t);
            if (!name.isEmpty()) return name;
            // Without a name of its own a button or a text (a heading) is read by what it shows.
            if (auto* button = qobject_cast<QAbstractButton*>(widget())) return button->text();
            if (auto* label = qobject_cast<QLabel*>(widget())) return plainLabelText(*label);
            return name;
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<QAbstractButton*>(widget()) && widget()->isEnabled()) names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && action == pressAction() && button->isEnabled()) {
            button->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* kitFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->property(markProperty).toBool()) return nullptr;
    return new RZAccessibleWidget(widget);
}

void mark(QWidget* widget) {
    static const bool installed = [] {
        QAccessible::installFactory(kitFactory);
        return true;
    }();
    (void)installed;
    if (!widget->property(markProperty).toBool()) {
        widget->setProperty(markProperty, true);
        if (!widget->property(roleProperty).isValid()) {
            const bool button = qobject_cast<QAbstractButton*>(widget) != nullptr;
            widget->setProperty(roleProperty, int(button ? QAccessible::Button : QAccessible::Client));
        }
        // Qt may have made and kept its own interface already (a text change asks for one); drop it
        // so that the next query reaches ours.
        if (QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(widget);
            existing && !dynamic_cast<RZAccessibleWidget*>(existing))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
}

} // namespace

void rzSetAccessibleRole(QWidget* widget, QAccessible::Role role) {
    widget->setProperty(roleProperty, int(role));
    mark(widget);
}

void rzSetAccessibleValue(QWidget* widget, const QString& value) {
    mark(widget);
    widget->setProperty(valueProperty, value);
}

void rzSetAccessibleSelected(QWidget* widget, bool selected) {
    mark(widget);
    widget->setProperty(selectedProperty, selected);
}

void rzSetAccessibilityHidden(QWidget* widget) {
    mark(widget);
    widget->setProperty(hiddenProperty, true);
}

} // namespace nembor
