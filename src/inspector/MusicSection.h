#pragma once

// The "Music" section of the sound page: "Choose Music…" while the project has none; with music,
// its title (shortened in the middle), "Replace…", remove, its volume and whether it is lowered
// while someone speaks.
//
// Threads: main thread only.

#include <QWidget>

class QLabel;

namespace nembor {

class EditorModel;

class MusicSection : public QWidget {
    Q_OBJECT
public:
    explicit MusicSection(EditorModel& model, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    EditorModel& model_;
    QWidget* choose_ = nullptr;
    QWidget* rows_ = nullptr;
    QLabel* title_ = nullptr;
};

} // namespace nembor
