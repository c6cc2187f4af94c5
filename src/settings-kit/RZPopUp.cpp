#include "settings-kit/RZPopUp.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QIcon>
#include <QPointer>
#include <QStyleOptionViewItem>

namespace nembor {

namespace {

const char* const fittedProperty = "rzPopUpFitted";

// The list's own item look, asked for the width of an item's content rather than of the space the
// list offers: the pop-up's menu look sizes an item from the rectangle it is given, so every item
// came out wider than the list that draws it.
class ContentWidthDelegate : public QAbstractItemDelegate {
public:
    ContentWidthDelegate(QAbstractItemDelegate* look, QObject* parent)
        : QAbstractItemDelegate(parent), look_(look) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (look_) look_->paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (!look_) return {};
        QStyleOptionViewItem content(option);
        int width = QFontMetrics(option.font).horizontalAdvance(index.data(Qt::DisplayRole).toString());
        if (!index.data(Qt::DecorationRole).value<QIcon>().isNull())
            width += option.decorationSize.width() + 4;
        content.rect = QRect(0, 0, width, option.rect.height());
        return look_->sizeHint(content, index);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return look_ && look_->editorEvent(event, model, option, index);
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        return look_ && look_->helpEvent(event, view, option, index);
    }

private:
    QPointer<QAbstractItemDelegate> look_;
};

// Widens the list's window to its widest item as it is shown, before it reaches the screen.
class PopUpFitter : public QObject {
public:
    explicit PopUpFitter(QComboBox* popUp) : QObject(popUp), popUp_(popUp) {
        QAbstractItemView* view = popUp_->view();
        view->setItemDelegate(new ContentWidthDelegate(view->itemDelegate(), view));
        list_ = view->parentWidget();
        if (list_) list_->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == list_) fit();
        return false;
    }

private:
    void fit() {
        QAbstractItemView* view = popUp_->view();
        const int items = view->sizeHintForColumn(0);
        const int chrome = list_->width() - view->viewport()->width();
        if (items <= 0 || list_->width() >= items + chrome) return;
        list_->resize(items + chrome, list_->height());
    }

    QComboBox* popUp_;
    QPointer<QWidget> list_;
};

} // namespace

void rzFitPopUpToItems(QComboBox* popUp) {
    if (!popUp || popUp->property(fittedProperty).toBool()) return;
    popUp->setProperty(fittedProperty, true);
    new PopUpFitter(popUp);
}

} // namespace nembor
