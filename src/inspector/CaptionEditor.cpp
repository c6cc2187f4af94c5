#include "inspector/CaptionEditor.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "inspector/RowControls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace nembor {

CaptionEditor::CaptionEditor(EditorModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("captionEditor"));
    setWindowTitle(tr("Edit Captions"));
    setFixedWidth(640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* headline = new QLabel(tr("Edit Captions"), this);
    QFont bold = headline->font();
    bold.setWeight(QFont::DemiBold);
    headline->setFont(scaledFont(bold, 1.15));
    column->addWidget(headline);
    auto* hint =
        new QLabel(tr("Correct what was misheard. Click a time to see that moment in the preview."), this);
    hint->setForegroundRole(QPalette::PlaceholderText);
    hint->setWordWrap(true);
    column->addWidget(hint);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setMinimumHeight(360);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(tr("Caption lines"));
    list_ = new QWidget(scroll);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(8, 8, 8, 8);
    listLayout_->setSpacing(6);
    listLayout_->addStretch(1);
    scroll->setWidget(list_);
    column->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* done = new QPushButton(tr("Done"), this);
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(done);
    column->addLayout(buttons);

    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::captions) refresh();
    });
    rebuild();
}

std::vector<QLineEdit*> CaptionEditor::fields() const {
    std::vector<QLineEdit*> out;
    for (const Row& row : rows_)
        out.push_back(row.text);
    return out;
}

std::vector<QPushButton*> CaptionEditor::timeButtons() const {
    std::vector<QPushButton*> out;
    for (const Row& row : rows_)
        out.push_back(row.time);
    return out;
}

void CaptionEditor::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A widget with a style sheet keeps the palette it was polished with: the times are polished
    // again to take the new appearance's colours.
    if (event->type() == QEvent::PaletteChange)
        for (const Row& row : rows_)
            row.time->setStyleSheet(row.time->styleSheet());
}

void CaptionEditor::refresh() {
    const auto& cues = model_.style().captions;
    const bool sameLines = std::ranges::equal(
        cues, rows_, [](const CaptionCue& cue, const Row& row) { return cue.id == row.id; });
    if (!sameLines) {
        rebuild();
        return;
    }
    // The same lines: only their texts and times may have moved. A field being typed in keeps
    // what it shows; its own writes are what moved.
    for (std::size_t i = 0; i < cues.size(); ++i) {
        Row& row = rows_[i];
        row.time->setText(editorTimeText(cues[i].start));
        if (!row.text->hasFocus() && row.text->text() != cues[i].text) {
            const QSignalBlocker quiet(row.text);
            row.text->setText(cues[i].text);
        }
    }
}

void CaptionEditor::rebuild() {
    // A row may be rebuilt by its own Remove button: it goes once that click has ended.
    for (Row& row : rows_) {
        listLayout_->removeWidget(row.widget);
        row.widget->hide();
        row.widget->deleteLater();
    }
    rows_.clear();
    int index = 0;
    for (const CaptionCue& cue : model_.style().captions) {
        Row row;
        row.id = cue.id;
        row.widget = new QWidget(list_);
        auto* line = new QHBoxLayout(row.widget);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(10);
        row.time = new QPushButton(editorTimeText(cue.start), row.widget);
        row.time->setFlat(true);
        row.time->setCursor(Qt::PointingHandCursor);
        row.time->setFixedWidth(60);
        row.time->setForegroundRole(QPalette::Link);
        row.time->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; border: none; padding: 0; }"));
        row.time->setAccessibleName(tr("Go to line %1 at %2").arg(index + 1).arg(editorTimeText(cue.start)));
        const QUuid id = cue.id;
        connect(row.time, &QPushButton::clicked, this, [this, id] {
            for (const CaptionCue& c : model_.style().captions)
                if (c.id == id) {
                    model_.seek(c.start + 0.05);
                    return;
                }
        });
        line->addWidget(row.time);
        row.text = new QLineEdit(cue.text, row.widget);
        row.text->setPlaceholderText(tr("Caption"));
        row.text->setAccessibleName(tr("Caption line %1").arg(index + 1));
        connect(row.text, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { commit(id, text); });
        QLineEdit* field = row.text;
        connect(row.text, &QLineEdit::returnPressed, this, [this, id, field] { commit(id, field->text()); });
        line->addWidget(row.text, 1);
        auto* remove = new SymbolButton(QStringLiteral("trash"), tr("Remove"), row.widget);
        remove->setAccessibleName(tr("Remove line %1").arg(index + 1));
        connect(remove, &QToolButton::clicked, this, [this, id] { model_.removeCaptionCue(id); });
        line->addWidget(remove);
        listLayout_->insertWidget(listLayout_->count() - 1, row.widget);
        rows_.push_back(row);
        ++index;
    }
}

void CaptionEditor::commit(const QUuid& id, const QString& text) {
    for (const CaptionCue& cue : model_.style().captions) {
        if (cue.id != id) continue;
        if (cue.text == text) return;
        CaptionCue changed = cue;
        changed.text = text;
        model_.updateCaptionCue(changed);
        return;
    }
}

} // namespace nembor
