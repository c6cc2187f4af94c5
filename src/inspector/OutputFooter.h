#pragma once

// The export block under every inspector page: what the video is made for ("Export for"), the
// custom size, format and frame rate, a one-line summary of the format, save and length warnings,
// and the export area: Export with its menu of further exports and the folder line while idle,
// the progress with Cancel while an export runs, and the last exported file with "Show in Folder".
// Every choice is written into the project style through the editor model (so it is undoable);
// exports are the model's runs.
//
// Threads: main thread only.

#include <QWidget>

class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace nembor {

class EditorModel;
class StorageLocations;

class OutputFooter : public QWidget {
    Q_OBJECT
public:
    explicit OutputFooter(EditorModel& model, QWidget* parent = nullptr);

    // The height the footer may take (0: as much as it needs). The export area always shows; the
    // choices above it scroll within what is left.
    void setRoom(int height);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshExport();
    // The colours of the appearance: the warnings, the tinted Export button and the icons.
    void refreshColors();
    void buildMenu();
    void fitChoices();

    EditorModel& model_;
    StorageLocations& locations_;
    QScrollArea* choicesArea_ = nullptr;
    QWidget* choices_ = nullptr;
    int room_ = 0;
    QComboBox* destination_ = nullptr;
    QWidget* customRows_ = nullptr;
    QComboBox* size_ = nullptr;
    QComboBox* codec_ = nullptr;
    QComboBox* frameRate_ = nullptr;
    QLabel* summary_ = nullptr;
    QWidget* versionsSection_ = nullptr;
    QLabel* saveError_ = nullptr;
    QLabel* durationNote_ = nullptr;
    QWidget* idle_ = nullptr;
    QPushButton* export_ = nullptr;
    QToolButton* more_ = nullptr;
    QMenu* menu_ = nullptr;
    QLabel* folderLine_ = nullptr;
    QWidget* lastExport_ = nullptr;
    QLabel* exportedName_ = nullptr;
    QPushButton* showInFolder_ = nullptr;
    QLabel* exportNote_ = nullptr;
    QWidget* running_ = nullptr;
    QLabel* versions_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* percent_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace nembor
