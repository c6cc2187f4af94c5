#pragma once

// The Sounds page: the click and typing sound sets, each in a menu that plays a set while the
// pointer rests on it, with its description and Play; and for each group a sound file of the
// user's own (Choose…, Play, Remove), which replaces the set while it is there. Failed imports show
// in an alert titled "Sound". Showing the page starts the preview output so the first hover plays
// at once; hiding it stops any preview.
//
// Threads: main thread only.

#include "composition/SoundBank.h"
#include "settings-kit/RZPage.h"

#include <QComboBox>

#include <functional>

class QLabel;
class QMessageBox;
class QPushButton;

namespace nembor {

class RZGroup;
class RZRow;
class SoundLibrary;

// A pop-up of sound sets that reports the item under the pointer while it is open.
class SoundMenu : public QComboBox {
    Q_OBJECT
public:
    struct Option {
        QString id;
        QString title;
    };
    SoundMenu(std::vector<Option> options, std::function<void(const QString&)> choose,
              std::function<void(const QString&)> hover, QWidget* parent = nullptr);
    // Shows the option with this id; an unknown id leaves the shown item as it is.
    void select(const QString& id);
    const std::vector<Option>& options() const { return options_; }

private:
    std::vector<Option> options_;
};

class SoundSettings : public RZPage {
    Q_OBJECT
public:
    explicit SoundSettings(SoundLibrary& library, QWidget* parent = nullptr);
    // The page going away stops any preview.
    ~SoundSettings() override;

    struct GroupControls {
        SoundMenu* menu = nullptr;
        RZRow* menuRow = nullptr;
        QLabel* description = nullptr;
        QLabel* ownName = nullptr;
        QPushButton* ownPlay = nullptr;
        QPushButton* choose = nullptr;
        QPushButton* remove = nullptr;
        RZGroup* sets = nullptr;
        RZGroup* own = nullptr;
    };
    const GroupControls& controls(SoundBank::Group group) const {
        return group == SoundBank::Group::click ? click_ : typing_;
    }
    QMessageBox* errorAlert() const { return alert_; }

    // Plays the hover pattern of a built-in set of the group.
    void hoverPreview(SoundBank::Group group, const QString& id);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    GroupControls makeGroup(SoundBank::Group group);
    void refresh();
    void showError();
    void removeOwnSound(SoundBank::Group group);

    SoundLibrary& library_;
    GroupControls click_;
    GroupControls typing_;
    QMessageBox* alert_ = nullptr;
};

} // namespace nembor
