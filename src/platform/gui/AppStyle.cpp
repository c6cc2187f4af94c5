#include "platform/gui/AppStyle.h"

#include "platform/gui/Theme.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace nembor {

namespace {

// Checked and not held down: a press keeps the base style's pressed look.
bool isChosen(const QStyleOption* option) {
    return (option->state & QStyle::State_On) && !(option->state & QStyle::State_Sunken);
}

class AppStyle : public QProxyStyle {
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if ((element == PE_PanelButtonCommand || element == PE_PanelButtonTool) && isChosen(option)) {
            drawChosenPanel(option, painter);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element == PE_IndicatorCheckBox) drawCheckBoxRim(option, painter);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_PushButtonLabel && isChosen(option)) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                QStyleOptionButton chosen(*button);
                onHighlight(chosen.palette);
                QProxyStyle::drawControl(element, &chosen, painter, widget);
                return;
            }
        }
        if (element == CE_ToolButtonLabel && isChosen(option)) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
                QStyleOptionToolButton chosen(*button);
                onHighlight(chosen.palette);
                QProxyStyle::drawControl(element, &chosen, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

private:
    static void onHighlight(QPalette& palette) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (const QPalette::ColorRole role :
                 {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
                palette.setColor(group, role, palette.color(group, QPalette::HighlightedText));
    }

    // Fusion draws a check box's rim a shade darker than the window, which all but vanishes on a
    // dark window; the rim is drawn again, over the same pixels, in the theme's control outline.
    // A rim that shows keyboard focus keeps Fusion's highlight.
    static void drawCheckBoxRim(const QStyleOption* option, QPainter* painter) {
        if ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange)) return;
        QColor rim = themeColor(ThemeRole::controlRim, option->palette);
        if (!(option->state & State_Enabled)) rim.setAlphaF(0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->translate(0.5, 0.5);
        painter->setPen(QPen(rim, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

    static void drawChosenPanel(const QStyleOption* option, QPainter* painter) {
        const bool enabled = option->state & State_Enabled;
        QColor fill = option->palette.color(QPalette::Active, QPalette::Highlight);
        if (!enabled) fill.setAlphaF(0.45);
        const QColor outline = (option->state & State_HasFocus)
                                   ? option->palette.color(QPalette::Active, QPalette::HighlightedText)
                                   : fill.darker(125);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(outline, 1));
        painter->setBrush(fill);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
        painter->restore();
    }
};

} // namespace

QStyle* makeAppStyle() {
    return new AppStyle;
}

} // namespace nembor
