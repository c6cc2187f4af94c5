#pragma once

// The chapters of the edit page: one row per chapter (its recording time, which moves the
// playhead there; its title; remove), "Add at Playhead" and the menu "More" (chapters from the
// guide's steps or from the texts, and the list copied as a video description), and under them
// why a video platform would not show the chapters. Every change is an operation of the editor
// model, so each is undoable.
//
// Threads: main thread only.

#include <QWidget>

#include <vector>

class QAction;
class QBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace nembor {

class EditorModel;
class SectionRows;

// Which items of the menu "More" can be chosen.
struct ChapterMenuState {
    bool fromGuideSteps = false;
    bool fromTexts = false;
    bool copy = false;

    bool operator==(const ChapterMenuState&) const = default;
};
ChapterMenuState chapterMenuState(const EditorModel& model);

// "Add at Playhead" and "More" side by side when both fit in the width, else one under the other.
bool chapterActionsFitInRow(int width, int addWidth, int moreWidth, int spacing);

class ChapterSection : public QWidget {
    Q_OBJECT
public:
    explicit ChapterSection(EditorModel& model, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuildRows();
    void refreshMenu();
    void placeActions();

    EditorModel& model_;
    QLabel* explanation_ = nullptr;
    SectionRows* rows_ = nullptr;
    QWidget* actions_ = nullptr;
    QBoxLayout* actionLayout_ = nullptr;
    QPushButton* add_ = nullptr;
    QToolButton* more_ = nullptr;
    QAction* fromSteps_ = nullptr;
    QAction* fromTexts_ = nullptr;
    QAction* copy_ = nullptr;
    QLabel* warning_ = nullptr;
};

} // namespace nembor
