#include "guide-editor-ui/GuideStepList.h"

#include "guide-editor-ui/StepRowText.h"
#include "guide-editor-ui/GuideForm.h"
#include "guide-editor/GuideEditorModel.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/PlainText.h"
#include "window-kit/SymbolIcon.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace nembor {

namespace {

constexpr int coverRow = 0;
constexpr int headerRow = 1;
constexpr int firstStepRow = 2;
constexpr QSize thumbnailBox(64, 42);

// One badge on a step row's line: where it is drawn, its symbol and its help tag.
struct RowBadge {
    QRect rect;
    QString symbol;
    bool attention = false; // drawn in the attention colour rather than the secondary one
    QString help;
};

// The caption line of a step row (its font, and where it lies in the row's rectangle).
struct CaptionLine {
    QFont font;
    QRect rect;
};

CaptionLine captionLine(const QRect& rowRect, const QFont& rowFont) {
    const QRect row = rowRect.adjusted(8, 2, -8, -2);
    const QRect text = row.adjusted(thumbnailBox.width() + 10, 0, 0, 0);
    const QFont caption = scaledFont(rowFont, 0.85);
    const int height = QFontMetrics(caption).height();
    return {caption, QRect(text.left(), text.bottom() - height, text.width(), height)};
}

// The thumbnail box of a step row.
QRect thumbnailRect(const QRect& rowRect) {
    const QRect row = rowRect.adjusted(8, 2, -8, -2);
    return {QPoint(row.left(), row.center().y() - thumbnailBox.height() / 2), thumbnailBox};
}

// Why a step has no picture, for a step captured without one: the help tag of its thumbnail box
// and the row's description for screen readers.
std::optional<QString> pictureNotSavedNote(const GuideStep& step) {
    if (step.image || !step.imageFailure) return std::nullopt;
    //: Help tag of a guide step's empty picture box; %1 is why its picture could not be saved
    return GuideStepListView::tr("Picture not saved: %1").arg(*step.imageFailure);
}

// The badges after the step's fallback title, in order: redactions, then a moment of the video
// that is cut or trimmed away.
std::vector<RowBadge> rowBadges(const GuideEditorModel& model, const GuideStep& step, int number,
                                const QRect& rowRect, const QFont& rowFont) {
    const CaptionLine line = captionLine(rowRect, rowFont);
    const int size = line.rect.height() - 2;
    int x =
        line.rect.left() + QFontMetrics(line.font).horizontalAdvance(GuideStep::fallbackTitle(number)) + 4;
    std::vector<RowBadge> badges;
    const auto add = [&](const QString& symbol, bool attention, const QString& help) {
        badges.push_back({QRect(x, line.rect.top() + 1, size, size), symbol, attention, help});
        x += size + 4;
    };
    if (step.hasRedaction())
        //: Help tag of the badge of a guide step whose picture has redactions
        add(QStringLiteral("rectangle.fill"), false, GuideStepListView::tr("Has redactions"));
    if (!model.isOwnPackage()) {
        using Kind = GuideEditorModel::VideoMoment::Kind;
        const auto moment = model.videoMoment(step);
        if (moment && moment->kind == Kind::cut)
            //: Help tag of the badge of a guide step whose moment lies in a part cut from the video
            add(QStringLiteral("scissors"), true, GuideStepListView::tr("Its moment is cut from the video"));
        else if (moment && moment->kind == Kind::trimmed)
            //: Help tag of the badge of a guide step whose moment is trimmed from the video
            add(QStringLiteral("scissors"), true,
                GuideStepListView::tr("Its moment is trimmed from the video"));
    }
    return badges;
}

// Paints a step row: the thumbnail box, the row title and the line of badges.
class StepRowDelegate final : public QStyledItemDelegate {
public:
    StepRowDelegate(GuideEditorModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.data(GuideStepListView::stepIDRole).isNull())
            return QStyledItemDelegate::sizeHint(option, index);
        return {option.rect.width(), thumbnailBox.height() + 12};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QUuid id(index.data(GuideStepListView::stepIDRole).toString());
        if (id.isNull() && !(index.flags() & Qt::ItemIsEnabled)) return paintHeader(painter, option, index);
        if (id.isNull()) return QStyledItemDelegate::paint(painter, option, index);
        const GuideStep* step = nullptr;
        for (const GuideStep& candidate : model_.guide().steps)
            if (candidate.id == id) step = &candidate;
        if (!step) return;
        const int number = index.data(GuideStepListView::numberRole).toInt();
        QStyleOptionViewItem plain = option;
        initStyleOption(&plain, index);
        plain.text.clear();
        plain.icon = QIcon();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);

        const QPalette& palette = option.palette;
        const bool selected = option.state & QStyle::State_Selected;
        const QColor primary =
            selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Text);
        const QColor secondary = selected ? primary : themeColor(ThemeRole::secondaryText, palette);
        const QColor orange = themeColor(ThemeRole::attention, palette);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect.adjusted(8, 2, -8, -2);
        const QRect box = thumbnailRect(option.rect);
        QPainterPath boxShape;
        boxShape.addRoundedRect(QRectF(box), 4, 4);
        painter->fillPath(boxShape, themeColor(ThemeRole::cardFill, palette));
        const auto thumbnail = model_.thumbnails().find(id);
        if (thumbnail != model_.thumbnails().end() && !thumbnail->second.isNull()) {
            const QSize fitted = thumbnail->second.size().scaled(thumbnailBox, Qt::KeepAspectRatio);
            const QRect target(box.center() - QPoint(fitted.width() / 2, fitted.height() / 2) + QPoint(1, 1),
                               fitted);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(target), 3, 3);
            painter->setClipPath(clip);
            painter->drawImage(target, thumbnail->second);
            painter->setClipping(false);
        } else if (model_.isPictureMissing(*step) || pictureNotSavedNote(*step)) {
            painter->drawPixmap(box.center() - QPoint(8, 8),
                                symbolPixmap(QStringLiteral("exclamationmark.triangle.fill"), 16, orange));
        }

        const QRect text = row.adjusted(thumbnailBox.width() + 10, 0, 0, 0);
        const CaptionLine caption = captionLine(option.rect, option.font);
        painter->setFont(option.font);
        painter->setPen(primary);
        const QRect titleRect(text.left(), text.top(), text.width(), caption.rect.top() - text.top() - 1);
        const QString title = stepRowTitle(*step, number);
        painter->drawText(
            titleRect, Qt::AlignLeft | Qt::AlignBottom | Qt::TextWordWrap,
            QFontMetrics(option.font).elidedText(title, Qt::ElideRight, titleRect.width() * 2 - 8));
        painter->setFont(caption.font);
        painter->setPen(secondary);
        painter->drawText(caption.rect, Qt::AlignLeft | Qt::AlignVCenter, GuideStep::fallbackTitle(number));
        for (const RowBadge& badge : rowBadges(model_, *step, number, option.rect, option.font))
            painter->drawPixmap(badge.rect.topLeft(), symbolPixmap(badge.symbol, badge.rect.height(),
                                                                   badge.attention ? orange : secondary));
        painter->restore();
    }

private:
    // The section header cannot be chosen, so the style draws it as a disabled item; it is a
    // heading all the same, its title in the secondary text colour rather than the faint one of a
    // disabled item.
    void paintHeader(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
        QStyleOptionViewItem header = option;
        header.palette.setColor(QPalette::Disabled, QPalette::Text,
                                themeColor(ThemeRole::secondaryText, option.palette));
        QStyledItemDelegate::paint(painter, header, index);
    }

    GuideEditorModel& model_;
};

QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.append(url.toLocalFile());
    return files;
}

} // namespace

GuideStepListView::GuideStepListView(GuideEditorModel& model, QWidget* parent)
    : QListWidget(parent), model_(model) {
    setObjectName(QStringLiteral("guideStepList"));
    //: Name of the guide window's list of steps for screen readers
    setAccessibleName(tr("Steps"));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setUniformItemSizes(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new StepRowDelegate(model_, this));
    connect(this, &QListWidget::currentRowChanged, this, [this] { writeSelection(); });
    connect(this, &QWidget::customContextMenuRequested, this, &GuideStepListView::showMenu);
    connect(&model_, &GuideEditorModel::guideChanged, this, &GuideStepListView::refresh);
    connect(&model_, &GuideEditorModel::selectionChanged, this, &GuideStepListView::refreshSelection);
    connect(&model_, &GuideEditorModel::thumbnailsChanged, viewport(), qOverload<>(&QWidget::update));
    refresh();
}

void GuideStepListView::refresh() {
    refreshing_ = true;
    const Guide& guide = model_.guide();
    const int wanted = guide.steps.empty() ? 1 : firstStepRow + int(guide.steps.size());
    while (count() > wanted)
        delete takeItem(count() - 1);
    while (count() < wanted)
        addItem(new QListWidgetItem());

    QListWidgetItem* cover = item(coverRow);
    cover->setText(guide.displayTitle());
    cover->setIcon(symbolIcon(QStringLiteral("doc.text"), palette()));
    //: Name of the cover row of a guide's step list; %1 is the guide's title
    cover->setData(Qt::AccessibleTextRole, tr("Guide: %1").arg(guide.displayTitle()));
    cover->setData(stepIDRole, QVariant());
    if (!guide.steps.empty()) {
        QListWidgetItem* header = item(headerRow);
        //: Section header of a guide's step list
        header->setText(tr("Steps"));
        header->setFlags(Qt::NoItemFlags);
        header->setData(stepIDRole, QVariant());
        QFont bold = font();
        bold.setWeight(QFont::DemiBold);
        header->setFont(bold);
    }
    for (std::size_t i = 0; i < guide.steps.size(); ++i) {
        QListWidgetItem* row = item(firstStepRow + int(i));
        const GuideStep& step = guide.steps[i];
        row->setData(stepIDRole, step.id.toString());
        row->setData(numberRole, int(i) + 1);
        row->setData(Qt::AccessibleTextRole, stepRowAccessibleName(step, qint64(i) + 1));
        row->setData(Qt::AccessibleDescriptionRole, pictureNotSavedNote(step).value_or(QString()));
        row->setText(QString());
        row->setSizeHint(QSize(0, thumbnailBox.height() + 12));
    }
    refreshing_ = false;
    refreshSelection();
    viewport()->update();
}

int GuideStepListView::rowOf(const QUuid& stepID) const {
    for (int row = firstStepRow; row < count(); ++row)
        if (QUuid(item(row)->data(stepIDRole).toString()) == stepID) return row;
    return -1;
}

void GuideStepListView::refreshSelection() {
    refreshing_ = true;
    const auto index = model_.selectedStepIndex();
    const int row = index ? firstStepRow + *index : coverRow;
    if (currentRow() != row) setCurrentRow(row);
    if (item(row) && !item(row)->isSelected()) item(row)->setSelected(true);
    refreshing_ = false;
}

void GuideStepListView::writeSelection() {
    if (refreshing_) return;
    const int row = currentRow();
    const QUuid id =
        row >= firstStepRow && item(row) ? QUuid(item(row)->data(stepIDRole).toString()) : QUuid();
    model_.setSelection(id.isNull() ? GuideEditorModel::Selection::cover()
                                    : GuideEditorModel::Selection::step(id));
}

std::optional<int> GuideStepListView::stepIndexAt(QPoint point) const {
    const int row = indexAt(point).row();
    if (row < firstStepRow) return std::nullopt;
    return row - firstStepRow;
}

int GuideStepListView::destinationAt(QPoint point) const {
    const int steps = int(model_.guide().steps.size());
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return point.y() < visualItemRect(item(firstStepRow)).top() ? 0 : steps;
    if (index.row() < firstStepRow) return 0;
    const QRect rect = visualRect(index);
    const int position = index.row() - firstStepRow;
    return point.y() < rect.center().y() ? position : position + 1;
}

void GuideStepListView::mousePressEvent(QMouseEvent* event) {
    reordering_ = false;
    pressedStep_.reset();
    if (event->button() == Qt::LeftButton) {
        pressedStep_ = stepIndexAt(event->position().toPoint());
        pressPoint_ = event->position().toPoint();
    }
    QListWidget::mousePressEvent(event);
}

void GuideStepListView::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedStep_) return QListWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    if (!reordering_ && (at - pressPoint_).manhattanLength() >= QApplication::startDragDistance())
        reordering_ = true;
    if (!reordering_) return;
    destination_ = destinationAt(at);
    viewport()->update();
}

void GuideStepListView::mouseReleaseEvent(QMouseEvent* event) {
    const bool moved = reordering_ && pressedStep_;
    const int source = pressedStep_.value_or(-1);
    reordering_ = false;
    pressedStep_.reset();
    if (moved) {
        const int destination = destinationAt(event->position().toPoint());
        viewport()->update();
        if (destination != source && destination != source + 1) model_.moveSteps({source}, destination);
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void GuideStepListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        if (const auto step = model_.selectedStep()) model_.deleteStep(step->id);
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool GuideStepListView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QListWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    const auto position = stepIndexAt(help->pos());
    if (position) {
        const GuideStep& step = model_.guide().steps[std::size_t(*position)];
        for (const RowBadge& badge : rowBadges(model_, step, *position + 1, visualRect(index), font()))
            if (badge.rect.contains(help->pos())) {
                QToolTip::showText(help->globalPos(), badge.help, viewport(), badge.rect);
                return true;
            }
        const QRect box = thumbnailRect(visualRect(index));
        if (const auto note = pictureNotSavedNote(step); note && box.contains(help->pos())) {
            QToolTip::showText(help->globalPos(), plainToolTip(*note), viewport(), box);
            return true;
        }
    }
    return QListWidget::viewportEvent(event);
}

void GuideStepListView::paintEvent(QPaintEvent* event) {
    QListWidget::paintEvent(event);
    if (!reordering_ || destination_ < 0 || count() <= firstStepRow) return;
    const int steps = int(model_.guide().steps.size());
    const QRect anchor = destination_ < steps ? visualItemRect(item(firstStepRow + destination_))
                                              : visualItemRect(item(count() - 1));
    const int y = destination_ < steps ? anchor.top() : anchor.bottom();
    QPainter painter(viewport());
    painter.setPen(QPen(themeColor(ThemeRole::highlight, palette()), 2));
    painter.drawLine(anchor.left() + 4, y, anchor.right() - 4, y);
}

void GuideStepListView::dragEnterEvent(QDragEnterEvent* event) {
    if (localFiles(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
}

void GuideStepListView::dragMoveEvent(QDragMoveEvent* event) {
    if (localFiles(event->mimeData()).isEmpty()) return event->ignore();
    event->acceptProposedAction();
}

void GuideStepListView::dropEvent(QDropEvent* event) {
    const QStringList files = localFiles(event->mimeData());
    if (files.isEmpty()) return event->ignore();
    event->acceptProposedAction();
    model_.importFiles(files);
}

void GuideStepListView::showMenu(const QPoint& at) {
    const auto index = stepIndexAt(at);
    if (!index) return;
    const GuideStep step = model_.guide().steps[std::size_t(*index)];
    const int steps = int(model_.guide().steps.size());
    GuideEditorModel* model = &model_;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QUuid id = step.id;
    menu->addAction(tr("Duplicate"), this, [model, id] { model->duplicateStep(id); });
    menu->addAction(tr("Move Up"), this, [model, id] { model->moveStep(id, -1); })->setEnabled(*index > 0);
    menu->addAction(tr("Move Down"), this, [model, id] { model->moveStep(id, 1); })
        ->setEnabled(*index < steps - 1);
    menu->addSeparator();
    menu->addAction(tr("Replace Picture…"), this, [this, model, id] { model->replacePicture(id, window()); });
    if (!model_.isOwnPackage()) {
        const auto moment = model_.videoMoment(step);
        if (moment && moment->kind == GuideEditorModel::VideoMoment::Kind::kept)
            menu->addAction(tr("Show in Video"), this, [model, step] { model->showInVideo(step); });
    }
    menu->addSeparator();
    menu->addAction(tr("Delete"), this, [model, id] { model->deleteStep(id); });
    menu->popup(viewport()->mapToGlobal(at));
}

GuideStepList::GuideStepList(GuideEditorModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("guideStepColumn"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    view_ = new GuideStepListView(model, this);
    view_->setFrameShape(QFrame::NoFrame);
    column->addWidget(view_, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);
    add_ = new QToolButton(bar);
    add_->setAutoRaise(true);
    add_->setPopupMode(QToolButton::InstantPopup);
    add_->setIcon(symbolIcon(QStringLiteral("plus"), palette()));
    add_->setAccessibleName(tr("Add Step"));
    add_->setToolTip(tr("Add a step"));
    add_->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    auto* menu = new QMenu(add_);
    addMenu_ = menu;
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        GuideEditorModel* target = &model_;
        if (!model_.isOwnPackage()) {
            menu->addAction(tr("Add Step at Playhead"), this, [target] {
                if (GuideVideoContext* video = target->video())
                    target->addStepFromVideoFrame(*video, video->guidePlayheadTime());
            });
            QAction* clicks = menu->addAction(tr("Make Steps from Clicks"), this, [target] {
                if (GuideVideoContext* video = target->video()) video->makeStepsFromClicks();
            });
            clicks->setEnabled(model_.video() && model_.video()->hasRecordedClicks());
        }
        menu->addAction(tr("Import Pictures…"), this, [this, target] { target->importPictures(window()); });
        paste_ = menu->addAction(tr("Paste Picture"), this, [target] { target->pastePicture(); });
        refreshPaste();
    });
    // While the menu is open, Paste Picture follows what is copied meanwhile.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &GuideStepList::refreshPaste);
    add_->setMenu(menu);
    remove_ = new QToolButton(bar);
    remove_->setAutoRaise(true);
    remove_->setIcon(symbolIcon(QStringLiteral("minus"), palette()));
    remove_->setAccessibleName(tr("Delete Step"));
    remove_->setToolTip(tr("Delete the selected step"));
    connect(remove_, &QToolButton::clicked, this, [this] {
        if (const auto step = model_.selectedStep()) model_.deleteStep(step->id);
    });
    count_ = themedLabel(QString(), bar, ThemeRole::secondaryText);
    count_->setObjectName(QStringLiteral("stepCount"));
    QFont caption = count_->font();
    caption = scaledFont(caption, 0.85);
    count_->setFont(caption);
    row->addWidget(add_);
    row->addWidget(remove_);
    row->addStretch(1);
    row->addWidget(count_);
    column->addWidget(bar);
    connect(&model_, &GuideEditorModel::guideChanged, this, &GuideStepList::refreshBar);
    connect(&model_, &GuideEditorModel::selectionChanged, this, &GuideStepList::refreshBar);
    refreshBar();
}

void GuideStepList::refreshPaste() {
    if (paste_) paste_->setEnabled(model_.canPastePicture());
}

void GuideStepList::refreshBar() {
    remove_->setEnabled(model_.selectedStep().has_value());
    count_->setText(Guide::stepCountText(qint64(model_.guide().steps.size())));
}

} // namespace nembor
