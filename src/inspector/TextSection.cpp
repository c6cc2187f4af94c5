#include "inspector/TextSection.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "inspector/LabeledSlider.h"
#include "inspector/PositionGrid.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"
#include "window-kit/SymbolIcon.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nembor {

namespace {

// One overlay's row: a chevron, the first line of its text and its start time; the whole row
// is the button.
class TextRow : public QAbstractButton {
public:
    TextRow(const QString& title, const QString& time, bool open, QWidget* parent)
        : QAbstractButton(parent), open_(open) {
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCheckable(true);
        setChecked(open);
        setLabel(title, time);
    }
    void setLabel(const QString& title, const QString& time) {
        if (title == title_ && time == time_) return;
        title_ = title;
        time_ = time;
        setAccessibleName(title.isEmpty() ? time : title + QStringLiteral(", ") + time);
        update();
    }
    QSize sizeHint() const override { return {200, fontMetrics().height() + 8}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        }
        const QColor secondary = palette().color(QPalette::PlaceholderText);
        const QRect area = rect().adjusted(2, 0, -2, 0);
        // The chevron, 10 points wide.
        painter.setPen(QPen(secondary, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const QPointF c(area.left() + 5, area.center().y() + 0.5);
        if (open_)
            painter.drawPolyline(
                QPolygonF{{c.x() - 3.5, c.y() - 1.8}, {c.x(), c.y() + 1.8}, {c.x() + 3.5, c.y() - 1.8}});
        else
            painter.drawPolyline(
                QPolygonF{{c.x() - 1.8, c.y() - 3.5}, {c.x() + 1.8, c.y()}, {c.x() - 1.8, c.y() + 3.5}});
        // The time in digits of one width, so the times of the rows line up.
        const QFont digits = equalDigitsFont(font());
        const int timeWidth = QFontMetrics(digits).horizontalAdvance(time_);
        const QRect timeRect(area.right() - timeWidth, area.top(), timeWidth, area.height());
        painter.setPen(secondary);
        painter.setFont(digits);
        painter.drawText(timeRect, Qt::AlignVCenter | Qt::AlignRight, time_);
        painter.setFont(font());
        const QRect titleRect(area.left() + 16, area.top(), timeRect.left() - area.left() - 24,
                              area.height());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(title_, Qt::ElideRight, titleRect.width()));
    }

private:
    QString title_;
    QString time_;
    bool open_;
};

QComboBox* choice(const QString& name, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setAccessibleName(name);
    return box;
}

} // namespace

const std::array<RGBA, 7>& textPalette() {
    static const std::array<RGBA, 7> palette{
        RGBA{1, 1, 1, 1},
        RGBA::fromHex(QStringLiteral("#16171A")),
        RGBA::fromHex(QStringLiteral("#F28522")),
        RGBA::fromHex(QStringLiteral("#2F80ED")),
        RGBA::fromHex(QStringLiteral("#EE5A8F")),
        RGBA::fromHex(QStringLiteral("#27AE60")),
        RGBA{0.1, 0.1, 0.12, 0.82},
    };
    return palette;
}

QString textRowTitle(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0);
}

double textStartAtPlayhead(double playhead, double end) {
    return std::min(playhead, end - 0.3);
}

double textEndAtPlayhead(double playhead, double start) {
    return std::max(playhead, start + 0.3);
}

QString textColorLabel(TextOverlay::Style style) {
    return TextOverlay::hasPlate(style) ? QCoreApplication::translate("TextSection", "Background")
                                        : QCoreApplication::translate("TextSection", "Color");
}

// ---- The open overlay's controls ----------------------------------------------------------------

TextControls::TextControls(EditorModel& model, const QUuid& id, QWidget* parent)
    : QWidget(parent), model_(model), id_(id) {
    setObjectName(QStringLiteral("textControls"));
    auto* column = sectionColumn(this, 12);
    column->setContentsMargins(0, 6, 0, 6);

    auto* textBox = new QFrame(this);
    textBox->setObjectName(QStringLiteral("textBox"));
    textBox->setAutoFillBackground(true);
    textBox->setBackgroundRole(QPalette::AlternateBase);
    auto* boxLayout = new QVBoxLayout(textBox);
    boxLayout->setContentsMargins(4, 4, 4, 4);
    text_ = new QPlainTextEdit(textBox);
    text_->setAccessibleName(tr("Text"));
    text_->setFrameShape(QFrame::NoFrame);
    text_->setFixedHeight(52);
    text_->setTabChangesFocus(true);
    text_->viewport()->setAutoFillBackground(false);
    text_->setBackgroundVisible(false);
    boxLayout->addWidget(text_);
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        const QString typed = text_->toPlainText();
        const TextOverlay* shown = overlay();
        if (shown && shown->text != typed) write([&typed](TextOverlay& o) { o.text = typed; });
    });
    column->addWidget(textBox);

    hint_ = sectionNote(tr("First line: name. Second line: role."), this);
    column->addWidget(hint_);

    auto* form = new QFormLayout();
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(12);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    style_ = choice(tr("Style"), this);
    for (TextOverlay::Style style : allCases<TextOverlay::Style>())
        style_->addItem(TextOverlay::title(style), int(style));
    connect(style_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = TextOverlay::Style(style_->itemData(index).toInt());
        write([chosen](TextOverlay& o) { o = o.restyled(chosen); });
    });
    form->addRow(tr("Style"), style_);
    animation_ = choice(tr("Animation"), this);
    for (TextOverlay::Animation animation : allCases<TextOverlay::Animation>())
        animation_->addItem(TextOverlay::title(animation), int(animation));
    connect(animation_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = TextOverlay::Animation(animation_->itemData(index).toInt());
        write([chosen](TextOverlay& o) { o.animation = chosen; });
    });
    form->addRow(tr("Animation"), animation_);
    column->addLayout(form);

    auto* positionRow = new QHBoxLayout();
    auto* positionLabel = new QLabel(tr("Position"), this);
    positionRow->addWidget(positionLabel, 0, Qt::AlignTop);
    positionRow->addStretch(1);
    position_ = new PositionGrid(this);
    position_->setAccessibleName(tr("Position"));
    connect(position_, &PositionGrid::picked, this, [this](TextHorizontal horizontal, TextVertical vertical) {
        write([&](TextOverlay& o) {
            o.horizontal = horizontal;
            o.vertical = vertical;
        });
    });
    positionRow->addWidget(position_, 0, Qt::AlignTop);
    column->addLayout(positionRow);

    auto* colorRow = new QHBoxLayout();
    colorRow->setSpacing(6);
    colorLabel_ = new QLabel(this);
    colorRow->addWidget(colorLabel_);
    colorRow->addStretch(1);
    colors_ = new ColorSwatches(
        std::vector<RGBA>(textPalette().begin(), textPalette().end()),
        [this](const RGBA& color) { write([&](TextOverlay& o) { o.color = color; }); }, this);
    colorRow->addWidget(colors_);
    column->addLayout(colorRow);

    size_ = new LabeledSlider(tr("Size"),
                              {[this] { return overlay() ? overlay()->size : 1.0; },
                               [this](double value) { write([value](TextOverlay& o) { o.size = value; }); },
                               {}},
                              {0.6, 1.8}, QStringLiteral("%.0f%%"), 100, this);
    column->addWidget(size_);

    auto* timeGroup = new QWidget(this);
    auto* timeColumn = sectionColumn(timeGroup, 6);
    times_ = new QLabel(timeGroup);
    times_->setFont(equalDigitsFont(times_->font()));
    times_->setObjectName(QStringLiteral("textTimes"));
    timeColumn->addWidget(times_);
    auto* timeButtons = new QHBoxLayout();
    auto* startHere = new QPushButton(tr("Start at Playhead"), timeGroup);
    auto* endHere = new QPushButton(tr("End at Playhead"), timeGroup);
    for (QPushButton* button : {startHere, endHere}) {
        button->setFont(scaledFont(button->font(), 0.9));
        timeButtons->addWidget(button);
    }
    timeButtons->addStretch(1);
    connect(startHere, &QPushButton::clicked, this, [this] {
        const double playhead = model_.currentTime();
        write([playhead](TextOverlay& o) { o.start = textStartAtPlayhead(playhead, o.end); });
    });
    connect(endHere, &QPushButton::clicked, this, [this] {
        const double playhead = model_.currentTime();
        write([playhead](TextOverlay& o) { o.end = textEndAtPlayhead(playhead, o.start); });
    });
    timeColumn->addLayout(timeButtons);
    column->addWidget(timeGroup);

    auto* remove = new QPushButton(tr("Delete Text"), this);
    remove->setFlat(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setObjectName(QStringLiteral("deleteText"));
    connect(remove, &QPushButton::clicked, this, [this] { model_.deleteText(id_); });
    column->addWidget(remove, 0, Qt::AlignLeading);
    refresh();
}

const TextOverlay* TextControls::overlay() const {
    const auto& texts = model_.style().texts;
    const auto found = std::ranges::find_if(texts, [this](const TextOverlay& o) { return o.id == id_; });
    return found == texts.end() ? nullptr : &*found;
}

void TextControls::write(const std::function<void(TextOverlay&)>& change) {
    if (!overlay()) return;
    model_.changeStyle([&](ProjectStyle& style) {
        for (TextOverlay& o : style.texts)
            if (o.id == id_) {
                change(o);
                return;
            }
    });
}

void TextControls::refresh() {
    const TextOverlay* shown = overlay();
    if (!shown) return;
    if (text_->toPlainText() != shown->text) {
        const QSignalBlocker quiet(text_);
        text_->setPlainText(shown->text);
    }
    hint_->setVisible(shown->style == TextOverlay::Style::lowerThird);
    style_->setCurrentIndex(style_->findData(int(shown->style)));
    animation_->setCurrentIndex(animation_->findData(int(shown->animation)));
    position_->setPlace(shown->horizontal, shown->vertical);
    colorLabel_->setText(textColorLabel(shown->style));
    colors_->setAccessibleName(colorLabel_->text());
    colors_->showColor(shown->color);
    size_->refresh();
    //: When a text shows; %1 and %2 are times
    times_->setText(tr("Shows %1 to %2").arg(editorTimeText(shown->start), editorTimeText(shown->end)));
    auto* remove = findChild<QPushButton*>(QStringLiteral("deleteText"));
    QPalette red = remove->palette();
    red.setColor(QPalette::ButtonText, QColor(0xE0, 0x3B, 0x30));
    remove->setPalette(red);
}

// ---- The section ---------------------------------------------------------------------------------

TextSection::TextSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("TextSection"));
    auto* column = sectionColumn(this, 6);
    column->addWidget(sectionHeader(tr("Text"), this));
    list_ = new QWidget(this);
    listColumn_ = sectionColumn(list_, 2);
    column->addWidget(list_);
    add_ = new QPushButton(tr("Add Text"), this);
    add_->setIcon(symbolIcon(QStringLiteral("textformat"), palette()));
    connect(add_, &QPushButton::clicked, this, [this] { model_.addText(); });
    column->addWidget(add_, 0, Qt::AlignLeading);
    connect(&model, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::texts) refresh();
    });
    connect(&model, &EditorModel::selectedTextIDChanged, this, &TextSection::refresh);
    rebuild();
}

void TextSection::refresh() {
    std::vector<QUuid> ids;
    for (const TextOverlay& o : model_.style().texts)
        ids.push_back(o.id);
    // A new list or a new selection rebuilds the rows; anything else refreshes them in place, so
    // typing keeps its place.
    if (ids != shownIDs_ || model_.selectedTextID() != shownSelection_) {
        rebuild();
        return;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const TextOverlay& o = model_.style().texts[i];
        static_cast<TextRow*>(rows_[i])->setLabel(textRowTitle(o.text), editorTimeText(o.start));
    }
    if (controls_) controls_->refresh();
}

void TextSection::rebuild() {
    // Rows and controls go later: the click that asked for this may still be running in them.
    for (QWidget* row : rows_) {
        row->hide();
        row->deleteLater();
    }
    rows_.clear();
    if (controls_) {
        controls_->hide();
        controls_->deleteLater();
    }
    controls_ = nullptr;
    shownIDs_.clear();
    shownSelection_ = model_.selectedTextID();
    for (const TextOverlay& o : model_.style().texts) {
        shownIDs_.push_back(o.id);
        const bool open = shownSelection_ == o.id;
        auto* row = new TextRow(textRowTitle(o.text), editorTimeText(o.start), open, list_);
        const QUuid id = o.id;
        connect(row, &QAbstractButton::clicked, this,
                [this, id, open] { model_.selectText(open ? std::nullopt : std::optional(id)); });
        listColumn_->addWidget(row);
        row->show();
        rows_.push_back(row);
        if (open) {
            controls_ = new TextControls(model_, id, list_);
            listColumn_->addWidget(controls_);
            controls_->show();
        }
    }
    list_->setVisible(!rows_.empty());
}

} // namespace nembor
