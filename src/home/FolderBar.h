#pragma once

// The strip between the home window's header and its library: where projects are kept (with a
// spinner while the library is listed), "Show in Folder" and the button to the storage settings;
// below it, while they apply, the hint about the projects of earlier versions and the problem
// line of a folder that cannot be reached. It follows the storage locations and the library and
// keeps no state of its own.
//
// Threads: main thread only.

#include "home/FolderBarState.h"

#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace nembor {

class ProjectLibrary;
class StorageLocations;

class FolderBar : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const QString& folder)> openFolder; // the file manager on the folder
        std::function<void()> showStorageSettings;             // the Settings window's Storage section
    };

    FolderBar(StorageLocations& locations, ProjectLibrary& library, Actions actions,
              QWidget* parent = nullptr);

    FolderBarState state() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void chooseEarlierFolder();
    static QPushButton* linkButton(const QString& title, QWidget* parent);

    StorageLocations& locations_;
    ProjectLibrary& library_;
    Actions actions_;
    QLabel* folderIcon_ = nullptr;
    QLabel* folderText_ = nullptr;
    QProgressBar* spinner_ = nullptr;
    QPushButton* change_ = nullptr;
    QWidget* hint_ = nullptr;
    QLabel* hintIcon_ = nullptr;
    QWidget* problemRow_ = nullptr;
    QLabel* problemIcon_ = nullptr;
    QLabel* problem_ = nullptr;
};

} // namespace nembor
