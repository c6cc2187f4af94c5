#pragma once

// The texts of the text page: one row per text overlay (its first line and start time), the
// selected one opened with its controls (text, style, animation, place, colour, size, times,
// delete), and "Add Text". Which row is open follows the editor model's text selection. Every
// control writes the overlay back into the project style through the editor model.
//
// Threads: main thread only.

#include "model/TextOverlay.h"

#include <QUuid>
#include <QWidget>

#include <array>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace nembor {

class ColorSwatches;
class EditorModel;
class LabeledSlider;
class PositionGrid;

// The seven colours of a text or its plate: white, four brand-like colours and the dark plate.
const std::array<RGBA, 7>& textPalette();
// The title of a row: the text before its first line feed.
QString textRowTitle(const QString& text);
// "Start at Playhead" and "End at Playhead": the overlay keeps at least 0.3 s, the other end stays.
double textStartAtPlayhead(double playhead, double end);
double textEndAtPlayhead(double playhead, double start);
// The colour row's label: "Background" for styles with a plate, else "Color".
QString textColorLabel(TextOverlay::Style style);

// The controls of the open overlay.
class TextControls : public QWidget {
    Q_OBJECT
public:
    TextControls(EditorModel& model, const QUuid& id, QWidget* parent);
    void refresh();

private:
    const TextOverlay* overlay() const;
    void write(const std::function<void(TextOverlay&)>& change);

    EditorModel& model_;
    QUuid id_;
    QPlainTextEdit* text_ = nullptr;
    QLabel* hint_ = nullptr;
    QComboBox* style_ = nullptr;
    QComboBox* animation_ = nullptr;
    PositionGrid* position_ = nullptr;
    QLabel* colorLabel_ = nullptr;
    ColorSwatches* colors_ = nullptr;
    LabeledSlider* size_ = nullptr;
    QLabel* times_ = nullptr;
};

class TextSection : public QWidget {
    Q_OBJECT
public:
    explicit TextSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void refresh();
    void rebuild();

    EditorModel& model_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listColumn_ = nullptr;
    std::vector<QUuid> shownIDs_;
    std::optional<QUuid> shownSelection_;
    std::vector<QWidget*> rows_;
    TextControls* controls_ = nullptr;
    QPushButton* add_ = nullptr;
};

} // namespace nembor
