#include "app/AppMenus.h"

#include "services/Reviews.h"
#include "services/Updates.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/AppValues.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QWidget>

namespace nembor {

namespace {

QString translated(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("AppMenus", text, comment);
}

std::function<void()> orNothing(std::function<void()> command) {
    return command ? std::move(command) : [] {};
}

// The update item: present while an update is available; it shows the update alert.
void followUpdates(ActionRegistry& registry, Updates* updates) {
    QAction* item = registry.declare(AppAction::updateAvailable, QString());
    QAction* checkItem = registry.action(AppAction::checkForUpdates);
    if (!updates) {
        item->setVisible(false);
        return;
    }
    const auto refresh = [&registry, item, updates] {
        const auto& available = updates->available();
        item->setVisible(available.has_value());
        //: App menu item shown while a newer Kavrel Nembor is out; %1 is the application's short
        //: name, %2 the available version
        item->setText(translated("Update Available: %1 %2…")
                          .arg(appShortName(), available ? available->version : QString()));
        std::function<void()> show;
        if (available)
            show = [updates] {
                if (const auto& manifest = updates->available()) updates->showUpdateAlert(*manifest);
            };
        registry.setHandler(AppAction::updateAvailable, show);
    };
    const auto refreshCheck = [&registry, updates] {
        // Disabled while a check runs: an action without a handler is disabled.
        std::function<void()> startCheck;
        if (!updates->isChecking()) startCheck = [updates] { updates->check(true); };
        registry.setHandler(AppAction::checkForUpdates, startCheck);
    };
    QObject::connect(updates, &Updates::availableChanged, item, refresh);
    QObject::connect(updates, &Updates::isCheckingChanged, checkItem, refreshCheck);
    refresh();
    refreshCheck();
}

// The review item: present when reviews can be sent; "Review Sent" and disabled once one was.
void followReviews(ActionRegistry& registry, Reviews* reviews, std::function<void()> showReview) {
    QAction* item = registry.declare(AppAction::review, QString());
    if (!reviews || !reviews->isAvailable()) {
        item->setVisible(false);
        return;
    }
    const auto refresh = [&registry, item, reviews, showReview] {
        const bool sent = reviews->reviewSent();
        //: App menu item once the person's review has been sent
        item->setText(sent ? translated("Review Sent")
                           //: App menu item that opens the review window
                           : translated("Write a Review…"));
        registry.setHandler(AppAction::review, sent ? std::function<void()>() : showReview);
    };
    QObject::connect(reviews, &Reviews::reviewSentChanged, item, refresh);
    refresh();
}

} // namespace

void declareAppActions(ActionRegistry& registry, AppCommands commands, Updates* updates, Reviews* reviews) {
    const QString name = appShortName();
    //: App menu item; %1 is the application's short name
    registry.declare(AppAction::about, translated("About %1").arg(name), {}, orNothing(commands.showAbout));
    //: App menu item; checks the vendor's web service for a new version
    registry.declare(AppAction::checkForUpdates, translated("Check for Updates…"));
    //: App and Help menu item that opens the vendor's ideas page
    registry.declare(AppAction::suggestFeature, translated("Suggest a Feature…"), {},
                     orNothing(commands.openIdeasPage));
    //: App menu item that opens the Settings window
    registry.declare(AppAction::settings, translated("Settings…"), {QKeySequence(QStringLiteral("Ctrl+,"))},
                     orNothing(commands.showSettings));
    //: App menu item; %1 is the application's short name
    registry.declare(AppAction::quit, translated("Quit %1").arg(name),
                     {QKeySequence(QStringLiteral("Ctrl+Q"))}, orNothing(commands.quit));
    //: File menu item that opens one or more projects or guides
    registry.declare(AppAction::openProject, translated("Open Project…"),
                     {QKeySequence(QStringLiteral("Ctrl+O"))}, orNothing(commands.showOpenProjectPanel));
    //: File menu item whose submenu lists the projects and guides opened lately
    registry.declare(AppAction::openRecent, translated("Open Recent"), {}, [] {});
    //: File menu item that closes the window in front, as its close button does
    registry.declare(AppAction::closeWindow, translated("Close Window"),
                     {QKeySequence(QStringLiteral("Ctrl+W"))}, [] {
                         // A close event, so that the window asks what its close button asks.
                         if (QWidget* front = QApplication::activeWindow()) front->window()->close();
                     });

    // The standard editing items; the windows that edit something install their own handlers.
    registry.declare(AppAction::undo, translated("Undo"), {QKeySequence::Undo});
    registry.declare(AppAction::redo, translated("Redo"), {QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});
    registry.declare(AppAction::cut, translated("Cut"), {QKeySequence::Cut});
    registry.declare(AppAction::copy, translated("Copy"), {QKeySequence::Copy});
    registry.declare(AppAction::paste, translated("Paste"), {QKeySequence::Paste});
    registry.declare(AppAction::selectAll, translated("Select All"), {QKeySequence::SelectAll});
    //: Edit menu item that opens the pauses-and-filler-words panel of the project in front
    // Only a project window handles it: elsewhere there is no project, and the item is disabled.
    registry.declare(AppAction::removePauses, translated("Remove Pauses and Filler Words…"));

    //: Help menu item; %1 is the application's short name
    // Ctrl+? is typed with Shift on most layouts, and the key event then carries Shift as well.
    registry.declare(AppAction::help, translated("%1 Help").arg(name),
                     {QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_Question),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Question)},
                     orNothing(commands.showHelp));
    //: Help menu item that shows the welcome window
    registry.declare(AppAction::welcomeGuide, translated("Welcome Guide"), {},
                     orNothing(commands.showWelcome));
    //: Help menu item that opens the privacy policy in the browser
    registry.declare(AppAction::privacyPolicy, translated("Privacy Policy"), {},
                     orNothing(commands.openPrivacyPolicy));
    //: Help menu item that starts a mail to the vendor's support
    registry.declare(AppAction::contactSupport, translated("Contact Support"), {},
                     orNothing(commands.contactSupport));

    followUpdates(registry, updates);
    followReviews(registry, reviews, orNothing(commands.showReview));

    const QString divider = QStringLiteral("-");
    registry.setMenus({
        {name,
         {AppAction::updateAvailable, AppAction::about, AppAction::checkForUpdates, AppAction::review,
          AppAction::suggestFeature, divider, AppAction::settings, divider, AppAction::quit}},
        //: Title of the File menu
        {translated("&File"),
         {AppAction::openProject, AppAction::openRecent, divider, AppAction::closeWindow}},
        //: Title of the Edit menu
        {translated("&Edit"),
         {AppAction::undo, AppAction::redo, divider, AppAction::cut, AppAction::copy, AppAction::paste,
          AppAction::selectAll, divider, AppAction::removePauses}},
        //: Title of the Help menu
        {translated("&Help"),
         {AppAction::help, AppAction::welcomeGuide, AppAction::privacyPolicy, divider,
          AppAction::suggestFeature, AppAction::contactSupport}},
    });
}

} // namespace nembor
