#include "settings-kit/WrappingText.h"

#include <QEvent>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace nembor {

namespace {

// Characters of the average width that a wrapped text asks for before a layout narrows it, as a
// word-wrapped label does.
constexpr int preferredCharacters = 80;
// The narrowest it asks to be: a line of a few characters, since any word may break.
constexpr int minimumCharacters = 8;

} // namespace

WrappingText::WrappingText(const QString& text, QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::ClickFocus);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followPalette();
    setText(text);
}

void WrappingText::setText(const QString& text) {
    if (text == toPlainText()) return;
    setPlainText(text);
    forgetHeights();
}

void WrappingText::setTextAlignment(Qt::Alignment alignment) {
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
    update();
}

int WrappingText::heightForWidth(int width) const {
    if (const auto found = heights_.find(width); found != heights_.end()) return found->second;
    const int frame = 2 * frameWidth();
    const QMargins margins = contentsMargins() + viewportMargins();
    // Laid out as the text's own document is at that width, without disturbing it.
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setTextWidth(std::max(1, width - frame - margins.left() - margins.right()));
    const int height = int(std::ceil(measured->size().height())) + frame + margins.top() + margins.bottom();
    heights_[width] = height;
    return height;
}

QSize WrappingText::sizeHint() const {
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setTextWidth(-1);
    const QMargins margins = contentsMargins() + viewportMargins();
    const int natural = int(std::ceil(measured->idealWidth()));
    const int width = std::min(natural, fontMetrics().averageCharWidth() * preferredCharacters) +
                      2 * frameWidth() + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappingText::minimumSizeHint() const {
    const int width = std::min(sizeHint().width(), fontMetrics().averageCharWidth() * minimumCharacters);
    return {width, fontMetrics().height()};
}

void WrappingText::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) forgetHeights();
    if (event->type() == QEvent::PaletteChange) followPalette();
}

// Drawn as a label is: the text in WindowText, over whatever lies behind.
void WrappingText::followPalette() {
    QPalette shown = palette();
    bool changed = false;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor text = shown.color(group, QPalette::WindowText);
        if (shown.color(group, QPalette::Text) != text) {
            shown.setColor(group, QPalette::Text, text);
            changed = true;
        }
        if (shown.color(group, QPalette::Base) != Qt::transparent) {
            shown.setColor(group, QPalette::Base, Qt::transparent);
            changed = true;
        }
    }
    if (changed) setPalette(shown);
}

void WrappingText::forgetHeights() {
    heights_.clear();
    updateGeometry();
}

} // namespace nembor
