#include "inspector/ChapterSection.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "guide-editor/GuideEditorModel.h"
#include "inspector/SectionWidgets.h"
#include "window-kit/SymbolIcon.h"

#include <QAction>
#include <QBoxLayout>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace nembor {

namespace {

constexpr auto rowFields = StyleField::chapters | StyleField::edits | StyleField::texts;

QPalette secondaryButtonText(const QPalette& palette) {
    QPalette secondary = palette;
    secondary.setColor(QPalette::ButtonText, palette.color(QPalette::PlaceholderText));
    return secondary;
}

} // namespace

ChapterMenuState chapterMenuState(const EditorModel& model) {
    ChapterMenuState state;
    if (const GuideEditorModel* guide = model.guideModel())
        state.fromGuideSteps = std::ranges::any_of(
            guide->guide().steps, [](const GuideStep& step) { return step.videoTime.has_value(); });
    state.fromTexts = !model.style().texts.empty();
    state.copy = !model.style().chapters.empty();
    return state;
}

bool chapterActionsFitInRow(int width, int addWidth, int moreWidth, int spacing) {
    return addWidth + spacing + moreWidth <= width;
}

ChapterSection::ChapterSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("ChapterSection"));
    auto* column = sectionColumn(this);
    column->addWidget(sectionHeader(tr("Chapters"), this));
    explanation_ =
        sectionHint(tr("Chapters let viewers jump to a part. Exports carry them, and YouTube reads "
                       "them from the description."),
                    this);
    column->addWidget(explanation_);

    rows_ = new SectionRows(4, this);
    column->addWidget(rows_);

    actions_ = new QWidget(this);
    actionLayout_ = new QBoxLayout(QBoxLayout::LeftToRight, actions_);
    actionLayout_->setContentsMargins(0, 0, 0, 0);
    actionLayout_->setSpacing(8);
    add_ = new QPushButton(tr("Add at Playhead"), actions_);
    connect(add_, &QPushButton::clicked, this, [this] { model_.addChapter(); });
    more_ = menuButton(tr("More"), actions_);
    more_->setAccessibleName(tr("More"));
    QMenu* menu = more_->menu();
    fromSteps_ = menu->addAction(tr("Make from Guide Steps"), this, [this] { model_.chaptersFromSteps(); });
    fromTexts_ = menu->addAction(tr("Make from Texts"), this, [this] { model_.chaptersFromTexts(); });
    menu->addSeparator();
    copy_ = menu->addAction(tr("Copy for YouTube"), this, [this] { model_.copyChapters(); });
    connect(menu, &QMenu::aboutToShow, this, &ChapterSection::refreshMenu);
    actionLayout_->addWidget(add_, 0, Qt::AlignLeading);
    actionLayout_->addWidget(more_, 0, Qt::AlignLeading);
    actionLayout_->addStretch(1);
    column->addWidget(actions_);

    warning_ = sectionNote(QString(), this);
    warning_->setObjectName(QStringLiteral("chapterWarning"));
    column->addWidget(warning_);

    connect(&model, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & rowFields) refresh();
    });
    connect(&model, &EditorModel::outputDurationChanged, this, &ChapterSection::refresh);
    connect(&model, &EditorModel::compositionApplied, this, &ChapterSection::refresh);
    connect(&model, &EditorModel::guideModelChanged, this, &ChapterSection::refreshMenu);
    refresh();
}

void ChapterSection::refresh() {
    const auto& chapters = model_.style().chapters;
    explanation_->setVisible(chapters.empty());
    const auto& rows = rows_->rows();
    bool sameRows = rows.size() == chapters.size();
    for (std::size_t i = 0; sameRows && i < chapters.size(); ++i)
        sameRows = rows[i]->property("chapterID").toUuid() == chapters[i].id;
    if (!sameRows) rebuildRows();
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const Chapter& chapter = chapters[i];
        QWidget* row = rows[i];
        row->findChild<QToolButton*>(QStringLiteral("chapterTime"))->setText(editorTimeText(chapter.time));
        auto* title = row->findChild<QLineEdit*>(QStringLiteral("chapterTitle"));
        if (title->text() != chapter.title) title->setText(chapter.title);
        row->findChild<QToolButton*>(QStringLiteral("chapterRemove"))
            ->setAccessibleName(
                tr("Remove %1", "Accessibility label of a chapter's remove button; %1 is its title")
                    .arg(chapter.title));
    }
    const auto warning = Chapter::youTubeWarning(model_.outputChapters(), model_.outputDuration());
    setNoteText(warning_, warning.value_or(QString()));
    refreshMenu();
}

void ChapterSection::rebuildRows() {
    rows_->clear();
    const QPalette secondary = secondaryButtonText(palette());
    for (const Chapter& chapter : model_.style().chapters) {
        const QUuid id = chapter.id;
        auto* row = new QWidget(rows_);
        row->setProperty("chapterID", id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* time = new QToolButton(row);
        time->setObjectName(QStringLiteral("chapterTime"));
        time->setAutoRaise(true);
        time->setToolTip(tr("Go to this chapter"));
        time->setPalette(secondary);
        connect(time, &QToolButton::clicked, this, [this, id] {
            for (const Chapter& c : model_.style().chapters)
                if (c.id == id) model_.seek(c.time);
        });
        auto* title = new QLineEdit(row);
        title->setObjectName(QStringLiteral("chapterTitle"));
        title->setAccessibleName(tr("Title"));
        connect(title, &QLineEdit::textEdited, this,
                [this, id](const QString& text) { model_.updateChapter(id, text); });
        auto* remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("chapterRemove"));
        remove->setAutoRaise(true);
        remove->setToolTip(tr("Remove"));
        remove->setIcon(symbolIcon(QStringLiteral("trash"), palette()));
        connect(remove, &QToolButton::clicked, this, [this, id] { model_.deleteChapter(id); });
        line->addWidget(time);
        line->addWidget(title, 1);
        line->addWidget(remove);
        rows_->add(row);
    }
}

void ChapterSection::refreshMenu() {
    const ChapterMenuState state = chapterMenuState(model_);
    fromSteps_->setEnabled(state.fromGuideSteps);
    fromTexts_->setEnabled(state.fromTexts);
    copy_->setEnabled(state.copy);
}

void ChapterSection::placeActions() {
    const bool row = chapterActionsFitInRow(width(), add_->sizeHint().width(), more_->sizeHint().width(),
                                            actionLayout_->spacing());
    const auto direction = row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (actionLayout_->direction() != direction) actionLayout_->setDirection(direction);
}

void ChapterSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeActions();
}

void ChapterSection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange) return;
    const QPalette secondary = secondaryButtonText(palette());
    for (QWidget* row : rows_->rows()) {
        row->findChild<QToolButton*>(QStringLiteral("chapterTime"))->setPalette(secondary);
        row->findChild<QToolButton*>(QStringLiteral("chapterRemove"))
            ->setIcon(symbolIcon(QStringLiteral("trash"), palette()));
    }
}

} // namespace nembor
