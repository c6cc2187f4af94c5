#pragma once

// The Storage page: where projects are kept and where exports go, each with its location, "Show in
// Folder" and Choose… (Change… once chosen); "Keep in Nembor" takes new projects back to the
// default folder. A chosen folder that could not be reached is shown in orange under the rows.
//
// Threads: main thread only.

#include "model/StorageLocations.h"
#include "settings-kit/RZPage.h"

#include <functional>

class QLabel;
class QPushButton;

namespace nembor {

class RZGroup;

class StorageSettings : public RZPage {
    Q_OBJECT
public:
    StorageSettings(StorageLocations& locations, std::function<void(const QString&)> showFolder,
                    QWidget* parent = nullptr);

    struct RowControls {
        QLabel* icon = nullptr;
        QLabel* location = nullptr;
        QPushButton* keep = nullptr;
        QPushButton* show = nullptr;
        QPushButton* choose = nullptr;
    };
    const RowControls& row(StorageLocations::Kind kind) const {
        return kind == StorageLocations::Kind::projects ? projects_ : exports_;
    }
    RZGroup* problemGroup() const { return problemGroup_; }
    QLabel* problemText() const { return problem_; }

private:
    RowControls makeRow(StorageLocations::Kind kind);
    void refresh();

    StorageLocations& locations_;
    std::function<void(const QString&)> showFolder_;
    RowControls projects_;
    RowControls exports_;
    RZGroup* problemGroup_;
    QLabel* problem_;
};

} // namespace nembor
