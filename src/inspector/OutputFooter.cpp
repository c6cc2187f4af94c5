#include "inspector/OutputFooter.h"

#include "editor/EditorModel.h"
#include "inspector/FooterRules.h"
#include "inspector/VersionsSection.h"
#include "model/EnumCases.h"
#include "model/StorageLocations.h"
#include "platform/gui/Theme.h"
#include "platform/gui/FileManager.h"
#include "settings-kit/PlainText.h"
#include "settings-kit/RZText.h"
#include "window-kit/SymbolIcon.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

namespace {

constexpr ExportDestination destinations[] = {ExportDestination::youtube, ExportDestination::youtube4K,
                                              ExportDestination::shorts,  ExportDestination::linkedIn,
                                              ExportDestination::x,       ExportDestination::custom};

QLabel* captionLabel(QWidget* parent, bool warning) {
    auto* label = new QLabel(parent);
    label->setFont(scaledFont(label->font(), 0.9));
    label->setWordWrap(warning);
    return label;
}

// One line in the caption font, cut in the middle when narrower than its text (the whole text is
// its tool tip).
RZText* middleCutLine(QWidget* parent, const RZDynamicColor& color, QFont::Weight weight) {
    QFont font = scaledFont(parent->font(), 0.9);
    font.setWeight(weight);
    auto* line = new RZText(QString(), color, font, parent);
    line->setElideMode(Qt::ElideMiddle);
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return line;
}

void setLineText(QLabel* line, const QString& text) {
    line->setText(text);
    line->setToolTip(plainToolTip(text));
}

// The choices keep at least this height however small the room.
constexpr int smallestChoices = 60;

void setIndex(QComboBox* box, const QVariant& value) {
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findData(value));
}

} // namespace

OutputFooter::OutputFooter(EditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model), locations_(model.storageLocations()) {
    setObjectName(QStringLiteral("outputFooter"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(8);
    // The choices scroll within the room the footer is given; the export area under them stays.
    choicesArea_ = new QScrollArea(this);
    choicesArea_->setObjectName(QStringLiteral("exportChoices"));
    choicesArea_->setWidgetResizable(true);
    choicesArea_->setFrameShape(QFrame::NoFrame);
    choicesArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    choicesArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    choicesArea_->setFocusPolicy(Qt::NoFocus); // Tab goes to the choices, and the area follows them
    choices_ = new QWidget();
    choices_->setAutoFillBackground(false);
    choicesArea_->viewport()->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(choices_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* form = new QFormLayout();
    form->setContentsMargins(0, 0, 0, 0);
    destination_ = new QComboBox(choices_); // before its row title, so the name finds the box
    destination_->setAccessibleName(tr("Export for"));
    for (ExportDestination destination : destinations) {
        if (destination == ExportDestination::custom) destination_->insertSeparator(destination_->count());
        destination_->addItem(label(destination), int(destination));
    }
    form->addRow(tr("Export for"), destination_);
    column->addLayout(form);
    connect(destination_, &QComboBox::currentIndexChanged, this, [this] {
        const auto chosen = ExportDestination(destination_->currentData().toInt());
        model_.changeStyle([chosen](ProjectStyle& style) { style.destination = chosen; });
    });

    customRows_ = new QWidget(this);
    auto* custom = new QFormLayout(customRows_);
    custom->setContentsMargins(0, 0, 0, 0);
    auto* sizeRow = new QHBoxLayout();
    size_ = new QComboBox(customRows_);
    size_->setAccessibleName(tr("Size"));
    for (OutputPreset preset : allCases<OutputPreset>())
        size_->addItem(label(preset), int(preset));
    codec_ = new QComboBox(customRows_);
    codec_->setAccessibleName(tr("Format"));
    for (VideoCodec codec : allCases<VideoCodec>())
        codec_->addItem(label(codec), int(codec));
    sizeRow->addWidget(size_, 1);
    sizeRow->addWidget(codec_);
    custom->addRow(tr("Size"), sizeRow);
    frameRate_ = new QComboBox(customRows_);
    frameRate_->setAccessibleName(tr("Frame rate"));
    custom->addRow(tr("Frame rate"), frameRate_);
    column->addWidget(customRows_);
    connect(size_, &QComboBox::currentIndexChanged, this, [this] {
        const auto chosen = OutputPreset(size_->currentData().toInt());
        model_.changeStyle([chosen](ProjectStyle& style) { style.output = chosen; });
    });
    connect(codec_, &QComboBox::currentIndexChanged, this, [this] {
        const auto chosen = VideoCodec(codec_->currentData().toInt());
        model_.changeStyle([chosen](ProjectStyle& style) { style.codec = chosen; });
    });
    connect(frameRate_, &QComboBox::currentIndexChanged, this, [this] {
        const int chosen = frameRate_->currentData().toInt();
        model_.changeStyle([chosen](ProjectStyle& style) { style.frameRate = chosen; });
    });

    summary_ = captionLabel(this, false);
    summary_->setObjectName(QStringLiteral("exportSummary"));
    column->addWidget(summary_);
    versionsSection_ = new VersionsSection(model_, this);
    column->addWidget(versionsSection_);
    saveError_ = captionLabel(this, true);
    durationNote_ = captionLabel(this, true);
    column->addWidget(saveError_);
    column->addWidget(durationNote_);
    choicesArea_->setWidget(choices_);
    choices_->installEventFilter(this); // the area's height follows what the choices show
    outer->addWidget(choicesArea_);

    // Idle: Export, its menu, the folder line and the last export.
    idle_ = new QWidget(this);
    auto* idleColumn = new QVBoxLayout(idle_);
    idleColumn->setContentsMargins(0, 0, 0, 0);
    idleColumn->setSpacing(8);
    auto* exportRow = new QHBoxLayout();
    exportRow->setSpacing(8);
    export_ = new QPushButton(tr("Export"), idle_);
    export_->setObjectName(QStringLiteral("exportButton"));
    export_->setMinimumHeight(30);
    connect(export_, &QPushButton::clicked, this, [this] { model_.exportVideo(); });
    more_ = new QToolButton(idle_);
    more_->setAccessibleName(tr("More Export Options"));
    more_->setToolTip(more_->accessibleName());
    more_->setPopupMode(QToolButton::InstantPopup);
    more_->setMinimumHeight(30);
    menu_ = new QMenu(more_);
    more_->setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &OutputFooter::buildMenu);
    exportRow->addWidget(export_, 1);
    exportRow->addWidget(more_);
    idleColumn->addLayout(exportRow);
    folderLine_ = middleCutLine(idle_, RZColor::secondaryText, QFont::Normal);
    folderLine_->setObjectName(QStringLiteral("exportFolderLine"));
    idleColumn->addWidget(folderLine_);
    lastExport_ = new QWidget(idle_);
    auto* lastColumn = new QVBoxLayout(lastExport_);
    lastColumn->setContentsMargins(0, 0, 0, 0);
    exportedName_ = middleCutLine(lastExport_, RZColor::text, QFont::Medium);
    exportedName_->setObjectName(QStringLiteral("exportedName"));
    lastColumn->addWidget(exportedName_);
    showInFolder_ = new QPushButton(tr("Show in Folder"), lastExport_);
    showInFolder_->setFlat(true);
    showInFolder_->setCursor(Qt::PointingHandCursor);
    connect(showInFolder_, &QPushButton::clicked, this, [this] {
        if (const auto& file = model_.exportedURL()) showInFileManager(*file);
    });
    lastColumn->addWidget(showInFolder_, 0, Qt::AlignLeft);
    exportNote_ = captionLabel(lastExport_, true);
    lastColumn->addWidget(exportNote_);
    idleColumn->addWidget(lastExport_);
    outer->addWidget(idle_);

    // Running: the versions line, the progress, the percentage and Cancel.
    running_ = new QWidget(this);
    auto* runningColumn = new QVBoxLayout(running_);
    runningColumn->setContentsMargins(0, 0, 0, 0);
    versions_ = captionLabel(running_, false);
    runningColumn->addWidget(versions_);
    auto* progressRow = new QHBoxLayout();
    progress_ = new QProgressBar(running_);
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setAccessibleName(tr("Export progress"));
    percent_ = new QLabel(running_);
    percent_->setObjectName(QStringLiteral("exportPercent"));
    cancel_ = new QPushButton(tr("Cancel"), running_);
    connect(cancel_, &QPushButton::clicked, this, [this] { model_.cancelExport(); });
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(percent_);
    progressRow->addWidget(cancel_);
    runningColumn->addLayout(progressRow);
    outer->addWidget(running_);

    connect(&model, &EditorModel::styleFieldsChanged, this, [this](StyleFields fields) {
        if (fields & (StyleField::output | StyleField::captions | StyleField::chapters)) refresh();
    });
    for (auto signal : {&EditorModel::saveErrorChanged, &EditorModel::outputDurationChanged})
        connect(&model, signal, this, &OutputFooter::refresh);
    for (auto signal : {&EditorModel::exportProgressChanged, &EditorModel::exportVersionCountChanged,
                        &EditorModel::exportedURLChanged, &EditorModel::exportNoteChanged})
        connect(&model, signal, this, &OutputFooter::refreshExport);
    connect(&locations_, &StorageLocations::exportFolderChanged, this, &OutputFooter::refreshExport);
    refresh();
    buildMenu();
}

void OutputFooter::setRoom(int height) {
    if (room_ == height) return;
    room_ = height;
    fitChoices();
}

void OutputFooter::fitChoices() {
    const int width =
        choicesArea_->viewport()->width() > 0 ? choicesArea_->viewport()->width() : this->width();
    const int wanted =
        choices_->hasHeightForWidth() ? choices_->heightForWidth(width) : choices_->sizeHint().height();
    QWidget* exportArea = running_->isVisibleTo(this) ? running_ : idle_;
    const int below = exportArea->sizeHint().height() + layout()->spacing();
    const int limit = room_ > 0 ? std::max(smallestChoices, room_ - below) : wanted;
    choicesArea_->setFixedHeight(std::min(wanted, limit));
}

bool OutputFooter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == choices_ && event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &OutputFooter::fitChoices, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

void OutputFooter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitChoices();
}

void OutputFooter::refresh() {
    const ProjectStyle& style = model_.style();
    const bool exporting = model_.isExporting();
    setIndex(destination_, int(style.destination));
    destination_->setEnabled(!exporting);
    customRows_->setVisible(style.destination == ExportDestination::custom);
    customRows_->setEnabled(!exporting);
    setIndex(size_, int(style.output));
    setIndex(codec_, int(style.codec));
    {
        const QSignalBlocker quiet(frameRate_);
        frameRate_->clear();
        for (int rate : model_.availablePresets())
            frameRate_->addItem(frameRateText(rate), rate);
        frameRate_->setCurrentIndex(frameRate_->findData(model_.selectedPreset()));
    }
    summary_->setText(exportSummary(style, model_.selectedPreset()));
    refreshExport();
    refreshColors();
}

void OutputFooter::refreshColors() {
    const QString warning = QStringLiteral("<span style='color:%1'>%2</span>")
                                .arg(themeColor(ThemeRole::attention, palette()).name());
    saveError_->setVisible(model_.saveError().has_value());
    if (const auto& error = model_.saveError()) saveError_->setText(warning.arg(error->toHtmlEscaped()));
    const auto note = model_.durationNote();
    durationNote_->setVisible(note.has_value());
    if (note) durationNote_->setText(warning.arg(note->toHtmlEscaped()));
    QPalette tinted = palette();
    tinted.setColor(QPalette::Button, themeColor(ThemeRole::appAccent, palette()));
    tinted.setColor(QPalette::ButtonText, Qt::white);
    export_->setPalette(tinted);
    export_->setIcon(symbolIcon(QStringLiteral("square.and.arrow.up"), tinted));
    more_->setIcon(symbolIcon(QStringLiteral("ellipsis"), palette()));
    showInFolder_->setIcon(symbolIcon(QStringLiteral("folder"), palette()));
}

void OutputFooter::refreshExport() {
    const auto& progress = model_.exportProgress();
    idle_->setVisible(!progress);
    running_->setVisible(progress.has_value());
    destination_->setEnabled(!progress);
    customRows_->setEnabled(!progress);
    versionsSection_->setEnabled(!progress);
    QMetaObject::invokeMethod(this, &OutputFooter::fitChoices, Qt::QueuedConnection);
    if (progress) {
        versions_->setText(exportVersionsText(model_.exportVersionCount()));
        versions_->setVisible(model_.exportVersionCount() >= 2);
        progress_->setValue(int(std::lround(*progress * 1000)));
        percent_->setText(exportPercentText(*progress));
        return;
    }
    const auto folder = locations_.exportFolder();
    const std::optional<QString> shown =
        folder ? std::optional(locations_.displayPath(*folder)) : std::nullopt;
    export_->setToolTip(plainToolTip(exportButtonHelp(shown)));
    setLineText(folderLine_, exportFolderLine(shown));
    const auto& exported = model_.exportedURL();
    lastExport_->setVisible(exported.has_value());
    if (exported)
        setLineText(exportedName_, exportedFileText(*exported, folder, [this](const QString& path) {
                        return locations_.displayPath(path);
                    }));
    exportNote_->setVisible(model_.exportNote().has_value());
    if (const auto& note = model_.exportNote()) exportNote_->setText(*note);
}

void OutputFooter::buildMenu() {
    menu_->clear();
    const ProjectStyle& style = model_.style();
    const bool hasFolder = locations_.exportFolder().has_value();
    QAction* exportAs = menu_->addAction(tr("Export As…"));
    exportAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    exportAs->setShortcutContext(Qt::WidgetShortcut);
    connect(exportAs, &QAction::triggered, this, [this] { model_.exportVideoAs(window()); });
    QAction* gif = menu_->addAction(tr("Export GIF…"));
    connect(gif, &QAction::triggered, this, [this] { model_.chooseGIFFile(window()); });
    QAction* captions = menu_->addAction(tr("Export Captions (.srt)"));
    captions->setEnabled(!style.captions.empty());
    connect(captions, &QAction::triggered, this, [this] { model_.exportCaptions(); });
    QAction* chapters = menu_->addAction(tr("Copy Chapters for YouTube"));
    chapters->setEnabled(!style.chapters.empty());
    connect(chapters, &QAction::triggered, this, [this] { model_.copyChapters(); });
    menu_->addSeparator();
    QAction* show = menu_->addAction(tr("Show Export Folder"));
    show->setEnabled(hasFolder);
    connect(show, &QAction::triggered, this, [this] {
        if (const auto folder = locations_.exportFolder()) openFolder(*folder);
    });
    QAction* choose = menu_->addAction(hasFolder ? tr("Change Export Folder…") : tr("Choose Export Folder…"));
    connect(choose, &QAction::triggered, this,
            [this] { locations_.choose(StorageLocations::Kind::exports, window()); });
}

void OutputFooter::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A change of appearance changes colours only; what the footer shows stays as the model left it.
    if (event->type() == QEvent::PaletteChange) refreshColors();
}

} // namespace nembor
