#pragma once

// The application's main window: where a capture is started (mode, display or window, the capture
// switches), above the folder bar and the library of projects and guides. The capture itself runs
// in the recording controller; the window passes the choices on, mirrors the controller's switches
// both ways, disables its controls while a session runs and shows the controller's failures in the
// "Recording" alert. It reads the display list when first shown and again before the single
// display button records, and refreshes the screen access and the library whenever the
// application becomes active.
//
// What the window asks of the rest of the application comes in Services; empty entries take the
// desktop's own (the shared controller, library and storage, the X server's displays, the file
// manager). The application wires opening a package and the Settings window.
//
// Threads: main thread only.

#include "home/ScreenAccess.h"
#include "model/ProjectLibrary.h"
#include "recording-ui/WindowPicker.h"
#include "recording/CaptureSources.h"

#include <QMainWindow>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QDialog;
class QLabel;
class QMessageBox;
class QPushButton;

namespace nembor {

class FolderBar;
class ProjectGrid;
class RecordingController;
class SettingsStore;
class StorageLocations;

class HomeWindow : public QMainWindow {
    Q_OBJECT

public:
    struct Services {
        RecordingController* recording = nullptr;
        ProjectLibrary* library = nullptr;
        StorageLocations* storage = nullptr;
        SettingsStore* defaults = nullptr; // "screenRecordingRequested"
        std::function<ScreenAccess()> screenAccess;
        // The recordable displays in the system's order; empty when they cannot be read.
        std::function<std::vector<DisplayChoice>()> loadDisplays;
        std::optional<WindowPickerSources> windowSources;
        // Opens a project or guide package in its window.
        std::function<void(const QString& package)> openPackage;
        std::function<void(const QString& package)> showInFolder;
        std::function<void(const QString& folder)> openFolder;
        std::function<void()> showStorageSettings;
        std::function<bool()> relaunch; // the application's relaunch (none: the button does nothing)
    };

    explicit HomeWindow(Services services, QWidget* parent = nullptr);
    ~HomeWindow() override;

    const std::vector<DisplayChoice>& displays() const { return displays_; }
    bool permissionGranted() const { return access_.granted; }
    ProjectGrid* grid() const { return grid_; }
    FolderBar* folderBar() const { return folderBar_; }
    // The "Recording" alert while it is shown.
    QMessageBox* alert() const { return alert_; }
    // The window picker sheet while it is shown.
    QDialog* windowPickerSheet() const { return pickerSheet_; }

    // Reads the display list again (nothing without screen access).
    void loadDisplays();
    // What the application's activation does: screen access read again, the library listed again.
    void refreshOnActivation();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeControls();
    void refreshControls();
    void refreshSourceButtons();
    void refreshPermissionText();
    void refreshAlert();
    void refreshIcons();

    void startDisplayRecording(const DisplayChoice& display);
    void startFirstDisplay();
    void chooseWindow();
    void startWindowRecording(const WindowChoice& window);
    void openItem(const LibraryItem& item);

    Services services_;
    RecordingController& recording_;
    ProjectLibrary& library_;
    StorageLocations& storage_;
    SettingsStore& defaults_;
    ScreenAccess access_;
    std::vector<DisplayChoice> displays_;
    bool shownOnce_ = false;

    QLabel* icon_ = nullptr;
    QLabel* help_ = nullptr;
    QLabel* permission_ = nullptr;
    QWidget* controls_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QPushButton* displayButton_ = nullptr;
    QPushButton* windowButton_ = nullptr;
    QWidget* deviceRow_ = nullptr;
    QCheckBox* camera_ = nullptr;
    QLabel* noCamera_ = nullptr; // shown beside it while the computer has no camera
    QCheckBox* systemAudio_ = nullptr;
    QCheckBox* microphone_ = nullptr;
    QWidget* stepRow_ = nullptr;
    QCheckBox* stepsOnClick_ = nullptr;
    FolderBar* folderBar_ = nullptr;
    ProjectGrid* grid_ = nullptr;
    QMessageBox* alert_ = nullptr;
    QDialog* pickerSheet_ = nullptr;
};

} // namespace nembor
