#include "guide-editor-ui/GuideToolbar.h"

#include "guide-editor-ui/GuideEditorRules.h"
#include "guide-editor-ui/GuideForm.h"
#include "guide-editor/GuideEditorModel.h"
#include "window-kit/SymbolIcon.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace nembor {

namespace {

using Tool = GuideEditorModel::Tool;

constexpr Tool tools[] = {Tool::select, Tool::arrow, Tool::highlight, Tool::redact, Tool::crop};

QString symbolOf(Tool tool) {
    switch (tool) {
    case Tool::select:
        return QStringLiteral("cursorarrow");
    case Tool::arrow:
        return QStringLiteral("arrow.up.right");
    case Tool::highlight:
        return QStringLiteral("rectangle");
    case Tool::redact:
        return QStringLiteral("rectangle.fill");
    case Tool::crop:
        return QStringLiteral("crop");
    }
    return {};
}

} // namespace

GuideToolbar::GuideToolbar(GuideEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("guideToolbar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(12);
    picker_ = new QWidget(this);
    picker_->setObjectName(QStringLiteral("toolPicker"));
    //: The guide editor's picker of drawing tools
    picker_->setAccessibleName(tr("Tool"));
    auto* segments = new QHBoxLayout(picker_);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto* group = new QButtonGroup(picker_);
    group->setExclusive(true);
    for (Tool tool : tools) {
        auto* button = new QToolButton(picker_);
        button->setCheckable(true);
        button->setAccessibleName(GuideEditorModel::title(tool));
        button->setToolTip(GuideEditorModel::help(tool));
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(34, 26);
        group->addButton(button, int(tool));
        segments->addWidget(button);
        buttons_[int(tool)] = button;
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { model_.setTool(Tool(id)); });
    row->addWidget(picker_);
    help_ = guideCaption(QString(), this, false);
    help_->setObjectName(QStringLiteral("toolHelp"));
    help_->setWordWrap(false);
    help_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(help_, 1);

    connect(&model_, &GuideEditorModel::toolChanged, this, &GuideToolbar::refresh);
    connect(&model_, &GuideEditorModel::selectionChanged, this, &GuideToolbar::refresh);
    connect(&model_, &GuideEditorModel::guideChanged, this, &GuideToolbar::refresh);
    refreshIcons();
    refresh();
}

void GuideToolbar::refresh() {
    picker_->setEnabled(toolPickerEnabled(model_.selectedStep()));
    if (QToolButton* chosen = buttons_.at(int(model_.tool())); !chosen->isChecked()) chosen->setChecked(true);
    const QString help = GuideEditorModel::help(model_.tool());
    help_->setText(help);
    help_->setToolTip(help);
}

void GuideToolbar::refreshIcons() {
    for (const auto& [tool, button] : buttons_)
        button->setIcon(symbolIcon(symbolOf(Tool(tool)), palette()));
}

void GuideToolbar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshIcons();
}

} // namespace nembor
