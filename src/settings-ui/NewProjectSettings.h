#pragma once

// The New Projects page: the style every new recording starts with. A quick start from a built-in
// or saved look, the background (a gradient preset or the colour), zoom and cursor, captions,
// sounds and export, and "Use the Standard Look". Every control edits one field of the new-project
// style through the preferences, which store it at once; the page follows changes made elsewhere.
//
// Threads: main thread only.

#include "model/ProjectStyle.h"
#include "settings-kit/RZPage.h"

#include <functional>
#include <vector>

class QComboBox;

namespace nembor {

class LookLibrary;
class Preferences;
class RZRow;
class RZToggleRow;
class SliderRow;
class SpeedRow;

class NewProjectSettings : public RZPage {
    Q_OBJECT
public:
    NewProjectSettings(Preferences& preferences, LookLibrary& looks, QWidget* parent = nullptr);

    SliderRow* slider(const QString& title) const;
    RZToggleRow* toggle(const QString& title) const;
    QComboBox* menu(const QString& accessibleName) const;
    RZRow* colorRow() const { return colorRow_; }
    RZRow* effectRow() const { return effectRow_; }

private:
    void refresh();
    void change(const std::function<void(ProjectStyle&)>& edit);
    SliderRow* addSlider(QWidget* group, const QString& title, double ProjectStyle::*field, double minimum,
                         double maximum, const QString& format, double factor);
    RZToggleRow* addToggle(QWidget* group, const QString& title, bool ProjectStyle::*field);
    // A menu of every case of an enumeration field, shown by its title.
    template <class E>
    QComboBox* addEnumMenu(const QString& name, E ProjectStyle::*field,
                           const std::type_identity_t<std::function<QString(E)>>& titleOf);

    Preferences& preferences_;
    LookLibrary& looks_;
    std::vector<SliderRow*> sliders_;
    SpeedRow* speed_ = nullptr;
    std::vector<std::pair<RZToggleRow*, bool ProjectStyle::*>> toggles_;
    std::vector<std::pair<QComboBox*, std::function<QVariant(const ProjectStyle&)>>> menus_;
    RZRow* colorRow_ = nullptr;
    RZRow* effectRow_ = nullptr;
    SliderRow* strength_ = nullptr;
};

} // namespace nembor
