#include "window-kit/ThemeFollower.h"

#include <QEvent>
#include <QWidget>

namespace nembor {

namespace {

class ThemeFollower : public QObject {
public:
    ThemeFollower(QWidget* widget, QPalette::ColorRole role, ThemeRole themeRole)
        : QObject(widget), widget_(widget), role_(role), themeRole_(themeRole) {
        widget->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::PaletteChange) apply();
        return false;
    }

private:
    void apply() {
        const QColor colour = themeColor(themeRole_, widget_->palette());
        if (widget_->palette().color(QPalette::Active, role_) == colour &&
            widget_->palette().color(QPalette::Inactive, role_) == colour)
            return;
        QPalette palette = widget_->palette();
        palette.setColor(QPalette::Active, role_, colour);
        palette.setColor(QPalette::Inactive, role_, colour);
        widget_->setPalette(palette);
    }

    QWidget* widget_;
    QPalette::ColorRole role_;
    ThemeRole themeRole_;
};

} // namespace

void followThemeColor(QWidget* widget, QPalette::ColorRole role, ThemeRole themeRole) {
    if (widget) new ThemeFollower(widget, role, themeRole);
}

} // namespace nembor
