#include "inspector/CardSection.h"

#include "editor/EditorModel.h"
#include "inspector/SectionWidgets.h"
#include "model/Callout.h"
#include "model/EnumCases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

QString cardLengthText(double seconds) {
    //: Length of an intro or outro card; %1 is a whole number of seconds
    return QCoreApplication::translate("CardSection", "%1 seconds").arg(std::llround(seconds));
}

bool showsActionColors(const QString& action) {
    return !action.trimmed().isEmpty();
}

CardEditor::CardEditor(EditorModel& model, TitleCard::Role role, QWidget* parent)
    : QWidget(parent), model_(model), role_(role) {
    const bool outro = role == TitleCard::Role::outro;
    setObjectName(outro ? QStringLiteral("outroCard") : QStringLiteral("introCard"));
    auto* column = sectionColumn(this, 6);
    isOn_ = new QCheckBox(outro ? tr("Outro card") : tr("Intro card"), this);
    connect(isOn_, &QCheckBox::toggled, this, [this](bool on) {
        write([on](TitleCard& card) { card.isOn = on; }, on ? Show::always : Show::never);
    });
    column->addWidget(isOn_, 0, Qt::AlignLeading);

    fields_ = new QWidget(this);
    auto* form = new QFormLayout(fields_);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto field = [this, form](const QString& label, const QString& placeholder,
                                    QString TitleCard::*member) {
        auto* edit = new QLineEdit(fields_);
        edit->setAccessibleName(label);
        edit->setPlaceholderText(placeholder);
        connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            write([&](TitleCard& card) { card.*member = text; }, Show::whenOutside);
        });
        form->addRow(label, edit);
        return edit;
    };
    const QString packageName = QFileInfo(model.file().url).completeBaseName();
    title_ = field(tr("Title"), outro ? tr("Thanks for watching") : packageName, &TitleCard::title);
    subtitle_ =
        field(tr("Line below"),
              outro ? tr("Your website, or what comes next") : tr("Your channel, or what this is about"),
              &TitleCard::subtitle);
    if (outro) {
        action_ = field(tr("Button"), tr("Subscribe, Download or a link"), &TitleCard::action);
        auto* row = new QWidget(fields_);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        suggestions_ = new QToolButton(row);
        suggestions_->setText(tr("Suggestions"));
        suggestions_->setAccessibleName(tr("Suggestions"));
        suggestions_->setToolTip(tr("Words for the button"));
        suggestions_->setAutoRaise(true);
        suggestions_->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(suggestions_);
        for (const QString& words : TitleCard::suggestedActions())
            menu->addAction(words, this, [this, words] {
                write([&](TitleCard& card) { card.action = words; }, Show::whenOutside);
            });
        suggestions_->setMenu(menu);
        const auto& palette = Callout::palette();
        colors_ = new ColorSwatches(
            std::vector<RGBA>(palette.begin(), palette.end()),
            [this](const RGBA& color) {
                write([&](TitleCard& card) { card.actionColor = color; }, Show::whenOutside);
            },
            row);
        colors_->setToolTip(tr("Button color"));
        line->addWidget(suggestions_);
        line->addWidget(colors_);
        line->addStretch(1);
        form->addRow(QString(), row);
    }
    length_ = new QComboBox(fields_);
    length_->setAccessibleName(tr("Length"));
    for (double seconds : cardLengths)
        length_->addItem(cardLengthText(seconds), seconds);
    connect(length_, &QComboBox::activated, this, [this](int index) {
        const double seconds = length_->itemData(index).toDouble();
        write([seconds](TitleCard& card) { card.length = seconds; }, Show::always);
    });
    form->addRow(tr("Length"), length_);
    entrance_ = new QComboBox(fields_);
    entrance_->setAccessibleName(tr("Entrance"));
    for (Entrance entrance : allCases<Entrance>()) {
        entrance_->addItem(title(entrance), int(entrance));
        if (entrance == Entrance::none) entrance_->insertSeparator(entrance_->count());
    }
    connect(entrance_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = Entrance(entrance_->itemData(index).toInt());
        write(
            [chosen](TitleCard& card) {
                card.entrance = chosen == Entrance::none ? std::nullopt : std::optional(chosen);
            },
            Show::always);
    });
    form->addRow(tr("Entrance"), entrance_);
    column->addWidget(fields_);
    refresh();
}

const TitleCard& CardEditor::card() const {
    return role_ == TitleCard::Role::outro ? model_.style().outro : model_.style().intro;
}

void CardEditor::write(const std::function<void(TitleCard&)>& change, Show show) {
    const bool outro = role_ == TitleCard::Role::outro;
    model_.changeStyle([&](ProjectStyle& style) { change(outro ? style.outro : style.intro); });
    if (show == Show::always || (show == Show::whenOutside && !model_.playheadIsInCard(outro)))
        model_.showCard(outro);
}

void CardEditor::refresh() {
    const TitleCard& shown = card();
    {
        const QSignalBlocker quiet(isOn_);
        isOn_->setChecked(shown.isOn);
    }
    fields_->setVisible(shown.isOn);
    const auto setText = [](QLineEdit* edit, const QString& text) {
        if (edit && edit->text() != text) edit->setText(text);
    };
    setText(title_, shown.title);
    setText(subtitle_, shown.subtitle);
    if (action_) {
        setText(action_, shown.action);
        colors_->setVisible(showsActionColors(shown.action));
        colors_->showColor(shown.actionColor);
    }
    length_->setCurrentIndex(length_->findData(shown.length));
    entrance_->setCurrentIndex(entrance_->findData(int(shown.entrance.value_or(Entrance::none))));
}

CardSection::CardSection(EditorModel& model, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("cards"));
    auto* column = sectionColumn(this);
    column->addWidget(sectionHeader(tr("Intro and Outro"), this));
    editors_ = {new CardEditor(model, TitleCard::Role::intro, this),
                new CardEditor(model, TitleCard::Role::outro, this)};
    column->addWidget(editors_[0]);
    column->addWidget(editors_[1]);
    column->addWidget(sectionNote(
        tr("Cards on the project's background before and after the recording, blending in and out."), this));
    connect(&model, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (!(fields & StyleField::cards)) return;
        for (CardEditor* editor : editors_)
            editor->refresh();
    });
}

} // namespace nembor
