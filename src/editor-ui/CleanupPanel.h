#pragma once

// The sheet of proposed cuts: the recording's long pauses and its filler words, each with Preview
// (plays it with a second of context on each side) and Remove, a slider for the shortest pause
// proposed, "Remove All" and "Done". The panel keeps no state of its own: it shows what the editor
// model holds (the items, listening, its error) and calls the model's operations. The editor view
// opens it while the model shows the cleanup; any dismissal closes the cleanup in the model.
//
// Threads: main thread only.

#include "speech/CleanupItem.h"

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QVBoxLayout;

namespace nembor {

struct EditMap;
class EditorModel;

// A duration with one fraction digit in the interface's language, then " s": "0.8 s".
QString cleanupSecondsText(double seconds);
// A row's text: "Pause of 1.4 s", or "“um” at 0:12.4" with the output time of the word's start.
QString cleanupRowText(const CleanupItem& item, const EditMap& edits);
// The bottom row's count: "3 items found"; empty for none.
QString cleanupSummaryText(std::size_t count);

// What the content area shows, the first that applies.
enum class CleanupContent { listening, error, list, empty };
CleanupContent cleanupContent(bool listening, bool hasError, std::size_t items);

// The slider's range in tenths of a second.
inline constexpr int cleanupThresholdLowest = 3;
inline constexpr int cleanupThresholdHighest = 30;

class CleanupPanel : public QDialog {
    Q_OBJECT
public:
    explicit CleanupPanel(EditorModel& model, QWidget* parent = nullptr);

    // The items as last shown, in the model's order.
    const std::vector<CleanupItem>& items() const { return items_; }
    CleanupContent content() const { return content_; }

private:
    void refresh();
    void fillList();
    QWidget* makeRow(const CleanupItem& item);

    EditorModel& model_;
    std::vector<CleanupItem> items_;
    CleanupContent content_ = CleanupContent::empty;
    QSlider* threshold_ = nullptr;
    QLabel* thresholdText_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QLabel* error_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* summary_ = nullptr;
    QPushButton* removeAll_ = nullptr;
};

} // namespace nembor
