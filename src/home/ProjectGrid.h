#pragma once

// The library of the home window: one card per project or guide package, newest first, in as many
// columns of 200 to 280 points as fit, or "No Projects Yet" while the library is empty. The cards
// are items of one list view painted by one delegate, so only cards in view are drawn and only
// their pictures are decoded (LibraryThumbnails, off the main thread). Double-click or Return
// opens a card; its context menu opens it, shows it in the file manager or moves it to the Trash.
//
// Threads: main thread only.

#include "home/LibraryThumbnails.h"
#include "model/ProjectLibrary.h"

#include <QWidget>

#include <functional>
#include <vector>

class QListView;
class QMenu;
class QStackedWidget;

namespace nembor {

class LibraryItemModel;

class ProjectGrid : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const LibraryItem&)> open;
        std::function<void(const LibraryItem&)> showInFolder;
        std::function<void(const LibraryItem&)> moveToTrash;
    };

    explicit ProjectGrid(Actions actions, QWidget* parent = nullptr);
    ~ProjectGrid() override;

    void setItems(const std::vector<LibraryItem>& items);
    const std::vector<LibraryItem>& items() const;

    QListView* view() const { return view_; }
    LibraryThumbnails& thumbnails() { return thumbnails_; }
    // The card of a row in the view's viewport; empty when there is no such row.
    QRect cardRect(int row) const;
    // The context menu of a row (the caller owns it).
    QMenu* contextMenu(int row);

    // Card layout: the columns that fit a width, and the card size in them.
    static int columnCount(int width);
    static QSize cardSize(int width);

private:
    void showContextMenu(const QPoint& position);

    Actions actions_;
    LibraryThumbnails thumbnails_;
    LibraryItemModel* model_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QListView* view_ = nullptr;
};

} // namespace nembor
