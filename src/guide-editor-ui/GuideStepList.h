#pragma once

// The left column of a guide window: the cover row and one row per step (a thumbnail, the row
// title and a line of badges, each badge with its help tag), and under it a bar with the add
// menu, the delete button and the step count. The list shows the model's selection and writes a
// choice back into it; dragging a step row up or down moves the step, the context menu of a row
// acts on that row's step, Delete deletes the selected step, and picture files dropped on the
// list are imported as steps.
//
// Thumbnails are the model's (made off the GUI thread and kept by the step and accent colour). A
// step whose picture is missing, or could not be saved when it was captured, shows a warning in
// its box instead; for the latter the box's help tag and the row's description say why.
//
// Threads: main thread only.

#include <QAction>
#include <QListWidget>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <optional>

class QLabel;
class QMenu;
class QToolButton;

namespace nembor {

class GuideEditorModel;

// The list itself: rows as items, reordering by a press-and-drag of a step row.
class GuideStepListView : public QListWidget {
    Q_OBJECT
public:
    static constexpr int stepIDRole = Qt::UserRole + 1;
    static constexpr int numberRole = Qt::UserRole + 2;

    explicit GuideStepListView(GuideEditorModel& model, QWidget* parent = nullptr);

    // The row of a step; -1 when the step has none.
    int rowOf(const QUuid& stepID) const;
    void refresh();
    void refreshSelection();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // Help tags of the badges on a step row's line.
    bool viewportEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::optional<int> stepIndexAt(QPoint point) const;
    // The place in the list of steps a reordered step goes to, counted before the move.
    int destinationAt(QPoint point) const;
    void showMenu(const QPoint& at);
    void writeSelection();

    GuideEditorModel& model_;
    std::optional<int> pressedStep_;
    QPoint pressPoint_;
    bool reordering_ = false;
    int destination_ = -1;
    bool refreshing_ = false;
};

class GuideStepList : public QWidget {
    Q_OBJECT
public:
    explicit GuideStepList(GuideEditorModel& model, QWidget* parent = nullptr);

    GuideStepListView& view() const { return *view_; }
    // The add menu of the bottom bar (its items are made each time it opens).
    QMenu& addMenu() const { return *addMenu_; }

private:
    void refreshBar();
    void refreshPaste();

    GuideEditorModel& model_;
    GuideStepListView* view_ = nullptr;
    QToolButton* add_ = nullptr;
    QMenu* addMenu_ = nullptr;
    QPointer<QAction> paste_;
    QToolButton* remove_ = nullptr;
    QLabel* count_ = nullptr;
};

} // namespace nembor
