#include "guide-editor-ui/GuideForm.h"

#include "platform/gui/Theme.h"
#include "window-kit/AppValues.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// A label in a text colour of the theme, following the appearance. Its text is shown as typed: it is
// often a guide's or a step's title, or a sentence that quotes a file's name.
class ThemedLabel final : public QLabel {
public:
    ThemedLabel(const QString& text, QWidget* parent, ThemeRole role) : QLabel(parent), role_(role) {
        setTextFormat(Qt::PlainText);
        setText(text);
    }
    void tint() {
        const QColor wanted = themeColor(role_, palette());
        if (palette().color(QPalette::WindowText) == wanted) return;
        QPalette secondary = palette();
        secondary.setColor(QPalette::WindowText, wanted);
        setPalette(secondary);
    }

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) tint();
    }

private:
    ThemeRole role_;
};

} // namespace

GuideFormSection::GuideFormSection(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    header_ = new QLabel(header, this);
    header_->setObjectName(QStringLiteral("sectionHeader"));
    QFont bold = header_->font();
    bold.setWeight(QFont::DemiBold);
    header_->setFont(bold);
    column->addWidget(header_);
    auto* group = new QFrame(this);
    group->setObjectName(QStringLiteral("sectionGroup"));
    group->setFrameShape(QFrame::StyledPanel);
    content_ = new QVBoxLayout(group);
    content_->setContentsMargins(10, 8, 10, 8);
    content_->setSpacing(8);
    column->addWidget(group);
    footnote_ = guideCaption(QString(), this);
    footnote_->hide();
    column->addWidget(footnote_);
}

void GuideFormSection::setHeader(const QString& header) {
    header_->setText(header);
}

void GuideFormSection::setFootnote(const QString& text) {
    footnote_->setText(text);
    footnote_->setVisible(!text.isEmpty());
}

QPalette accentButtonPalette(QPalette palette) {
    const QColor accent = appAccentColor(palette);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Button, accent);
        palette.setColor(group, QPalette::ButtonText, Qt::white);
    }
    return palette;
}

QLabel* themedLabel(const QString& text, QWidget* parent, ThemeRole role) {
    auto* label = new ThemedLabel(text, parent, role);
    label->tint();
    return label;
}

QLabel* guideCaption(const QString& text, QWidget* parent, bool small) {
    QLabel* label = themedLabel(text, parent, ThemeRole::secondaryText);
    label->setWordWrap(true);
    if (small) {
        QFont caption = label->font();
        caption = scaledFont(caption, 0.85);
        label->setFont(caption);
    }
    return label;
}

PlaceholderTextEditor::PlaceholderTextEditor(const QString& placeholder, QWidget* parent)
    : QPlainTextEdit(parent) {
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setMinimumHeight(90);
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!showing_) Q_EMIT edited(toPlainText());
    });
}

void PlaceholderTextEditor::showText(const QString& text) {
    if (toPlainText() == text) return;
    showing_ = true;
    setPlainText(text);
    showing_ = false;
}

} // namespace nembor
