#pragma once

// The application-wide actions and the menus every top-level window's menu bar is made of:
//
//   Nembor: [Update Available: Nembor x…], About Nembor, Check for Updates…, [Write a Review…],
//           Suggest a Feature…, Settings… (Ctrl+,), Quit Nembor (Ctrl+Q)
//   File:   Open Project… (Ctrl+O), Open Recent, Close Window (Ctrl+W)
//   Edit:   Undo, Redo, Cut, Copy, Paste, Select All (for windows that handle them), then
//           Remove Pauses and Filler Words…
//   Help:   Nembor Help (F1), Welcome Guide, Privacy Policy, Suggest a Feature…, Contact Support
//
// The update item shows only while an update is available, the review item only when reviews can
// be sent ("Review Sent", disabled, once one was). Check for Updates… is disabled while a check
// runs. Desktops here have no meaning for hiding the application or others, so those items are not
// offered.
//
// Threads: main thread only.

#include <QString>

#include <functional>

namespace nembor {

class ActionRegistry;
class Reviews;
class Updates;

// The stable ids of the application-wide actions.
namespace AppAction {
inline const QString updateAvailable = QStringLiteral("app.updateAvailable");
inline const QString about = QStringLiteral("app.about");
inline const QString checkForUpdates = QStringLiteral("app.checkForUpdates");
inline const QString review = QStringLiteral("app.review");
inline const QString suggestFeature = QStringLiteral("app.suggestFeature");
inline const QString settings = QStringLiteral("app.settings");
inline const QString quit = QStringLiteral("app.quit");
inline const QString openProject = QStringLiteral("file.openProject");
inline const QString openRecent = QStringLiteral("file.openRecent");
inline const QString closeWindow = QStringLiteral("file.closeWindow");
inline const QString undo = QStringLiteral("edit.undo");
inline const QString redo = QStringLiteral("edit.redo");
inline const QString cut = QStringLiteral("edit.cut");
inline const QString copy = QStringLiteral("edit.copy");
inline const QString paste = QStringLiteral("edit.paste");
inline const QString selectAll = QStringLiteral("edit.selectAll");
inline const QString removePauses = QStringLiteral("edit.removePausesAndFillerWords");
inline const QString help = QStringLiteral("help.help");
inline const QString welcomeGuide = QStringLiteral("help.welcomeGuide");
inline const QString privacyPolicy = QStringLiteral("help.privacyPolicy");
inline const QString contactSupport = QStringLiteral("help.contactSupport");
} // namespace AppAction

// What the application-wide actions do.
struct AppCommands {
    std::function<void()> showAbout;
    std::function<void()> showSettings;
    std::function<void()> quit;
    std::function<void()> showOpenProjectPanel;
    std::function<void()> showHelp;
    std::function<void()> showWelcome;
    std::function<void()> showReview;
    std::function<void()> openIdeasPage;
    std::function<void()> openPrivacyPolicy;
    std::function<void()> contactSupport;
};

// Declares every application-wide action and the menus. The update and review items follow the
// checker and the review model given (none leaves their items out).
void declareAppActions(ActionRegistry& registry, AppCommands commands, Updates* updates, Reviews* reviews);

} // namespace nembor
