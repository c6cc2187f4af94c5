#include "settings-ui/SettingsContext.h"

#include "composition/SoundLibrary.h"
#include "model/BrandKit.h"
#include "model/LookLibrary.h"
#include "model/Preferences.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/FileManager.h"
#include "services/InstallCount.h"
#include "services/Reviews.h"
#include "services/Updates.h"
#include "settings/SyncSettingsSwitch.h"
#include "window-kit/WebLinks.h"

namespace nembor {

SettingsModels SettingsModels::shared() {
    return {SettingsStore::shared(), Preferences::shared(),      SyncSettingsSwitch::shared(),
            Updates::shared(),       InstallCount::shared(),     Reviews::shared(),
            SoundLibrary::shared(),  StorageLocations::shared(), BrandKit::shared(),
            LookLibrary::shared()};
}

SettingsHooks defaultSettingsHooks() {
    SettingsHooks hooks;
    hooks.openWebLink = [](const QUrl& url) { openWebLink(url); };
    hooks.showFolder = [](const QString& folder) { showFolderInFileManager(folder); };
    return hooks;
}

} // namespace nembor
