#include "guide-editor-ui/GuideEditorView.h"

#include "guide-editor-ui/GuideCanvas.h"
#include "guide-editor-ui/GuideInspector.h"
#include "guide-editor-ui/GuideStepList.h"
#include "guide-editor-ui/GuideToolbar.h"
#include "guide-editor-ui/GuideForm.h"
#include "guide-editor/GuideEditorModel.h"
#include "platform/core/Files.h"
#include "platform/gui/Theme.h"
#include "platform/image/ImageFiles.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/PlainText.h"
#include "settings-kit/WrappingText.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nembor {

namespace {

QFrame* divider(QFrame::Shape shape, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QLabel* label(const QString& text, QWidget* parent, double size, QFont::Weight weight, ThemeRole colour) {
    QLabel* shown = themedLabel(text, parent, colour);
    QFont font = shown->font();
    font = scaledFont(font, size);
    font.setWeight(weight);
    shown->setFont(font);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return shown;
}

// A text that may quote a path, in a text colour of the theme: selectable, and broken anywhere in
// a word too long for its line, the text itself unchanged.
class ThemedWrappingText final : public WrappingText {
public:
    ThemedWrappingText(const QString& text, QWidget* parent, ThemeRole role)
        : WrappingText(text, parent), role_(role) {
        tint();
    }

protected:
    void changeEvent(QEvent* event) override {
        WrappingText::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) tint();
    }

private:
    void tint() {
        const QColor wanted = themeColor(role_, palette());
        if (palette().color(QPalette::WindowText) == wanted) return;
        QPalette tinted = palette();
        tinted.setColor(QPalette::WindowText, wanted);
        setPalette(tinted);
    }

    ThemeRole role_;
};

WrappingText* wrappingText(const QString& text, QWidget* parent, ThemeRole colour) {
    auto* shown = new ThemedWrappingText(text, parent, colour);
    QFont font = scaledFont(shown->font(), 1.0);
    font.setWeight(QFont::Normal);
    shown->setFont(font);
    return shown;
}

// A wrapped text centred in the column, at most 380 wide and narrower when the pane is. Its row
// gives the text its width before its height is asked for, so every line it wraps into shows.
void addCentredText(QVBoxLayout& column, QWidget* text) {
    if (auto* label = qobject_cast<QLabel*>(text)) label->setAlignment(Qt::AlignHCenter);
    if (auto* wrapping = dynamic_cast<WrappingText*>(text)) wrapping->setTextAlignment(Qt::AlignHCenter);
    text->setMaximumWidth(380);
    text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(text, 1000);
    row->addStretch(1);
    column.addLayout(row);
}

// The centre pane's background, the theme's backdrop of pictures.
class Backdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), themeColor(ThemeRole::previewBackdrop, palette()));
    }
};

} // namespace

GuideEditorView::GuideEditorView(GuideEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("guideEditorView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    toolbar_ = new GuideToolbar(model_, this);
    column->addWidget(toolbar_);
    column->addWidget(divider(QFrame::HLine, this));

    auto* row = new QHBoxLayout();
    row->setSpacing(0);
    list_ = new GuideStepList(model_, this);
    list_->setFixedWidth(listWidth);
    row->addWidget(list_);
    row->addWidget(divider(QFrame::VLine, this));
    centre_ = new QStackedWidget(this);
    centre_->setObjectName(QStringLiteral("centrePane"));
    centre_->setMinimumWidth(200);
    row->addWidget(centre_, 1);
    row->addWidget(divider(QFrame::VLine, this));
    inspector_ = new GuideInspector(model_, this);
    row->addWidget(inspector_);
    column->addLayout(row, 1);

    connect(&model_, &GuideEditorModel::guideChanged, this, &GuideEditorView::refreshCentre);
    connect(&model_, &GuideEditorModel::selectionChanged, this, &GuideEditorView::refreshCentre);
    connect(&model_, &GuideEditorModel::displayImagesChanged, this, &GuideEditorView::refreshCentre);
    connect(&model_, &GuideEditorModel::messageChanged, this, [this] { showAlert(false); });
    connect(&model_, &GuideEditorModel::exportErrorChanged, this, [this] { showAlert(true); });
    refreshCentre();
    showAlert(false);
    showAlert(true);
}

void GuideEditorView::refreshCentre() {
    const auto selected = model_.selectedStep();
    const bool missing = selected && selected->image && model_.isPictureMissing(*selected);
    const CentrePane pane = centrePane(!model_.guide().steps.empty(), selected, missing,
                                       missing && model_.isPictureTooLarge(*selected));
    const QUuid step = selected ? selected->id : QUuid();
    // A canvas and a step's panel stay while they show the same step; the cover and the empty
    // guide's panel show texts of the guide and are made again.
    const bool keeps = paneMade_ && pane == pane_ && step == paneStep_ && pane != CentrePane::cover &&
                       pane != CentrePane::noSteps;
    if (keeps) return;
    pane_ = pane;
    paneStep_ = step;
    paneMade_ = true;
    QWidget* old = centre_->currentWidget();
    QWidget* next = nullptr;
    canvas_ = nullptr;
    GuideEditorModel* model = &model_;
    switch (pane) {
    case CentrePane::noSteps: {
        std::vector<std::pair<QString, std::function<void()>>> actions;
        GuideVideoContext* video = model_.video();
        if (!model_.isOwnPackage() && video && video->hasRecordedClicks())
            actions.emplace_back(tr("Make Steps from Clicks"), [model] {
                if (GuideVideoContext* context = model->video()) context->makeStepsFromClicks();
            });
        if (!model_.isOwnPackage())
            actions.emplace_back(tr("Add Step at Playhead"), [model] {
                if (GuideVideoContext* context = model->video())
                    model->addStepFromVideoFrame(*context, context->guidePlayheadTime());
            });
        actions.emplace_back(tr("Import Pictures…"), [this, model] { model->importPictures(window()); });
        const bool prominent = actions.size() == 3;
        next =
            makePanel(QStringLiteral("list.number"), tr("No Steps Yet"),
                      model_.isOwnPackage()
                          ? tr("Import or paste pictures, or drop them on the list. To capture steps, choose "
                               "Create Guide on the home window.")
                          : tr("Make a step of every click in the video at once, or move the playhead to a "
                               "moment and add it as a step. You can also import or paste pictures."),
                      actions, prominent);
        break;
    }
    case CentrePane::cover:
        next = makeCover();
        break;
    case CentrePane::pictureMissing:
        next = makePanel(
            QStringLiteral("photo.badge.exclamationmark"), tr("Picture Missing"),
            tr("This step's picture is no longer in the project. Replace it, or delete the step. "
               "Exporting waits until then."),
            {{tr("Replace Picture…"), [this, model, step] { model->replacePicture(step, window()); }}},
            false);
        break;
    case CentrePane::pictureTooLarge:
        next = makePanel(
            QStringLiteral("photo.badge.exclamationmark"), tr("Picture Too Large"),
            tr("This step's picture is too large to show: it holds more than %1 million pixels. Replace "
               "it, or delete the step. Exporting waits until then.")
                .arg(maxPicturePixels / 1'000'000),
            {{tr("Replace Picture…"), [this, model, step] { model->replacePicture(step, window()); }}},
            false);
        break;
    case CentrePane::pictureNotSaved: {
        const QString reason = quotedSentence(selected->imageFailure.value_or(QString()));
        next = makePanel(
            QStringLiteral("photo.badge.exclamationmark"), tr("Picture Not Saved"),
            //: %1 is why the picture could not be saved, a sentence such as a file that could not be written
            tr("This step’s picture could not be saved when it was captured: %1 Add a picture, or delete the "
               "step.")
                .arg(reason),
            {{tr("Add Picture…"), [this, model, step] { model->replacePicture(step, window()); }}}, false,
            true);
        break;
    }
    case CentrePane::noPicture:
        next = makePanel(
            QStringLiteral("photo"), tr("No Picture"), tr("This step has text only."),
            {{tr("Add Picture…"), [this, model, step] { model->replacePicture(step, window()); }}}, false);
        break;
    case CentrePane::canvas:
        canvas_ = new GuideCanvas(model_, step, centre_);
        next = canvas_;
        break;
    }
    centre_->addWidget(next);
    centre_->setCurrentWidget(next);
    if (old && old != next) {
        const bool hadFocus =
            old->isAncestorOf(QApplication::focusWidget()) || old == QApplication::focusWidget();
        centre_->removeWidget(old);
        old->hide();
        old->deleteLater();
        if (hadFocus) next->setFocus();
    }
}

QWidget* GuideEditorView::makePanel(const QString& symbol, const QString& title, const QString& text,
                                    const std::vector<std::pair<QString, std::function<void()>>>& actions,
                                    bool prominentFirst, bool quotesPath) {
    auto* page = new Backdrop(centre_);
    page->setObjectName(QStringLiteral("emptyPanel"));
    auto* column = new QVBoxLayout(page);
    column->setSpacing(10);
    column->addStretch(1);
    auto* picture = new QLabel(page);
    picture->setPixmap(symbolPixmap(symbol, 40, themeColor(ThemeRole::secondaryText, palette())));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto* headline = label(title, page, 1.3, QFont::DemiBold, ThemeRole::windowText);
    headline->setObjectName(QStringLiteral("panelTitle"));
    addCentredText(*column, headline);
    QWidget* description = quotesPath
                               ? static_cast<QWidget*>(wrappingText(text, page, ThemeRole::secondaryText))
                               : label(text, page, 1.0, QFont::Normal, ThemeRole::secondaryText);
    description->setObjectName(QStringLiteral("panelDescription"));
    addCentredText(*column, description);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    bool first = true;
    for (const auto& [name, run] : actions) {
        auto* button = new QPushButton(name, page);
        if (first && prominentFirst) {
            button->setPalette(accentButtonPalette(button->palette()));
        }
        first = false;
        connect(button, &QPushButton::clicked, page, run);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(2);
    return page;
}

QWidget* GuideEditorView::makeCover() {
    auto* scroll = new QScrollArea(centre_);
    scroll->setObjectName(QStringLiteral("guideCover"));
    //: Name of the guide's cover page for screen readers
    scroll->setAccessibleName(tr("Cover"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new Backdrop(scroll);
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(40, 40, 40, 40);
    auto* block = new QWidget(page);
    block->setMaximumWidth(640);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    if (const auto logo = model_.logoImage(); logo && !logo->isNull()) {
        auto* picture = new QLabel(block);
        picture->setPixmap(
            QPixmap::fromImage(logo->scaled(QSize(200, 52), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        column->addWidget(picture, 0, Qt::AlignLeft);
    }
    const Guide& guide = model_.guide();
    auto* title = label(guide.displayTitle(), block, 2.0, QFont::Bold, ThemeRole::windowText);
    title->setObjectName(QStringLiteral("coverTitle"));
    column->addWidget(title);
    if (!guide.introduction.isEmpty())
        column->addWidget(label(guide.introduction, block, 1.0, QFont::Normal, ThemeRole::secondaryText));
    auto* count = label(Guide::stepCountText(qint64(guide.steps.size())), block, 1.05, QFont::Normal,
                        ThemeRole::tertiaryText);
    count->setObjectName(QStringLiteral("coverStepCount"));
    column->addWidget(count);
    column->addStretch(1);
    outer->addStretch(1);
    outer->addWidget(block, 4);
    outer->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

void GuideEditorView::showAlert(bool exportAlert) {
    const auto& text = exportAlert ? model_.exportError() : model_.message();
    QPointer<QMessageBox>& alert = alerts_[exportAlert ? 1 : 0];
    if (!text) {
        if (alert) alert->close();
        return;
    }
    if (alert) {
        alert->setText(*text);
        return;
    }
    alert = new QMessageBox(QMessageBox::Warning, exportAlert ? tr("Export") : tr("Guide"), *text,
                            QMessageBox::Ok, this);
    alert->setObjectName(exportAlert ? QStringLiteral("exportAlert") : QStringLiteral("guideAlert"));
    showAsPlainText(alert);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    GuideEditorModel* model = &model_;
    connect(alert, &QMessageBox::finished, this, [model, exportAlert] {
        if (exportAlert)
            model->setExportError(std::nullopt);
        else
            model->setMessage(std::nullopt);
    });
    alert->open();
}

} // namespace nembor
