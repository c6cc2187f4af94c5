#include "inspector/CaptionSection.h"

#include "editor/EditorModel.h"
#include "inspector/CaptionEditor.h"
#include "inspector/LabeledSlider.h"
#include "inspector/RowControls.h"
#include "inspector/SectionWidgets.h"
#include "model/EnumCases.h"
#include "window-kit/SymbolIcon.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace nembor {

CaptionSectionState captionSectionState(bool working, bool hasCaptions) {
    if (working) return CaptionSectionState::working;
    return hasCaptions ? CaptionSectionState::created : CaptionSectionState::notCreated;
}

std::vector<CaptionLanguageEntry> captionLanguageEntries(const std::vector<QString>& offered,
                                                         const QString& current) {
    std::vector<CaptionLanguageEntry> entries;
    for (const QString& identifier : offered)
        entries.push_back({identifier, Transcriber::languageName(identifier)});
    if (std::ranges::find(offered, current) == offered.end())
        entries.push_back({current, Transcriber::languageName(current)});
    return entries;
}

CaptionSection::CaptionSection(EditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("captionSection"));
    auto* column = sectionColumn(this, 8);
    column->addWidget(sectionHeader(tr("Captions"), this));

    // Working.
    working_ = new QWidget(this);
    auto* workingColumn = new QVBoxLayout(working_);
    workingColumn->setContentsMargins(0, 0, 0, 0);
    workingColumn->setSpacing(4);
    auto* progressLine = new QHBoxLayout();
    progress_ = new QProgressBar(working_);
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(tr("Caption progress"));
    progressLine->addWidget(progress_, 1);
    auto* cancel = new QPushButton(tr("Cancel"), working_);
    cancel->setAccessibleName(tr("Cancel Captions"));
    connect(cancel, &QPushButton::clicked, this, [this] { model_.cancelCaptions(); });
    progressLine->addWidget(cancel);
    workingColumn->addLayout(progressLine);
    stageText_ = sectionNote(QString(), working_);
    stageText_->setObjectName(QStringLiteral("captionStage"));
    workingColumn->addWidget(stageText_);
    column->addWidget(working_);

    // Created.
    created_ = new QWidget(this);
    auto* createdColumn = new QVBoxLayout(created_);
    createdColumn->setContentsMargins(0, 0, 0, 0);
    createdColumn->setSpacing(8);
    createdColumn->addWidget(styleToggle(
        model, tr("Show captions"), [](const ProjectStyle& s) { return s.showCaptions; },
        [](ProjectStyle& s, bool on) { s.showCaptions = on; }, StyleField::captions, created_));
    look_ = new QWidget(created_);
    auto* lookColumn = new QVBoxLayout(look_);
    lookColumn->setContentsMargins(0, 0, 0, 0);
    lookColumn->setSpacing(8);
    auto* styleStack = new QVBoxLayout();
    styleStack->setSpacing(4);
    auto* styleLine = new QHBoxLayout();
    styleLine->addWidget(new QLabel(tr("Style"), look_));
    style_ = new QComboBox(look_);
    style_->setAccessibleName(tr("Style"));
    for (CaptionStyle value : allCases<CaptionStyle>())
        style_->addItem(captionStyleTitle(value), int(value));
    connect(style_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = CaptionStyle(style_->itemData(index).toInt());
        model_.changeStyle([chosen](ProjectStyle& s) { s.captionStyle = chosen; });
    });
    styleLine->addWidget(style_, 1);
    wordColor_ = ColorWell::forStyle(
        model, tr("Word color"), false, [](const ProjectStyle& s) { return s.captionHighlight; },
        [](ProjectStyle& s, const RGBA& c) { s.captionHighlight = c; }, StyleField::captions, look_);
    styleLine->addWidget(wordColor_);
    styleStack->addLayout(styleLine);
    styleHelp_ = sectionNote(QString(), look_);
    styleStack->addWidget(styleHelp_);
    lookColumn->addLayout(styleStack);
    auto* size = LabeledSlider::forStyleField(model, &ProjectStyle::captionSize, QStringLiteral("%.0f%%"),
                                              100, StyleField::captions, look_);
    size->slider()->setAccessibleName(tr("Caption size"));
    lookColumn->addWidget(size);
    createdColumn->addWidget(look_);
    auto* editLine = new QHBoxLayout();
    auto* edit = new QPushButton(tr("Edit Captions…"), created_);
    connect(edit, &QPushButton::clicked, this, &CaptionSection::openEditor);
    editLine->addWidget(edit);
    editLine->addStretch(1);
    more_ = menuButton(tr("More"), created_);
    more_->setAccessibleName(tr("More"));
    moreMenu_ = more_->menu();
    languageMenu_ = moreMenu_->addMenu(tr("Language"));
    moreMenu_->addAction(tr("Create Again"), this, [this] { model_.createCaptions(); });
    editLine->addWidget(more_);
    createdColumn->addLayout(editLine);
    column->addWidget(created_);

    // Not created.
    notCreated_ = new QWidget(this);
    auto* notColumn = new QVBoxLayout(notCreated_);
    notColumn->setContentsMargins(0, 0, 0, 0);
    notColumn->setSpacing(8);
    notColumn->addWidget(sectionHint(
        tr("Turn what you say into captions. Nembor listens on this computer; nothing is uploaded."), this));
    auto* languageLine = new QHBoxLayout();
    languageLine->addWidget(new QLabel(tr("Language"), notCreated_));
    language_ = new QComboBox(notCreated_);
    language_->setAccessibleName(tr("Language"));
    connect(language_, &QComboBox::activated, this,
            [this](int index) { model_.setCaptionLanguage(language_->itemData(index).toString()); });
    languageLine->addWidget(language_, 1);
    notColumn->addLayout(languageLine);
    auto* create = new QPushButton(symbolIcon(QStringLiteral("captions.bubble"), palette()),
                                   tr("Create Captions"), notCreated_);
    create->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(create, &QPushButton::clicked, this, [this] { model_.createCaptions(); });
    notColumn->addWidget(create, 0, Qt::AlignLeading);
    column->addWidget(notCreated_);

    // The last failure, under every state.
    errorRow_ = new QWidget(this);
    auto* errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    auto* warning = new SymbolButton(QStringLiteral("exclamationmark.triangle.fill"), QString(), errorRow_);
    warning->setSymbolRole(ThemeRole::attention);
    warning->setFocusPolicy(Qt::NoFocus);
    warning->setAttribute(Qt::WA_TransparentForMouseEvents);
    errorLine->addWidget(warning, 0, Qt::AlignTop);
    error_ = new TintedLabel(QString(), ThemeRole::attention, 0.85, errorRow_);
    error_->setObjectName(QStringLiteral("captionError"));
    error_->setWordWrap(true);
    errorLine->addWidget(error_, 1);
    column->addWidget(errorRow_);

    connect(&model_, &EditorModel::captionStageChanged, this, &CaptionSection::refresh);
    connect(&model_, &EditorModel::captionErrorChanged, this, &CaptionSection::refresh);
    connect(&model_, &EditorModel::captionLanguagesChanged, this, &CaptionSection::refreshLanguages);
    connect(&model_, &EditorModel::captionLanguageChanged, this, &CaptionSection::refreshLanguages);
    connect(&model_, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & StyleField::captions) refresh();
    });
    refresh();
    refreshLanguages();
}

void CaptionSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The installed models are listed once, after the section has been shown.
    if (model_.captionLanguages().empty()) {
        QPointer<CaptionSection> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self && self->model_.captionLanguages().empty()) self->model_.loadCaptionLanguages();
        });
    }
}

void CaptionSection::refresh() {
    const ProjectStyle& style = model_.style();
    const auto& stage = model_.captionStage();
    const CaptionSectionState state = captionSectionState(stage.has_value(), !style.captions.empty());
    working_->setVisible(state == CaptionSectionState::working);
    created_->setVisible(state == CaptionSectionState::created);
    notCreated_->setVisible(state == CaptionSectionState::notCreated);
    if (stage) {
        progress_->setValue(int(std::lround(std::clamp(stage->fraction, 0.0, 1.0) * 1000)));
        setNoteText(stageText_, tr("Listening to the recording"));
    }
    look_->setEnabled(style.showCaptions);
    {
        const QSignalBlocker quiet(style_);
        style_->setCurrentIndex(style_->findData(int(style.captionStyle)));
    }
    wordColor_->setVisible(captionStyleHighlightsWord(style.captionStyle));
    setNoteText(styleHelp_, captionStyleHelp(style.captionStyle));
    const auto& error = model_.captionError();
    errorRow_->setVisible(error.has_value());
    error_->setText(error.value_or(QString()));
}

void CaptionSection::refreshLanguages() {
    const QString current = model_.captionLocale();
    const auto entries = captionLanguageEntries(model_.captionLanguages(), current);
    if (entries != entries_) {
        entries_ = entries;
        const QSignalBlocker quiet(language_);
        language_->clear();
        languageMenu_->clear();
        auto* group = new QActionGroup(languageMenu_);
        for (const CaptionLanguageEntry& entry : entries_) {
            language_->addItem(entry.name, entry.identifier);
            QAction* action = languageMenu_->addAction(entry.name);
            action->setCheckable(true);
            action->setData(entry.identifier);
            group->addAction(action);
            connect(action, &QAction::triggered, this,
                    [this, identifier = entry.identifier] { model_.setCaptionLanguage(identifier); });
        }
    }
    const QSignalBlocker quiet(language_);
    language_->setCurrentIndex(language_->findData(current));
    for (QAction* action : languageMenu_->actions())
        action->setChecked(action->data().toString() == current);
}

void CaptionSection::openEditor() {
    if (editor_) return;
    editor_ = new CaptionEditor(model_, this);
    editor_->setAttribute(Qt::WA_DeleteOnClose);
    editor_->setWindowModality(Qt::WindowModal);
    editor_->open();
}

} // namespace nembor
