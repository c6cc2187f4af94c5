#include "settings-ui/NewProjectSettings.h"

#include "model/BackgroundGradient.h"
#include "model/EnumCases.h"
#include "model/Look.h"
#include "model/LookLibrary.h"
#include "model/Preferences.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZText.h"
#include "settings-ui/PageParts.h"
#include "settings-ui/SliderRow.h"

#include <QCoreApplication>
#include <QPushButton>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}

// The background menu's value: a gradient preset's index, or -1 for the colour.
constexpr int colorBackground = -1;

QVariant backgroundValue(const ProjectStyle& style) {
    return style.backgroundKind == BackgroundKind::color ? colorBackground : int(style.gradient);
}

} // namespace

NewProjectSettings::NewProjectSettings(Preferences& preferences, LookLibrary& looks, QWidget* parent)
    : RZPage(parent), preferences_(preferences), looks_(looks) {
    std::vector<std::pair<QString, QVariant>> lookItems;
    std::vector<Look> allLooks = Look::builtIn();
    for (const Look& look : looks_.saved())
        allLooks.push_back(look);
    for (std::size_t i = 0; i < allLooks.size(); ++i)
        lookItems.emplace_back(allLooks[i].name, int(i));
    auto* lookMenu = menuPicker(
        localized("Start From a Look"), lookItems,
        [this, allLooks](const QVariant& value) {
            const Look& look = allLooks.at(std::size_t(value.toInt()));
            preferences_.setNewProjectStyle(Look::apply(preferences_.newProjectStyle(), look.style));
        },
        QStringLiteral("lookMenu"));
    lookMenu->setPlaceholderText(localized("Start From a Look"));
    lookMenu->setCurrentIndex(-1);
    auto* start = new RZGroup(
        std::nullopt, nullptr,
        RZGroup::footerText(localized("New recordings start with this look. Each project can still be "
                                      "changed in the editor.")));
    start->addRow(new RZFreeRow(lineOf({lookMenu, nullptr})));
    addWidget(start);

    auto* background = new RZGroup(localized("Background"));
    std::vector<std::pair<QString, QVariant>> backgrounds;
    for (const BackgroundGradient& gradient : BackgroundGradient::presets())
        backgrounds.emplace_back(gradient.name, int(&gradient - BackgroundGradient::presets().data()));
    backgrounds.emplace_back(localized("Color"), colorBackground);
    auto* backgroundMenu = menuPicker(localized("Background"), backgrounds, [this](const QVariant& value) {
        change([&value](ProjectStyle& style) {
            if (value.toInt() == colorBackground) {
                style.backgroundKind = BackgroundKind::color;
            } else {
                style.backgroundKind = BackgroundKind::gradient;
                style.gradient = value.toInt();
            }
        });
    });
    menus_.emplace_back(backgroundMenu, backgroundValue);
    background->addRow(new RZRow(localized("Background"), std::nullopt, backgroundMenu));
    auto* colorButton = colorWell(
        localized("Color"), [this] { return preferences_.newProjectStyle().color; },
        [this](const RGBA& color) { change([&color](ProjectStyle& style) { style.color = color; }); });
    colorRow_ = new RZRow(localized("Color"), std::nullopt, colorButton);
    background->addRow(colorRow_);
    addToggle(background, localized("Move slowly"), &ProjectStyle::animateBackground)
        ->setToolTip(
            localized("The background drifts gently behind the recording, so the video feels alive"));
    addSlider(background, localized("Padding"), &ProjectStyle::padding, 0, 0.2, QStringLiteral("%.0f%%"),
              500);
    addSlider(background, localized("Corners"), &ProjectStyle::cornerRadius, 0, 1, QStringLiteral("%.0f%%"),
              100);
    addSlider(background, localized("Shadow"), &ProjectStyle::shadow, 0, 1, QStringLiteral("%.0f%%"), 100);
    addWidget(background);

    auto* zoom = new RZGroup(localized("Zoom and Cursor"));
    addToggle(zoom, localized("Zoom in on clicks"), &ProjectStyle::autoZoom);
    addSlider(zoom, localized("Depth"), &ProjectStyle::zoomDepth, 1.2, 3.0, QStringLiteral("%.1fx"), 1);
    speed_ = new SpeedRow(localized("Speed"),
                          {[this] { return preferences_.newProjectStyle().zoomSpeed; },
                           [this](double v) { change([v](ProjectStyle& s) { s.zoomSpeed = v; }); }});
    static_cast<RZGroup*>(zoom)->addRow(speed_);
    auto* effectMenu = addEnumMenu(localized("Effect"), &ProjectStyle::zoomEffect,
                                   [](ZoomEffect effect) { return title(effect); });
    effectRow_ = new RZRow(localized("Effect"), QString(), effectMenu);
    zoom->addRow(effectRow_);
    strength_ = addSlider(zoom, localized("Strength"), &ProjectStyle::effectStrength, 0, 1,
                          QStringLiteral("%.0f%%"), 100);
    addSlider(zoom, localized("Motion blur"), &ProjectStyle::motionBlur, 0, 1, QStringLiteral("%.0f%%"), 100);
    addSlider(zoom, localized("Cursor size"), &ProjectStyle::cursorSize, 1.0, 3.0, QStringLiteral("%.1fx"),
              1);
    addToggle(zoom, localized("Hide the cursor when still"), &ProjectStyle::cursorHidesWhenStill);
    addToggle(zoom, localized("Cursor highlight"), &ProjectStyle::cursorHalo);
    addWidget(zoom);

    auto* captions = new RZGroup(localized("Captions", "Help topic"));
    auto* styleMenu = addEnumMenu(localized("Style"), &ProjectStyle::captionStyle,
                                  [](CaptionStyle style) { return caseTitle(style, "CaptionStyle"); });
    captions->addRow(new RZRow(localized("Style"), std::nullopt, styleMenu));
    addWidget(captions);

    auto* sounds = new RZGroup(localized("Sounds", "Settings section: click and typing sounds"));
    addToggle(sounds, localized("Click sounds"), &ProjectStyle::clickSounds);
    addToggle(sounds, localized("Typing sounds"), &ProjectStyle::typingSounds);
    addSlider(sounds, localized("Volume"), &ProjectStyle::soundVolume, 0, 1, QStringLiteral("%.0f%%"), 100);
    addWidget(sounds);

    auto* exportGroup = new RZGroup(localized("Export"));
    auto* destinationMenu = addEnumMenu(localized("Export for"), &ProjectStyle::destination,
                                        [](ExportDestination destination) { return label(destination); });
    exportGroup->addRow(new RZRow(localized("Export for"), std::nullopt, destinationMenu));
    addWidget(exportGroup);

    addWidget(lineOf({nullptr, pageButton(localized("Use the Standard Look"),
                                          [this] { preferences_.setNewProjectStyle(ProjectStyle{}); })}));

    connect(&preferences_, &Preferences::newProjectStyleChanged, this, &NewProjectSettings::refresh);
    refresh();
}

template <class E>
QComboBox* NewProjectSettings::addEnumMenu(const QString& name, E ProjectStyle::*field,
                                           const std::type_identity_t<std::function<QString(E)>>& titleOf) {
    std::vector<std::pair<QString, QVariant>> items;
    for (E value : allCases<E>())
        items.emplace_back(titleOf(value), int(value));
    QComboBox* menu = menuPicker(name, items, [this, field](const QVariant& value) {
        change([field, &value](ProjectStyle& style) { style.*field = E(value.toInt()); });
    });
    menus_.emplace_back(menu, [field](const ProjectStyle& style) { return QVariant(int(style.*field)); });
    return menu;
}

void NewProjectSettings::change(const std::function<void(ProjectStyle&)>& edit) {
    ProjectStyle style = preferences_.newProjectStyle();
    edit(style);
    preferences_.setNewProjectStyle(style);
}

SliderRow* NewProjectSettings::addSlider(QWidget* group, const QString& title, double ProjectStyle::*field,
                                         double minimum, double maximum, const QString& format,
                                         double factor) {
    auto* row =
        new SliderRow(title,
                      {[this, field] { return preferences_.newProjectStyle().*field; },
                       [this, field](double v) { change([field, v](ProjectStyle& s) { s.*field = v; }); }},
                      minimum, maximum, format, factor);
    static_cast<RZGroup*>(group)->addRow(row);
    sliders_.push_back(row);
    return row;
}

RZToggleRow* NewProjectSettings::addToggle(QWidget* group, const QString& title, bool ProjectStyle::*field) {
    auto* row = new RZToggleRow(title, std::nullopt);
    connect(row, &RZToggleRow::toggled, this,
            [this, field](bool on) { change([field, on](ProjectStyle& s) { s.*field = on; }); });
    static_cast<RZGroup*>(group)->addRow(row);
    toggles_.emplace_back(row, field);
    return row;
}

SliderRow* NewProjectSettings::slider(const QString& title) const {
    for (SliderRow* row : sliders_)
        if (row->slider()->accessibleName() == title) return row;
    return nullptr;
}

RZToggleRow* NewProjectSettings::toggle(const QString& title) const {
    for (const auto& [row, field] : toggles_)
        if (row->label()->text() == title) return row;
    return nullptr;
}

QComboBox* NewProjectSettings::menu(const QString& accessibleName) const {
    for (const auto& [menu, value] : menus_)
        if (menu->accessibleName() == accessibleName) return menu;
    return nullptr;
}

void NewProjectSettings::refresh() {
    const ProjectStyle& style = preferences_.newProjectStyle();
    for (SliderRow* row : sliders_)
        row->reload();
    speed_->reload();
    for (const auto& [row, field] : toggles_)
        row->setOn(style.*field);
    for (const auto& [menu, value] : menus_)
        selectValue(menu, value(style));
    colorRow_->setVisible(style.backgroundKind == BackgroundKind::color);
    static_cast<RZButton*>(colorRow_->control())->setSwatch(style.color.toQColor());
    strength_->setVisible(style.zoomEffect != ZoomEffect::none);
    effectRow_->subText()->setText(detail(style.zoomEffect));
}

} // namespace nembor
