#include "settings-kit/RZAboutPage.h"

#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZLinkRow.h"
#include "settings-kit/RZProbe.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZText.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

namespace {

// The application icon stretched over its 84 pt square.
class AboutIcon : public QWidget {
public:
    explicit AboutIcon(QPixmap icon) : icon_(std::move(icon)) {
        setFixedSize(84, 84);
        rzSetAccessibilityHidden(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (icon_.isNull()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(rect(), icon_);
    }

private:
    QPixmap icon_;
};

// A link shown as the control of a labelled row: its title, always underlined, in the accent colour.
class InlineLink : public QAbstractButton {
public:
    InlineLink(const QString& title, std::function<void()> action) {
        setText(title);
        setCursor(Qt::PointingHandCursor);
        if (action)
            connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
        rzSetAccessibleRole(this, QAccessible::Link);
        setAccessibleName(title);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont f = font();
        f.setUnderline(true);
        painter.setFont(f);
        painter.setPen(RZColor::accent.resolve(this));
        painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

QWidget* linkRowFor(const RZAboutLink& link) {
    if (link.label) return new RZRow(*link.label, std::nullopt, new InlineLink(link.title, link.action));
    return new RZLinkRow(link.title, link.symbol, link.action);
}

QWidget* hero(const RZAboutContent& content) {
    auto* hero = new QWidget;
    auto* row = new QHBoxLayout(hero);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(16);
    auto* icon = new AboutIcon(content.icon);
    rzProbe(icon, QStringLiteral("aboutIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QFont nameFont = rzSystemFont(22, QFont::Bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.22);
    auto* name = new RZText(content.name, RZColor::text, nameFont);
    column->addWidget(name);
    column->addSpacing(2);
    auto* version = new RZText(content.versionLine, RZColor::secondaryText, rzSystemFont(13));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(version);
    column->addSpacing(8);
    auto* description = RZText::secondary(content.description, 13.5);
    description->setMaximumWidth(440);
    column->addWidget(description);
    column->addStretch(1);
    row->addLayout(column, 1);
    // Past the description's 440 pt the room goes after the text, not around it.
    row->addStretch(0);
    return hero;
}

QWidget* privacyStatement(const RZAboutContent& content) {
    auto* statement = new QWidget;
    auto* column = new QVBoxLayout(statement);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(1);
    auto* headline = new RZText(content.privacyHeadline, RZColor::text, rzSystemFont(15));
    headline->setWordWrap(true);
    column->addWidget(headline);
    column->addWidget(RZText::secondary(content.privacyText, 12.5));
    statement->setMinimumHeight(30 + 16);
    return statement;
}

} // namespace

RZAboutPage::RZAboutPage(const RZAboutContent& content, QWidget* extra, QWidget* parent)
    : RZPage(parent), links_(new RZGroup(content.linksTitle)), privacy_(new RZGroup(content.privacyTitle)) {
    addWidget(hero(content));

    for (const RZAboutLink& link : content.links)
        links_->addRow(linkRowFor(link));
    addWidget(links_);

    privacy_->addRow(privacyStatement(content));
    if (content.privacyLink) {
        const RZAboutLink& link = *content.privacyLink;
        privacy_->addRow(new RZLinkRow(link.title, link.symbol, link.action));
    }
    addWidget(privacy_);

    if (extra) addWidget(extra);

    if (!content.legal.isEmpty()) {
        legal_ = new QWidget;
        auto* lines = new QVBoxLayout(legal_);
        lines->setContentsMargins(2, 0, 2, 0);
        lines->setSpacing(2);
        for (const QString& line : content.legal) {
            auto* text = new RZText(line, RZColor::secondaryText, rzSystemFont(11));
            text->setOpacity(0.85);
            text->setWordWrap(true);
            lines->addWidget(text);
        }
        rzProbe(legal_, QStringLiteral("aboutLegal"));
        addWidget(legal_);
    }
}

} // namespace nembor
