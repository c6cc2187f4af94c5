#include "settings-ui/ReviewView.h"

#include "platform/icons/SystemSymbol.h"
#include "services/Reviews.h"
#include "settings-kit/RZAccessibility.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZText.h"
#include "settings-kit/RZWindow.h"
#include "settings-ui/PageParts.h"
#include "window-kit/AppValues.h"
#include "window-kit/WebLinks.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Reviews", text, comment);
}

constexpr int minimumLength = 20;
constexpr int maximumLength = 800;

QLabel* styledLabel(const QString& text, qreal points, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text);
    label->setFont(rzSystemFont(points, weight));
    label->setWordWrap(true);
    return label;
}

void addSpaced(QVBoxLayout* layout, QWidget* item, int top, Qt::Alignment alignment = {}) {
    if (top > 0) layout->addSpacing(top);
    layout->addWidget(item, 0, alignment);
}

// A rounded ring in the accent colour around a control that the keyboard moved the focus to.
void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& around) {
    if (!widget->hasFocus() || !widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    painter.setPen(QPen(RZColor::accent.resolve(widget), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(around.adjusted(1, 1, -1, -1), 5, 5);
}

// One star of the picker: the symbol alone, with no bezel in any state; its colours are read
// when it is drawn, so it follows the appearance.
class StarButton : public QAbstractButton {
public:
    StarButton() {
        setCheckable(true);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    void setFilled(bool filled) {
        filled_ = filled;
        update();
    }
    bool isFilled() const { return filled_; }
    QSize sizeHint() const override { return QSize(starPoints + 4, starPoints + 4); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color =
            filled_ ? appAccentStrongColor(rzIsDark(this)) : RZColor::secondaryText.resolve(this);
        const QPixmap picture = symbolPixmap(filled_ ? QStringLiteral("star.fill") : QStringLiteral("star"),
                                             starPoints, color, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - starPoints) / 2.0, (height() - starPoints) / 2.0), picture);
        paintFocusRing(painter, this, rect());
    }

private:
    static constexpr int starPoints = 24;
    bool filled_ = false;
};

// A text link in the accent colour, underlined while the pointer is over it.
class TextLink : public QAbstractButton {
public:
    explicit TextLink(const QString& title) {
        setText(title);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        rzSetAccessibleRole(this, QAccessible::Link);
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 2 * margin, metrics.height() + 2 * margin);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont shown = font();
        shown.setUnderline(underMouse());
        painter.setFont(shown);
        painter.setPen(RZColor::accent.resolve(this));
        painter.drawText(rect().adjusted(margin, margin, -margin, -margin),
                         Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
        paintFocusRing(painter, this, rect());
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
        return QAbstractButton::event(event);
    }

private:
    static constexpr int margin = 2;
};

} // namespace

StarPicker::StarPicker(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (int value = 1; value <= 5; ++value) {
        auto* star = new StarButton;
        star->setAccessibleName(value == 1
                                    ? localized("1 star", "Review window: a rating button")
                                    : localized("%1 stars", "Review window: a rating button").arg(value));
        connect(star, &QAbstractButton::clicked, this, [this, value] {
            setRating(value);
            Q_EMIT picked(value);
        });
        layout->addWidget(star);
        stars_.push_back(star);
    }
    layout->addStretch(1);
    setAccessibleName(localized("Rating"));
    paintStars();
}

void StarPicker::setRating(int rating) {
    rating_ = rating;
    paintStars();
}

QAbstractButton* StarPicker::star(int value) const {
    return value >= 1 && value <= 5 ? stars_[std::size_t(value - 1)] : nullptr;
}

void StarPicker::paintStars() {
    for (int value = 1; value <= 5; ++value) {
        auto* star = static_cast<StarButton*>(stars_[std::size_t(value - 1)]);
        star->setFilled(rating_ >= value);
        star->setChecked(rating_ == value);
    }
}

ReviewView::ReviewView(Reviews& reviews, QString siteName, std::function<void()> close,
                       std::function<void(const QUrl&)> openLink, QWidget* parent)
    : QWidget(parent), reviews_(reviews), siteName_(std::move(siteName)), close_(std::move(close)) {
    setFixedWidth(440);
    pages_ = new QStackedLayout(this);
    form_ = makeForm(siteName_, std::move(openLink));
    thanksPage_ = makeThanks();
    pages_->addWidget(form_);
    pages_->addWidget(thanksPage_);
    for (auto signal : {&Reviews::ratingChanged, &Reviews::nameChanged, &Reviews::textChanged,
                        &Reviews::stateChanged, &Reviews::failureChanged})
        connect(&reviews_, signal, this, &ReviewView::refresh);
    refresh();
}

QString ReviewView::counterText(int count) {
    if (count >= minimumLength)
        return localized("%1 of %2", "Review window: characters typed, and the most allowed")
            .arg(count)
            .arg(maximumLength);
    return localized("%1 of at least %2",
                     "Review window: characters typed, while the text is still too short")
        .arg(count)
        .arg(minimumLength);
}

QWidget* ReviewView::makeForm(const QString& siteName, std::function<void(const QUrl&)> openLink) {
    auto* form = new QWidget;
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    addSpaced(layout, styledLabel(localized("Write a Review"), 17, QFont::Bold), 0);
    addSpaced(layout, RZText::secondary(localized("How do you like Kavrel Nembor?"), 13), 2);
    stars_ = new StarPicker;
    connect(stars_, &StarPicker::picked, this, [this](int rating) { reviews_.setRating(rating); });
    addSpaced(layout, stars_, 14);
    addSpaced(layout, styledLabel(localized("Name to show"), 12, QFont::Medium), 16);
    name_ = new QLineEdit;
    name_->setPlaceholderText(localized("Your name or a nickname"));
    name_->setAccessibleName(localized("Name to show"));
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& name) { reviews_.setName(name); });
    addSpaced(layout, name_, 4);
    counter_ = new QLabel;
    QFont digits = rzSystemFont(11);
    digits.setStyleHint(QFont::Monospace);
    counter_->setFont(digits);
    addSpaced(layout, lineOf({styledLabel(localized("Your review"), 12, QFont::Medium), nullptr, counter_}),
              14);
    text_ = new QPlainTextEdit;
    text_->setFixedHeight(130);
    text_->setAccessibleName(localized("Your review"));
    text_->setTabChangesFocus(true);
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        if (text_->toPlainText() != reviews_.text()) reviews_.setText(text_->toPlainText());
    });
    addSpaced(layout, text_, 4);
    addSpaced(
        layout,
        RZText::secondary(
            localized("Your name, rating and text will appear publicly on %1 once checked. The review is "
                      "sent with this installation's anonymous number, the app version and the system "
                      "version. Each installation can send one review, and it can't be changed "
                      "afterwards.")
                .arg(siteName),
            11),
        12);
    auto* help = new TextLink(localized("How reviews work"));
    help->setFont(rzSystemFont(11));
    connect(help, &QAbstractButton::clicked, this, [openLink] {
        if (openLink) openLink(reviewsSupportPageURL());
    });
    addSpaced(layout, help, 4, Qt::AlignLeft);
    failure_ = styledLabel(QString(), 12);
    addSpaced(layout, failure_, 10);
    busy_ = new QProgressBar;
    busy_->setRange(0, 0);
    busy_->setFixedSize(16, 16);
    busy_->setTextVisible(false);
    busy_->setAccessibleName(localized("Sending"));
    cancel_ = new QPushButton(localized("Cancel"));
    connect(cancel_, &QPushButton::clicked, this, [this] {
        if (close_) close_();
    });
    send_ = new QPushButton(localized("Send"));
    send_->setDefault(true);
    connect(send_, &QPushButton::clicked, this, &ReviewView::send);
    addSpaced(layout, lineOf({busy_, nullptr, cancel_, send_}), 16);
    return form;
}

QWidget* ReviewView::makeThanks() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(0);
    auto* heart = new QLabel;
    heart->setPixmap(symbolPixmap(QStringLiteral("heart.fill"), 40, appAccentStrongColor(false)));
    addSpaced(layout, heart, 8, Qt::AlignHCenter);
    addSpaced(layout, styledLabel(localized("Thank You"), 17, QFont::Bold), 12, Qt::AlignHCenter);
    thanks_ = RZText::secondary(QString(), 13);
    thanks_->setAlignment(Qt::AlignHCenter);
    addSpaced(layout, thanks_, 6);
    done_ = new QPushButton(localized("Done"));
    done_->setDefault(true);
    connect(done_, &QPushButton::clicked, this, [this] {
        if (close_) close_();
    });
    addSpaced(layout, done_, 18, Qt::AlignHCenter);
    return page;
}

bool ReviewView::showsThanks() const {
    return pages_->currentWidget() == thanksPage_;
}

void ReviewView::refresh() {
    const Reviews::State& state = reviews_.state();
    if (state.kind == Reviews::State::Kind::thanked) {
        thanks_->setText(
            state.alreadySent
                ? localized("You've already reviewed Kavrel Nembor from this installation. It appears on %1 "
                            "once it is checked.")
                      .arg(siteName_)
                : localized("Your review was sent. It appears on %1 once it is checked.").arg(siteName_));
        pages_->setCurrentWidget(thanksPage_);
        return;
    }
    pages_->setCurrentWidget(form_);
    stars_->setRating(reviews_.rating());
    if (name_->text() != reviews_.name()) name_->setText(reviews_.name());
    if (text_->toPlainText() != reviews_.text()) text_->setPlainText(reviews_.text());
    const int count = reviews_.textCount();
    counter_->setText(counterText(count));
    const auto& failure = reviews_.failure();
    const bool red =
        count > maximumLength || (failure && failure->kind == ReviewSubmission::Outcome::Kind::invalid &&
                                  failure->field == ReviewSubmission::Field::text);
    QPalette counterPalette = counter_->palette();
    counterPalette.setColor(QPalette::WindowText,
                            (red ? RZColor::destructive : RZColor::secondaryText).resolve(this));
    counter_->setPalette(counterPalette);
    failure_->setVisible(failure.has_value());
    if (failure) {
        failure_->setText(QStringLiteral("⚠ ") + Reviews::failureMessage(*failure));
        QPalette palette = failure_->palette();
        palette.setColor(QPalette::WindowText, RZColor::attention.resolve(this));
        failure_->setPalette(palette);
    }
    const bool sending = state.kind == Reviews::State::Kind::sending;
    busy_->setVisible(sending);
    send_->setEnabled(reviews_.canSend());
}

void ReviewView::send() {
    if (!reviews_.canSend()) return;
    reviews_.send();
}

void ReviewView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        if (close_) close_();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !text_->hasFocus()) {
        if (showsThanks()) {
            if (close_) close_();
        } else {
            send();
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

QWidget* makeReviewWindow(Reviews& reviews, const QString& siteName,
                          std::function<void(const QUrl&)> openLink) {
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    window->setWindowTitle(localized("Write a Review"));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ReviewView(
        reviews, siteName, [window] { window->close(); }, std::move(openLink)));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return window;
}

QString reviewCommandTitle(const Reviews& reviews) {
    return reviews.reviewSent() ? localized("Review Sent") : localized("Write a Review…");
}

bool reviewCommandEnabled(const Reviews& reviews) {
    return !reviews.reviewSent();
}

ReviewSettingsSection::ReviewSettingsSection(Reviews& reviews, QString siteName,
                                             std::function<void()> showReviewWindow, QWidget* parent)
    : RZGroup(std::nullopt, nullptr, nullptr, parent), reviews_(reviews), siteName_(std::move(siteName)) {
    button_ = pageButton(reviewCommandTitle(reviews_), std::move(showReviewWindow));
    row_ = new RZRow(localized("Review"), QString(), button_);
    addRow(row_);
    connect(&reviews_, &Reviews::reviewSentChanged, this, &ReviewSettingsSection::refresh);
    refresh();
}

void ReviewSettingsSection::refresh() {
    if (!reviews_.isAvailable()) hide();
    const bool sent = reviews_.reviewSent();
    row_->subText()->setText(
        sent ? localized("Thank you for reviewing Kavrel Nembor.")
             : localized("Tell others what you think of Kavrel Nembor on %1.").arg(siteName_));
    button_->setText(reviewCommandTitle(reviews_));
    button_->setEnabled(reviewCommandEnabled(reviews_));
}

} // namespace nembor
