#include "settings-ui/GeneralSettings.h"

#include "model/Preferences.h"
#include "services/InstallCount.h"
#include "services/ServiceContext.h"
#include "settings-kit/RZGroup.h"
#include "settings-kit/RZRow.h"
#include "settings-ui/InstallCountSettingsSection.h"
#include "settings-ui/PageParts.h"
#include "settings-ui/ReviewView.h"
#include "settings-ui/SettingsContext.h"
#include "settings-ui/UpdateSettingsSection.h"
#include "settings/SyncSettingsGroup.h"

#include <QCoreApplication>

namespace nembor {

namespace {
QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Settings", text, comment);
}
} // namespace

GeneralSettings::GeneralSettings(const SettingsContext& context, QWidget* parent) : RZPage(parent) {
    Preferences& preferences = context.models.preferences;
    const QString siteName = ServiceContext::standard().siteName;

    std::vector<std::pair<QString, QVariant>> appearances;
    for (auto appearance :
         {Preferences::Appearance::system, Preferences::Appearance::light, Preferences::Appearance::dark})
        appearances.emplace_back(Preferences::title(appearance), int(appearance));
    appearance_ =
        segmentedPicker(localized("Appearance"), appearances, [&preferences](const QVariant& value) {
            preferences.setAppearance(Preferences::Appearance(value.toInt()));
        });
    playSounds_ = new RZToggleRow(localized("Play a sound when recording starts and stops"), std::nullopt);
    connect(playSounds_, &RZToggleRow::toggled, this,
            [&preferences](bool on) { preferences.setPlaySounds(on); });
    auto* first = new RZGroup;
    first->addRow(new RZRow(localized("Appearance"), std::nullopt, appearance_));
    first->addRow(playSounds_);
    addWidget(first);
    const auto refresh = [this, &preferences] {
        selectSegment(appearance_, int(preferences.appearance()));
        playSounds_->setOn(preferences.playSounds());
    };
    connect(&preferences, &Preferences::appearanceChanged, this, refresh);
    connect(&preferences, &Preferences::playSoundsChanged, this, refresh);
    refresh();

    addWidget(new SyncSettingsGroup(context.models.syncSwitch));
    addWidget(new UpdateSettingsSection(context.models.updates, siteName));
    if (context.models.installCount.isAvailable())
        addWidget(new InstallCountSettingsSection(context.models.installCount, siteName,
                                                  context.hooks.openWebLink));
    addWidget(new ReviewSettingsSection(context.models.reviews, siteName, context.hooks.showReviewWindow));

    auto* learning = new RZGroup(localized("Learning"));
    learning->addRow(new RZRow(localized("Welcome Guide"), std::nullopt,
                               pageButton(localized("Show"), context.hooks.showWelcomeWindow)));
    learning->addRow(new RZRow(localized("Nembor Help"), std::nullopt,
                               pageButton(localized("Open"), context.hooks.showHelpWindow)));
    addWidget(learning);
}

} // namespace nembor
