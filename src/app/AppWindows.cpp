#include "app/AppWindows.h"

#include "app/AppShell.h"
#include "home/HelpWindow.h"
#include "home/HomeWindow.h"
#include "home/WelcomeWindow.h"
#include "platform/core/SettingsStore.h"
#include "window-kit/WindowGeometry.h"

namespace nembor {

void plugInWindows(AppShell& shell) {
    AppShell* app = &shell;
    shell.setHomeWindowMaker([app]() -> QWidget* {
        HomeWindow::Services services;
        services.openPackage = [app](const QString& package) { app->documents().route(package); };
        services.showStorageSettings = [app] { app->showSettings(); };
        return new HomeWindow(std::move(services));
    });
    shell.auxiliaryWindows().setMaker(AuxiliaryWindows::help, []() -> QWidget* {
        return new HelpWindow(
            SettingsStore::shared().intValue(QStringLiteral("NSTableViewDefaultSizeMode"), 2));
    });
    shell.auxiliaryWindows().setMaker(AuxiliaryWindows::welcome, [app]() -> QWidget* {
        WelcomeWindow::Services services;
        services.onDone = [app] { app->auxiliaryWindows().close(AuxiliaryWindows::welcome); };
        services.openSampleProject = [app] { app->delegate().openSampleProject(); };
        return new WelcomeWindow(std::move(services));
    });
}

} // namespace nembor
