#pragma once

// The "Cuts and Speed" section of the edit page: the transition at cuts, "Speed Up Waiting" and
// "Tighten Pauses" (disabled, with a turning indicator, while the recording's sound is being
// analysed), the pauses-and-filler-words panel, and, while some part plays at another speed,
// "Everything at Normal Speed" and the speed badge switch.
//
// Threads: main thread only.

#include <QWidget>

class QComboBox;
class QCheckBox;
class QProgressBar;
class QPushButton;

namespace nembor {

class EditorModel;

class CutsSection : public QWidget {
    Q_OBJECT
public:
    explicit CutsSection(EditorModel& model, QWidget* parent = nullptr);

private:
    void refresh();

    EditorModel& model_;
    QComboBox* transition_ = nullptr;
    QPushButton* speedUp_ = nullptr;
    QProgressBar* busy_ = nullptr;
    QPushButton* tighten_ = nullptr;
    QPushButton* normalSpeed_ = nullptr;
    QCheckBox* showSpeed_ = nullptr;
};

} // namespace nembor
