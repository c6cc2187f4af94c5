#include "home/ProjectGrid.h"

#include "home/LibraryCardContent.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/PlainText.h"

#include <QAbstractListModel>
#include <QCache>
#include <QHash>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace nembor {

namespace {

constexpr int minimumCardWidth = 200;
constexpr int maximumCardWidth = 280;
constexpr int gap = 20;  // between columns and between rows
constexpr int edge = 24; // around the grid
constexpr double pictureAspect = 1.6;
constexpr int lineGap = 8; // between the picture, the title and the source line
constexpr int titlePixels = 13;
constexpr int captionPixels = 11;

QFont sizedFont(const QFont& base, int pixels, QFont::Weight weight) {
    QFont font(base);
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

} // namespace

class LibraryItemModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setItems(const std::vector<LibraryItem>& items) {
        beginResetModel();
        items_ = items;
        cards_.clear();
        for (const LibraryItem& item : items_)
            cards_.push_back(libraryCardContent(item));
        endResetModel();
    }
    const std::vector<LibraryItem>& items() const { return items_; }
    const LibraryCardContent& card(int row) const { return cards_[std::size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(items_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        const LibraryCardContent& c = card(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return c.title;
        case Qt::AccessibleTextRole: {
            QStringList parts{c.title, c.sourceLine};
            if (c.detail) parts << *c.detail;
            return parts.join(QStringLiteral(", "));
        }
        case Qt::ToolTipRole:
            return plainToolTip(c.title);
        default:
            return {};
        }
    }

    // The rows whose card shows the picture at path.
    void pictureArrived(const QString& path) {
        for (int row = 0; row < rowCount(); ++row)
            if (cards_[std::size_t(row)].thumbnailPath == path) Q_EMIT dataChanged(index(row), index(row));
    }

private:
    std::vector<LibraryItem> items_;
    std::vector<LibraryCardContent> cards_;
};

namespace {

// Paints one card into the middle of its grid cell.
class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(LibraryItemModel* model, LibraryThumbnails* thumbnails, QObject* parent)
        : QStyledItemDelegate(parent), model_(model), thumbnails_(thumbnails) {}

    // Every item fills its grid cell.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        const auto* view = qobject_cast<const QListView*>(option.widget);
        return view && view->gridSize().isValid() ? view->gridSize() : QSize(minimumCardWidth + gap, 200);
    }

    // The card in the middle of its cell: the cell's width less the gap, within the card limits.
    static QRect cardIn(const QRect& cell) {
        const int cardWidth =
            std::min(cell.width(), std::clamp(cell.width() - gap, minimumCardWidth, maximumCardWidth));
        const int x = cell.x() + (cell.width() - cardWidth) / 2;
        return {x, cell.y() + gap / 2, cardWidth, cell.height() - gap};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const QRect card = cardIn(option.rect);
        const LibraryCardContent& content = model_->card(index.row());
        // The window's palette: the view's own is see-through, so it does not tell the appearance.
        const QPalette& palette = option.widget ? option.widget->window()->palette() : option.palette;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);

        const QRectF picture(card.x(), card.y(), card.width(), card.width() / pictureAspect);
        QPainterPath rounded;
        rounded.addRoundedRect(picture, 10, 10);
        painter->fillPath(rounded, themeColor(ThemeRole::cardFill, palette));
        paintPicture(painter, picture, content, palette);
        if (content.kindBadge) paintKindBadge(painter, picture, *content.kindBadge, palette);
        if (content.detail) paintDetail(painter, picture, *content.detail, option.font);
        if (option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
            QPen ring(themeColor(ThemeRole::appAccent, palette),
                      option.state & QStyle::State_HasFocus ? 3 : 2);
            painter->setPen(ring);
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(picture.adjusted(-1.5, -1.5, 1.5, 1.5), 11, 11);
        }

        const QFont title = sizedFont(option.font, titlePixels, QFont::DemiBold);
        const QFont caption = sizedFont(option.font, captionPixels, QFont::Normal);
        const int titleTop = int(picture.bottom()) + lineGap;
        const QFontMetrics titleMetrics(title);
        painter->setFont(title);
        painter->setPen(themeColor(ThemeRole::primaryText, palette));
        const QRect titleRect(card.x(), titleTop, card.width(), titleMetrics.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(content.title, Qt::ElideRight, card.width()));
        const QFontMetrics captionMetrics(caption);
        painter->setFont(caption);
        painter->setPen(themeColor(ThemeRole::secondaryText, palette));
        const QRect sourceRect(card.x(), titleRect.bottom() + 1 + lineGap / 2, card.width(),
                               captionMetrics.height());
        painter->drawText(sourceRect, Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(content.sourceLine, Qt::ElideRight, card.width()));
        painter->restore();
    }

private:
    void paintPicture(QPainter* painter, const QRectF& picture, const LibraryCardContent& content,
                      const QPalette& palette) const {
        if (content.thumbnailPath) {
            if (const auto image = thumbnails_->thumbnail(*content.thumbnailPath);
                image && !image->isNull()) {
                const QRectF inside = picture.adjusted(6, 6, -6, -6);
                const QPixmap scaled = scaledPicture(*image, inside.size().toSize());
                QRectF target(QPointF(), QSizeF(scaled.size()));
                target.moveCenter(inside.center());
                painter->drawPixmap(target.topLeft(), scaled);
                return;
            }
        }
        if (!content.placeholder) return;
        const int side = 34;
        const QPixmap symbol =
            cachedSymbol(*content.placeholder, side, themeColor(ThemeRole::secondaryText, palette));
        painter->drawPixmap(QPointF(picture.center().x() - side / 2.0, picture.center().y() - side / 2.0),
                            symbol);
    }

    void paintKindBadge(QPainter* painter, const QRectF& picture, const QString& name,
                        const QPalette& palette) const {
        const int side = 12;
        const QRectF badge(picture.left() + 8, picture.top() + 8, side + 10, side + 10);
        painter->setPen(Qt::NoPen);
        QColor material = themeColor(ThemeRole::surface, palette);
        material.setAlphaF(0.85);
        painter->setBrush(material);
        painter->drawRoundedRect(badge, 5, 5);
        painter->drawPixmap(QPointF(badge.left() + 5, badge.top() + 5),
                            cachedSymbol(name, side, themeColor(ThemeRole::primaryText, palette)));
    }

    static void paintDetail(QPainter* painter, const QRectF& picture, const QString& text,
                            const QFont& base) {
        QFont font = sizedFont(base, captionPixels, QFont::Medium);
        font.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
        const QFontMetrics metrics(font);
        const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
        const QRectF capsule(picture.right() - 8 - size.width(), picture.bottom() - 8 - size.height(),
                             size.width(), size.height());
        painter->setPen(Qt::NoPen);
        painter->setBrush(themeColor(ThemeRole::cardCaption, false));
        painter->drawRoundedRect(capsule, size.height() / 2, size.height() / 2);
        painter->setPen(Qt::white);
        painter->setFont(font);
        painter->drawText(capsule, Qt::AlignCenter, text);
    }

    // The picture brought to the size it is drawn at once, not at every paint.
    QPixmap scaledPicture(const QImage& image, QSize box) const {
        const QString key =
            QStringLiteral("%1/%2x%3").arg(image.cacheKey()).arg(box.width()).arg(box.height());
        if (const QPixmap* hit = scaled_.object(key)) return *hit;
        auto* pixmap = new QPixmap(QPixmap::fromImage(image.scaled(
            image.size().scaled(box, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        const QPixmap result = *pixmap;
        scaled_.insert(key, pixmap, std::max<qint64>(1, qint64(pixmap->width()) * pixmap->height() * 4));
        return result;
    }

    QPixmap cachedSymbol(const QString& name, int side, const QColor& color) const {
        const QString key = QStringLiteral("%1/%2/%3").arg(name).arg(side).arg(color.rgba());
        auto it = symbols_.find(key);
        if (it == symbols_.end()) it = symbols_.insert(key, symbolPixmap(name, side, color));
        return *it;
    }

    LibraryItemModel* model_;
    LibraryThumbnails* thumbnails_;
    mutable QCache<QString, QPixmap> scaled_{48ll << 20};
    mutable QHash<QString, QPixmap> symbols_;
};

// The list view of cards: its grid follows its width.
class CardListView : public QListView {
public:
    explicit CardListView(QWidget* parent) : QListView(parent) {
        setViewMode(QListView::IconMode);
        setMovement(QListView::Static);
        setResizeMode(QListView::Adjust);
        setFlow(QListView::LeftToRight);
        setWrapping(true);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setSpacing(0);
        setViewportMargins(edge - gap / 2, edge - gap / 2, edge - gap / 2, edge - gap / 2);
        setMouseTracking(false);
        verticalScrollBar()->setSingleStep(24);
        viewport()->setAutoFillBackground(false);
        setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    }

    void updateGrid() {
        // The list wraps a row before the scroll bar's room, shown or not.
        const int width =
            viewport()->width() - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        const int columns = ProjectGrid::columnCount(width);
        const QSize card = ProjectGrid::cardSize(width);
        const QSize cell(std::max(1, width / columns), card.height() + gap);
        if (gridSize() != cell) setGridSize(cell);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        updateGrid();
        QListView::resizeEvent(event);
    }

    // A card opens on one click: the second click of a double-click neither activates nor
    // clicks again.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        afterDoubleClick_ = true;
        event->accept();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (std::exchange(afterDoubleClick_, false)) {
            event->accept();
            return;
        }
        QListView::mouseReleaseEvent(event);
    }

private:
    bool afterDoubleClick_ = false;
};

} // namespace

ProjectGrid::ProjectGrid(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)),
      thumbnails_(QSize(maximumCardWidth, int(maximumCardWidth / pictureAspect))) {
    model_ = new LibraryItemModel(this);
    stack_ = new QStackedWidget(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    auto* empty = new QWidget(stack_);
    auto* emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto* symbol = new QLabel(empty);
    symbol->setObjectName(QStringLiteral("emptySymbol"));
    symbol->setAlignment(Qt::AlignCenter);
    auto* emptyTitle = new QLabel(tr("No Projects Yet"), empty);
    QFont titleFont = emptyTitle->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Bold);
    emptyTitle->setFont(titleFont);
    emptyTitle->setAlignment(Qt::AlignCenter);
    auto* emptyText =
        new QLabel(tr("Record a video, create a guide, or both. Your projects appear here."), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setWordWrap(true);
    emptyText->setForegroundRole(QPalette::PlaceholderText);
    emptyLayout->addWidget(symbol);
    emptyLayout->addSpacing(6);
    emptyLayout->addWidget(emptyTitle);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch(1);
    const auto paintSymbol = [symbol, this] {
        symbol->setPixmap(symbolPixmap(QStringLiteral("record.circle"), 44,
                                       themeColor(ThemeRole::secondaryText, palette())));
    };
    paintSymbol();
    stack_->addWidget(empty);

    auto* view = new CardListView(stack_);
    view_ = view;
    view_->setModel(model_);
    view_->setItemDelegate(new CardDelegate(model_, &thumbnails_, view_));
    //: Accessible name of the home window's library grid
    view_->setAccessibleName(tr("Projects and Guides"));
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    stack_->addWidget(view_);
    connect(view_, &QListView::customContextMenuRequested, this, &ProjectGrid::showContextMenu);
    // A click on a card opens it, and so does Return on the current card (activated: the view
    // takes no double-click, so only the keyboard activates).
    const auto open = [this](const QModelIndex& index) {
        if (index.isValid() && actions_.open) actions_.open(model_->items()[std::size_t(index.row())]);
    };
    connect(view_, &QListView::clicked, this, open);
    connect(view_, &QListView::activated, this, open);
    connect(&thumbnails_, &LibraryThumbnails::ready, this,
            [this](const QString& path) { model_->pictureArrived(path); });
    stack_->setCurrentIndex(0);

    struct PaletteWatch : QObject {
        std::function<void()> onChange;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::PaletteChange) onChange();
            return false;
        }
    };
    auto* watch = new PaletteWatch;
    watch->setParent(this);
    watch->onChange = paintSymbol;
    empty->installEventFilter(watch);
}

ProjectGrid::~ProjectGrid() = default;

void ProjectGrid::setItems(const std::vector<LibraryItem>& items) {
    if (items == model_->items()) return;
    const QString current = view_->currentIndex().isValid()
                                ? model_->items()[std::size_t(view_->currentIndex().row())].url
                                : QString();
    thumbnails_.refresh();
    model_->setItems(items);
    stack_->setCurrentIndex(items.empty() ? 0 : 1);
    for (std::size_t row = 0; row < items.size(); ++row)
        if (!current.isEmpty() && items[row].url == current) view_->setCurrentIndex(model_->index(int(row)));
}

const std::vector<LibraryItem>& ProjectGrid::items() const {
    return model_->items();
}

int ProjectGrid::columnCount(int width) {
    return std::max(1, width / (minimumCardWidth + gap));
}

QSize ProjectGrid::cardSize(int width) {
    const int columns = columnCount(width);
    const int cardWidth = std::clamp(width / columns - gap, minimumCardWidth, maximumCardWidth);
    const int titleHeight = QFontMetrics(sizedFont(QFont(), titlePixels, QFont::DemiBold)).height();
    const int captionHeight = QFontMetrics(sizedFont(QFont(), captionPixels, QFont::Normal)).height();
    return {cardWidth,
            int(cardWidth / pictureAspect) + lineGap + titleHeight + lineGap / 2 + captionHeight + 2};
}

QRect ProjectGrid::cardRect(int row) const {
    if (row < 0 || row >= model_->rowCount()) return {};
    return CardDelegate::cardIn(view_->visualRect(model_->index(row)));
}

QMenu* ProjectGrid::contextMenu(int row) {
    if (row < 0 || row >= model_->rowCount()) return nullptr;
    const LibraryItem item = model_->items()[std::size_t(row)];
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(tr("Open"), this, [this, item] {
        if (actions_.open) actions_.open(item);
    });
    //: Shows the package selected in the desktop's file manager
    menu->addAction(tr("Show in Folder"), this, [this, item] {
        if (actions_.showInFolder) actions_.showInFolder(item);
    });
    menu->addSeparator();
    menu->addAction(tr("Move to Trash"), this, [this, item] {
        if (actions_.moveToTrash) actions_.moveToTrash(item);
    });
    return menu;
}

void ProjectGrid::showContextMenu(const QPoint& position) {
    const QModelIndex index = view_->indexAt(position);
    if (!index.isValid()) return;
    view_->setCurrentIndex(index);
    if (QMenu* menu = contextMenu(index.row())) menu->popup(view_->viewport()->mapToGlobal(position));
}

} // namespace nembor
