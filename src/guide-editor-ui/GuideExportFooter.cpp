#include "guide-editor-ui/GuideExportFooter.h"

#include "guide-editor-ui/GuideForm.h"
#include "guide-editor/GuideEditorModel.h"
#include "platform/gui/FileManager.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/PlainText.h"
#include "window-kit/SymbolIcon.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace nembor {

namespace {

std::function<void(const QString&)>& revealer() {
    static std::function<void(const QString&)> shared = [](const QString& path) { showInFileManager(path); };
    return shared;
}

constexpr GuideExportFormat formats[] = {GuideExportFormat::pdf, GuideExportFormat::html,
                                         GuideExportFormat::markdown};

} // namespace

void GuideExportFooter::setRevealer(std::function<void(const QString&)> show) {
    revealer() = std::move(show);
}

GuideExportFooter::GuideExportFooter(GuideEditorModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("guideExportFooter"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* formatRow = new QHBoxLayout();
    auto* formatLabel = new QLabel(tr("Export as"), this);
    format_ = new QComboBox(this);
    format_->setAccessibleName(tr("Export as"));
    formatLabel->setBuddy(format_);
    for (GuideExportFormat format : formats)
        format_->addItem(title(format));
    connect(format_, &QComboBox::activated, this,
            [this](int index) { model_.setExportFormat(formats[std::clamp(index, 0, 2)]); });
    formatRow->addWidget(formatLabel);
    formatRow->addWidget(format_, 1);
    column->addLayout(formatRow);

    export_ = new QPushButton(tr("Export…"), this);
    export_->setObjectName(QStringLiteral("exportButton"));
    export_->setToolTip(tr("Choose where to save the guide"));
    export_->setMinimumHeight(30);
    connect(export_, &QPushButton::clicked, this,
            [this] { model_.exportGuide(model_.exportFormat(), window()); });
    column->addWidget(export_);

    progressRow_ = new QWidget(this);
    auto* progressLine = new QHBoxLayout(progressRow_);
    progressLine->setContentsMargins(0, 0, 0, 0);
    auto* busy = new QProgressBar(progressRow_);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(60);
    progress_ = guideCaption(QString(), progressRow_, false);
    busy->setAccessibleName(tr("Exporting"));
    progressLine->addWidget(busy);
    progressLine->addWidget(progress_, 1);
    column->addWidget(progressRow_);

    video_ = new QPushButton(this);
    video_->setObjectName(QStringLiteral("videoButton"));
    video_->setToolTip(tr("Make a video project from the steps: the pointer goes to each click, with the "
                          "titles and texts on screen"));
    video_->setMinimumHeight(30);
    connect(video_, &QPushButton::clicked, this, [this] { model_.makeVideo(); });
    column->addWidget(video_);

    note_ = guideCaption(QString(), this);
    column->addWidget(note_);

    errorRow_ = new QWidget(this);
    auto* errorLine = new QHBoxLayout(errorRow_);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorSymbol_ = new QLabel(errorRow_);
    error_ = new QLabel(errorRow_);
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->setFont(scaledFont(error_->font(), 0.85));
    error_->setObjectName(QStringLiteral("saveError"));
    errorLine->addWidget(errorSymbol_, 0, Qt::AlignTop);
    errorLine->addWidget(error_, 1);
    column->addWidget(errorRow_);

    exported_ = new QLabel(this);
    exported_->setObjectName(QStringLiteral("exportedName"));
    exported_->setTextFormat(Qt::PlainText);
    QFont medium = exported_->font();
    medium = scaledFont(medium, 0.85);
    medium.setWeight(QFont::Medium);
    exported_->setFont(medium);
    column->addWidget(exported_);
    showInFolder_ = new QPushButton(tr("Show in Folder"), this);
    showInFolder_->setFlat(true);
    connect(showInFolder_, &QPushButton::clicked, this, [this] {
        if (model_.exportedURL() && revealer()) revealer()(*model_.exportedURL());
    });
    column->addWidget(showInFolder_, 0, Qt::AlignLeft);

    for (auto signal : {&GuideEditorModel::guideChanged, &GuideEditorModel::exportFormatChanged,
                        &GuideEditorModel::exportingChanged, &GuideEditorModel::makingVideoChanged,
                        &GuideEditorModel::saveErrorChanged, &GuideEditorModel::exportedURLChanged})
        connect(&model_, signal, this, &GuideExportFooter::refresh);
    refreshColours();
    refresh();
}

void GuideExportFooter::refresh() {
    refreshFor(model_.exporting());
}

void GuideExportFooter::showExporting(GuideExportFormat format) {
    refreshFor(format);
}

void GuideExportFooter::refreshFor(std::optional<GuideExportFormat> exporting) {
    const bool hasSteps = !model_.guide().steps.empty();
    format_->setCurrentIndex(
        int(std::find(std::begin(formats), std::end(formats), model_.exportFormat()) - formats));
    format_->setEnabled(!exporting);
    export_->setVisible(!exporting);
    export_->setEnabled(hasSteps);
    progressRow_->setVisible(exporting.has_value());
    //: Shown while a guide is exported; %1 is the format ("PDF")
    if (exporting) progress_->setText(tr("Exporting %1…").arg(title(*exporting)));
    video_->setVisible(model_.isOwnPackage());
    video_->setText(model_.makingVideo() ? tr("Making the Video…") : tr("Make a Video"));
    video_->setEnabled(hasSteps && !model_.makingVideo());
    note_->setText(
        model_.isOwnPackage()
            ? tr("Exports show the edited pictures only; redacted details are removed from them. Review "
                 "every step before sharing: Kavrel Nembor cannot find every private detail.")
            : tr("Exports show the edited pictures only; redacted details are removed from them, not "
                 "from the video. Review every step before sharing: Kavrel Nembor cannot find every "
                 "private detail."));
    errorRow_->setVisible(model_.saveError().has_value());
    error_->setText(model_.saveError().value_or(QString()));
    const auto exported = model_.exportedURL();
    exported_->setVisible(exported.has_value());
    showInFolder_->setVisible(exported.has_value());
    if (exported) {
        const QString name = QFileInfo(QDir::cleanPath(*exported)).fileName();
        exported_->setText(exported_->fontMetrics().elidedText(name, Qt::ElideMiddle, 260));
        exported_->setToolTip(plainToolTip(name));
    }
}

void GuideExportFooter::refreshColours() {
    const QPalette& colours = palette();
    const QPalette tinted = accentButtonPalette(colours);
    export_->setPalette(tinted);
    export_->setIcon(symbolIcon(QStringLiteral("square.and.arrow.up"), tinted));
    video_->setIcon(symbolIcon(QStringLiteral("film"), colours));
    showInFolder_->setIcon(symbolIcon(QStringLiteral("folder"), colours));
    const QColor orange = themeColor(ThemeRole::attention, colours);
    errorSymbol_->setPixmap(symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), 12, orange));
    QPalette warning = error_->palette();
    warning.setColor(QPalette::WindowText, orange);
    error_->setPalette(warning);
}

void GuideExportFooter::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) refreshColours();
}

} // namespace nembor
