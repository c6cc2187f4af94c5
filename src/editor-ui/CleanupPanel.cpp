#include "editor-ui/CleanupPanel.h"

#include "editor/EditorModel.h"
#include "editor/EditorTimeText.h"
#include "model/EditMap.h"
#include "settings-kit/RZText.h"
#include <QLocale>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

namespace nembor {

QString cleanupSecondsText(double seconds) {
    //: Seconds after a number, e.g. 0.8 s
    // In the computer's own number format (a decimal comma where it uses one), whatever the
    // interface's language.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return CleanupPanel::tr("%1 s").arg(locale.toString(seconds, 'f', 1));
}

QString cleanupRowText(const CleanupItem& item, const EditMap& edits) {
    if (item.isPause())
        //: Panel row. %1 = a duration such as 1.4 s
        return CleanupPanel::tr("Pause of %1").arg(cleanupSecondsText(item.kind.length));
    //: Panel row for a filler word. %1 = the word, %2 = time in the video
    return CleanupPanel::tr("“%1” at %2")
        .arg(item.kind.word, editorTimeText(edits.outputTime(item.range.lower)));
}

QString cleanupSummaryText(std::size_t count) {
    if (count == 0) return {};
    //: Panel summary
    return CleanupPanel::tr("%1 items found").arg(count);
}

CleanupContent cleanupContent(bool listening, bool hasError, std::size_t items) {
    if (listening) return CleanupContent::listening;
    if (hasError) return CleanupContent::error;
    return items > 0 ? CleanupContent::list : CleanupContent::empty;
}

namespace {

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QWidget* centred(QWidget* content, QWidget* parent) {
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

CleanupPanel::CleanupPanel(EditorModel& model, QWidget* parent) : QDialog(parent), model_(model) {
    setObjectName(QStringLiteral("cleanupPanel"));
    setWindowTitle(tr("Pauses and Filler Words"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(520, 520);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* title = new QLabel(tr("Pauses and Filler Words"), this);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    title->setContentsMargins(20, 20, 20, 0);
    stack->addWidget(title);

    auto* thresholdRow = new QHBoxLayout();
    thresholdRow->setContentsMargins(20, 12, 20, 12);
    thresholdRow->setSpacing(8);
    auto* thresholdLabel = new QLabel(tr("Pauses longer than"), this);
    threshold_ = new QSlider(Qt::Horizontal, this);
    threshold_->setObjectName(QStringLiteral("cleanupThreshold"));
    threshold_->setAccessibleName(tr("Pauses longer than"));
    threshold_->setFixedWidth(160);
    threshold_->setRange(cleanupThresholdLowest, cleanupThresholdHighest);
    threshold_->setSingleStep(1);
    threshold_->setPageStep(1);
    thresholdText_ = new QLabel(this);
    thresholdText_->setMinimumWidth(44);
    thresholdRow->addWidget(thresholdLabel);
    thresholdRow->addWidget(threshold_);
    thresholdRow->addWidget(thresholdText_);
    thresholdRow->addStretch(1);
    stack->addLayout(thresholdRow);
    connect(threshold_, &QSlider::valueChanged, this,
            [this](int tenths) { model_.setCleanupThreshold(tenths / 10.0); });

    stack->addWidget(divider(this));
    pages_ = new QStackedWidget(this);
    pages_->setMinimumHeight(260);
    {
        auto* listening = new QWidget(pages_);
        auto* column = new QVBoxLayout(listening);
        column->setSpacing(10);
        auto* spinner = new QProgressBar(listening);
        spinner->setRange(0, 0);
        spinner->setFixedWidth(120);
        spinner->setTextVisible(false);
        spinner->setAccessibleName(tr("Listening to the recording…"));
        column->addWidget(spinner, 0, Qt::AlignHCenter);
        column->addWidget(RZText::secondary(tr("Listening to the recording…"), 13, listening), 0,
                          Qt::AlignHCenter);
        pages_->addWidget(centred(listening, pages_));

        error_ = RZText::secondary({}, 13, pages_);
        error_->setAlignment(Qt::AlignCenter);
        error_->setContentsMargins(16, 16, 16, 16);
        pages_->addWidget(centred(error_, pages_));

        auto* scroll = new QScrollArea(pages_);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        list_ = new QWidget(scroll);
        rows_ = new QVBoxLayout(list_);
        rows_->setContentsMargins(20, 8, 20, 8);
        rows_->setSpacing(4);
        scroll->setWidget(list_);
        pages_->addWidget(scroll);

        pages_->addWidget(
            centred(RZText::secondary(tr("No long pauses or filler words found."), 13, pages_), pages_));
    }
    stack->addWidget(pages_, 1);
    stack->addWidget(divider(this));

    auto* notes = new QVBoxLayout();
    notes->setContentsMargins(20, 10, 20, 0);
    notes->setSpacing(4);
    notes->addWidget(RZText::secondary(
        tr("Nembor finds filler words for the recording’s language. Everything happens on this computer."),
        11, this));
    notes->addWidget(RZText::secondary(
        tr("Removed parts become cuts on the timeline. Zooms, callouts, titles and captions move with them."),
        11, this));
    stack->addLayout(notes);

    auto* bottom = new QHBoxLayout();
    bottom->setContentsMargins(20, 20, 20, 20);
    summary_ = RZText::secondary({}, 13, this);
    removeAll_ = new QPushButton(tr("Remove All"), this);
    removeAll_->setAutoDefault(false);
    auto* done = new QPushButton(tr("Done"), this);
    done->setDefault(true);
    bottom->addWidget(summary_);
    bottom->addStretch(1);
    bottom->addWidget(removeAll_);
    bottom->addWidget(done);
    stack->addLayout(bottom);
    connect(removeAll_, &QPushButton::clicked, this,
            [this] { model_.removeCleanupItems(model_.cleanupItems()); });
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // Every dismissal closes the cleanup: Done, Escape, the window's close button.
    connect(this, &QDialog::finished, this, [this] {
        if (model_.showsCleanup()) model_.closeCleanup();
    });

    for (auto signal :
         {&EditorModel::styleChanged, &EditorModel::planChanged, &EditorModel::cleanupWordsChanged,
          &EditorModel::isListeningForCleanupChanged, &EditorModel::cleanupErrorChanged,
          &EditorModel::cleanupThresholdChanged, &EditorModel::cleanupFromCaptionsChanged})
        connect(&model, signal, this, &CleanupPanel::refresh);
    refresh();
}

void CleanupPanel::refresh() {
    const double threshold = model_.cleanupThreshold();
    {
        const QSignalBlocker quiet(threshold_);
        threshold_->setValue(int(std::lround(threshold * 10)));
    }
    thresholdText_->setText(cleanupSecondsText(threshold));
    threshold_->setAccessibleDescription(thresholdText_->text());

    std::vector<CleanupItem> items = model_.cleanupItems();
    const bool changed = items != items_;
    items_ = std::move(items);
    content_ =
        cleanupContent(model_.isListeningForCleanup(), model_.cleanupError().has_value(), items_.size());
    error_->setText(model_.cleanupError().value_or(QString()));
    pages_->setCurrentIndex(int(content_));
    if (changed) fillList();
    summary_->setText(cleanupSummaryText(items_.size()));
    removeAll_->setEnabled(!items_.empty());
}

void CleanupPanel::fillList() {
    // A row may be refilled by its own Remove button: it goes once that click has ended.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    const auto section = [this](const QString& heading, bool pauses) {
        bool any = false;
        for (const CleanupItem& item : items_) {
            if (item.isPause() != pauses) continue;
            if (!any) {
                auto* header = RZText::secondary(heading, 11, list_);
                QFont bold = header->font();
                bold.setBold(true);
                header->setFont(bold);
                header->setContentsMargins(0, 8, 0, 2);
                rows_->addWidget(header);
                any = true;
            }
            rows_->addWidget(makeRow(item));
        }
    };
    section(tr("Pauses"), true);
    section(tr("Filler Words"), false);
    rows_->addStretch(1);
}

QWidget* CleanupPanel::makeRow(const CleanupItem& item) {
    auto* row = new QWidget(list_);
    row->setObjectName(item.id());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString text = cleanupRowText(item, model_.plan().edits);
    auto* label = new QLabel(text, row);
    auto* preview = new QPushButton(tr("Preview"), row);
    auto* remove = new QPushButton(tr("Remove"), row);
    preview->setAutoDefault(false);
    remove->setAutoDefault(false);
    //: A button of a row of the pauses and filler words panel, for screen readers; %1 = the row
    preview->setAccessibleName(tr("Preview %1").arg(text));
    //: A button of a row of the pauses and filler words panel, for screen readers; %1 = the row
    remove->setAccessibleName(tr("Remove %1").arg(text));
    line->addWidget(label);
    line->addStretch(1);
    line->addWidget(preview);
    line->addWidget(remove);
    const ClosedRange range = item.range;
    connect(preview, &QPushButton::clicked, this,
            [this, range] { model_.previewCleanupItem(range.lower, range.upper); });
    connect(remove, &QPushButton::clicked, this, [this, item] { model_.removeCleanupItems({item}); });
    return row;
}

} // namespace nembor
