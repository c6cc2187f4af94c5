#include "guide-editor-ui/StepSections.h"

#include "guide-editor-ui/GuideForm.h"
#include "guide-editor/GuideEditorModel.h"
#include "model/EditorTimeText.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "window-kit/SymbolIcon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace nembor {

namespace {

QString symbolOf(GuideAnnotation::Kind kind) {
    switch (kind) {
    case GuideAnnotation::Kind::arrow:
        return QStringLiteral("arrow.up.right");
    case GuideAnnotation::Kind::highlight:
        return QStringLiteral("rectangle");
    case GuideAnnotation::Kind::redaction:
        return QStringLiteral("rectangle.fill");
    case GuideAnnotation::Kind::click:
        return QStringLiteral("circle.circle");
    }
    return {};
}

// One mark of the step: its symbol and name, and the trash button. A click anywhere on the row
// selects the mark (with the select tool).
class MarkRow final : public QWidget {
public:
    MarkRow(GuideEditorModel& model, const GuideAnnotation& mark, const QUuid& stepID, bool selected,
            QWidget* parent)
        : QWidget(parent), model_(model), id_(mark.id), kind_(mark.kind), selected_(selected) {
        setObjectName(QStringLiteral("markRow"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        symbol_ = new QLabel(this);
        const QString name = GuideEditorModel::title(mark.kind);
        title_ = new QLabel(name, this);
        remove_ = new QToolButton(this);
        remove_->setAutoRaise(true);
        remove_->setToolTip(tr("Remove"));
        //: Accessible name of the button that removes a mark; %1 is the mark's name ("Arrow")
        remove_->setAccessibleName(tr("Remove %1").arg(name));
        GuideEditorModel* target = &model;
        connect(remove_, &QToolButton::clicked, this,
                [target, id = mark.id, stepID] { target->removeAnnotation(id, stepID); });
        row->addWidget(symbol_);
        row->addWidget(title_);
        row->addStretch(1);
        row->addWidget(remove_);
        setAccessibleName(name);
        applyColours();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
        if (model_.tool() != GuideEditorModel::Tool::select) model_.setTool(GuideEditorModel::Tool::select);
        model_.setSelectedAnnotationID(id_);
    }

    // The symbols and the title are drawn in colours of the appearance shown: a change of
    // appearance draws them again at once.
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) applyColours();
    }

private:
    void applyColours() {
        const QColor colour = themeColor(selected_ ? ThemeRole::highlight : ThemeRole::windowText, palette());
        symbol_->setPixmap(symbolPixmap(symbolOf(kind_), 14, colour));
        QPalette tinted = title_->palette();
        tinted.setColor(QPalette::Active, QPalette::WindowText, colour);
        tinted.setColor(QPalette::Inactive, QPalette::WindowText, colour);
        if (tinted != title_->palette()) title_->setPalette(tinted);
        remove_->setIcon(symbolIcon(QStringLiteral("trash"), palette()));
    }

    GuideEditorModel& model_;
    QUuid id_;
    GuideAnnotation::Kind kind_;
    bool selected_;
    QLabel* symbol_ = nullptr;
    QLabel* title_ = nullptr;
    QToolButton* remove_ = nullptr;
};

} // namespace

VideoLinkRow::VideoLinkRow(GuideEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    text_ = new QLabel(this);
    text_->setWordWrap(true);
    action_ = new QPushButton(this);
    connect(action_, &QPushButton::clicked, this, [this] {
        if (run_) run_();
    });
    row->addWidget(text_, 1);
    row->addWidget(action_);
}

void VideoLinkRow::show(const GuideStep& step) {
    using Kind = GuideEditorModel::VideoMoment::Kind;
    const auto moment = model_.videoMoment(step);
    GuideEditorModel* model = &model_;
    run_ = {};
    action_->hide();
    if (moment && moment->kind == Kind::kept) {
        //: Where a guide step lies in the edited video; %1 is a time such as 1:23.4
        text_->setText(tr("At %1 in the Video").arg(editorTimeText(moment->time)));
        action_->setText(tr("Show in Video"));
        run_ = [model, step] { model->showInVideo(step); };
        action_->show();
    } else if (moment && moment->kind == Kind::cut) {
        text_->setText(tr("This moment is in a part cut from the video."));
        action_->setText(tr("Restore That Part"));
        run_ = [model, start = moment->time] {
            if (GuideVideoContext* video = model->video()) video->toggleRemovedAt(start);
        };
        action_->show();
    } else if (moment) {
        text_->setText(tr("This moment is trimmed from the video."));
    } else if (!step.videoTime) {
        text_->setText(tr("This step was not captured with the video."));
    } else {
        text_->setText(tr("This moment is not in the recording."));
    }
}

StepSections::StepSections(GuideEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("stepSections"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    textSection_ = new GuideFormSection(QString(), this);
    title_ = new QLineEdit(textSection_);
    title_->setAccessibleName(tr("Title"));
    connect(title_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!shown_.isNull()) model_.setTitle(shown_, true, text);
    });
    text_ = new PlaceholderTextEditor(tr("What to do in this step"), textSection_);
    connect(text_, &PlaceholderTextEditor::edited, this, [this](const QString& text) {
        if (!shown_.isNull()) model_.setText(shown_, true, text);
    });
    suggestionRow_ = new QWidget(textSection_);
    auto* suggestionLine = new QHBoxLayout(suggestionRow_);
    suggestionLine->setContentsMargins(0, 0, 0, 0);
    suggestion_ = guideCaption(QString(), suggestionRow_, false);
    auto* use = new QPushButton(tr("Use"), suggestionRow_);
    use->setToolTip(tr("Use this as the description. It was read from the picture on this computer; check it "
                       "before you share."));
    connect(use, &QPushButton::clicked, this, [this] {
        if (!shown_.isNull()) model_.applySuggestion(shown_);
    });
    suggestionLine->addWidget(suggestion_, 1, Qt::AlignTop);
    suggestionLine->addWidget(use, 0, Qt::AlignTop);
    textSection_->content()->addWidget(title_);
    textSection_->content()->addWidget(text_);
    textSection_->content()->addWidget(suggestionRow_);
    column->addWidget(textSection_);

    //: Inspector section listing what is drawn on a step's picture
    marksSection_ = new GuideFormSection(tr("On the Picture"), this);
    marks_ = new QWidget(marksSection_);
    auto* marksColumn = new QVBoxLayout(marks_);
    marksColumn->setContentsMargins(0, 0, 0, 0);
    marksSection_->content()->addWidget(marks_);
    wholePicture_ = new QPushButton(tr("Show the Whole Picture"), marksSection_);
    connect(wholePicture_, &QPushButton::clicked, this, [this] {
        if (!shown_.isNull()) model_.setCrop(std::nullopt, shown_);
    });
    marksSection_->content()->addWidget(wholePicture_);
    column->addWidget(marksSection_);

    videoSection_ = new GuideFormSection(tr("Video"), this);
    videoRow_ = new VideoLinkRow(model_, videoSection_);
    videoSection_->content()->addWidget(videoRow_);
    column->addWidget(videoSection_);

    auto* pictureSection = new GuideFormSection(tr("Picture"), this);
    sizeRow_ = new QWidget(pictureSection);
    auto* sizeLine = new QHBoxLayout(sizeRow_);
    sizeLine->setContentsMargins(0, 0, 0, 0);
    sizeLine->addWidget(new QLabel(tr("Size"), sizeRow_));
    sizeLine->addStretch(1);
    size_ = new QLabel(sizeRow_);
    size_->setObjectName(QStringLiteral("pictureSize"));
    sizeLine->addWidget(size_);
    replace_ = new QPushButton(pictureSection);
    connect(replace_, &QPushButton::clicked, this, [this] {
        if (!shown_.isNull()) model_.replacePicture(shown_, window());
    });
    pictureSection->content()->addWidget(sizeRow_);
    pictureSection->content()->addWidget(replace_, 0, Qt::AlignLeft);
    column->addWidget(pictureSection);
    column->addStretch(1);

    for (auto signal :
         {&GuideEditorModel::guideChanged, &GuideEditorModel::selectionChanged,
          &GuideEditorModel::suggestionsChanged, &GuideEditorModel::selectedAnnotationIDChanged})
        connect(&model_, signal, this, &StepSections::refresh);
    refresh();
}

void StepSections::refresh() {
    const auto step = model_.selectedStep();
    if (!step) {
        shown_ = QUuid();
        return;
    }
    if (shown_ != step->id) {
        shown_ = step->id;
        marksKey_.clear();
        model_.suggestText(*step);
    }
    const QString header = GuideStep::fallbackTitle(model_.stepNumber(step->id));
    textSection_->setHeader(header);
    title_->setPlaceholderText(header);
    if (title_->text() != step->title) title_->setText(step->title);
    text_->showText(step->text);
    const auto suggestion = model_.suggestions().find(step->id);
    const bool suggests = step->text.isEmpty() && suggestion != model_.suggestions().end();
    suggestionRow_->setVisible(suggests);
    //: A description read from a step's picture; %1 is that text
    if (suggests) suggestion_->setText(tr("Suggestion: %1").arg(suggestion->second));

    marksSection_->setVisible(step->image.has_value());
    refreshMarks(*step);
    wholePicture_->setVisible(step->crop.has_value());
    QString footnote;
    if (step->hasRedaction())
        footnote =
            model_.isOwnPackage()
                ? tr("Exports replace what is under a redaction; the project keeps the original picture, so "
                     "you can still change it.")
                : tr("Redactions hide details in the guide's exports only, not in the video. To hide them "
                     "in the video too, use Hide an Area in the video.");
    marksSection_->setFootnote(footnote);

    videoSection_->setVisible(!model_.isOwnPackage());
    if (!model_.isOwnPackage()) videoRow_->show(*step);

    sizeRow_->setVisible(step->image.has_value());
    size_->setText(QStringLiteral("%1 x %2").arg(step->pixelWidth).arg(step->pixelHeight));
    replace_->setText(step->image ? tr("Replace Picture…") : tr("Add Picture…"));
}

void StepSections::refreshMarks(const GuideStep& step) {
    QString key = model_.selectedAnnotationID() ? model_.selectedAnnotationID()->toString() : QString();
    for (const GuideAnnotation& mark : step.annotations)
        key += mark.id.toString() + QString::number(int(mark.kind));
    if (key == marksKey_ && !marksKey_.isEmpty()) return;
    marksKey_ = key;
    auto* column = static_cast<QVBoxLayout*>(marks_->layout());
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (step.annotations.empty()) {
        column->addWidget(
            guideCaption(tr("Nothing yet. Choose a tool above the picture and drag on it."), marks_, false));
        return;
    }
    for (const GuideAnnotation& mark : step.annotations)
        column->addWidget(
            new MarkRow(model_, mark, step.id, model_.selectedAnnotationID() == mark.id, marks_));
}

} // namespace nembor
