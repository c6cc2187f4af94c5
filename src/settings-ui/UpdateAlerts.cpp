#include "settings-ui/UpdateAlerts.h"

#include "services/SelfUpdate.h"
#include "window-kit/AppValues.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace nembor {

namespace {

QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Updates", text, comment);
}

QMessageBox* makeAlert(QMessageBox::Icon icon, const QString& message, const QString& informative,
                       QWidget* parent) {
    // Titled with the application's name; untitled, the window manager shows the program's file name.
    auto* alert = new QMessageBox(icon, alertTitle(), message, QMessageBox::NoButton, parent);
    alert->setInformativeText(informative);
    alert->setTextFormat(Qt::PlainText); // the version comes from the downloaded manifest
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::ApplicationModal);
    return alert;
}

// The update alert's buttons: the first (its action), "What’s New" with release notes, "Later".
void addUpdateButtons(QMessageBox* alert, const UpdateManifest& manifest, const QString& firstTitle,
                      const QString& firstName) {
    QPushButton* first = alert->addButton(firstTitle, QMessageBox::AcceptRole);
    first->setObjectName(firstName);
    if (manifest.notes) {
        QPushButton* notes = alert->addButton(
            localized("What’s New", "Update alert: opens the release notes"), QMessageBox::HelpRole);
        notes->setObjectName(QStringLiteral("whatsNew"));
    }
    QPushButton* later =
        alert->addButton(localized("Later", "Update alert: closes it"), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("later"));
    alert->setDefaultButton(first);
    alert->setEscapeButton(later);
    // Return runs the first button wherever the focus is. The shown alert gives the focus to the
    // first button of its row, which in the desktop's order may be "What’s New" or "Later"; a button
    // that may become the default takes that role over with the focus, and Return then ran it.
    for (QAbstractButton* button : alert->buttons())
        if (auto* push = qobject_cast<QPushButton*>(button); push && push != first)
            push->setAutoDefault(false);
}

// The update alert of a build that cannot install an update itself: it offers the download.
QMessageBox* makeDownloadAlert(const UpdateManifest& manifest, const QString& runningVersion,
                               const QString& site, QWidget* parent) {
    QMessageBox* alert =
        manifest.critical
            ? makeAlert(QMessageBox::Critical,
                        localized("Nembor %1 fixes an important problem",
                                  "Update alert for a release that fixes a critical problem")
                            .arg(manifest.version),
                        localized("Please update now. You have Kavrel Nembor %1. Download the update from "
                                  "%2, then put the new Kavrel Nembor from the archive in place of the "
                                  "old one. Your settings stay.",
                                  "Update alert of a build that cannot install updates itself, for a "
                                  "release that fixes a critical problem; %1 is the running version, %2 "
                                  "the vendor's site")
                            .arg(runningVersion, site),
                        parent)
            : makeAlert(QMessageBox::Information, localized("Nembor %1 is available").arg(manifest.version),
                        localized("You have Kavrel Nembor %1. The update is free: download it from %2, "
                                  "then put the new Kavrel Nembor from the archive in place of the old "
                                  "one. Your settings stay.",
                                  "Update alert of a build that cannot install updates itself; %1 is the "
                                  "running version, %2 the vendor's site")
                            .arg(runningVersion, site),
                        parent);
    addUpdateButtons(alert, manifest, localized("Download", "Update alert: downloads the new version"),
                     QStringLiteral("download"));
    return alert;
}

// Shows an alert and runs `closed` once it is closed, however that happens.
void present(QMessageBox* alert, std::function<void(QMessageBox*)> closed) {
    QObject::connect(alert, &QDialog::finished, alert,
                     [alert, closed = std::move(closed)] { closed(alert); });
    QApplication::setActiveWindow(alert);
    alert->show();
    alert->raise();
    alert->activateWindow();
}

} // namespace

QMessageBox* makeUpdateAlert(const UpdateManifest& manifest, const QString& runningVersion,
                             const std::optional<QString>& downloadSite, QWidget* parent) {
    if (downloadSite) return makeDownloadAlert(manifest, runningVersion, *downloadSite, parent);
    QMessageBox* alert =
        manifest.critical
            ? makeAlert(QMessageBox::Critical,
                        localized("Nembor %1 fixes an important problem",
                                  "Update alert for a release that fixes a critical problem")
                            .arg(manifest.version),
                        localized("Please update now. You have Kavrel Nembor %1. Kavrel Nembor installs the "
                                  "update and opens "
                                  "again in a moment. Your settings stay.",
                                  "Update alert for a release that fixes a critical problem")
                            .arg(runningVersion),
                        parent)
            : makeAlert(QMessageBox::Information, localized("Nembor %1 is available").arg(manifest.version),
                        localized("You have Kavrel Nembor %1. The update is free: Kavrel Nembor installs it "
                                  "and opens again "
                                  "in a moment. Your settings stay.",
                                  "Update alert")
                            .arg(runningVersion),
                        parent);
    addUpdateButtons(alert, manifest, localized("Update", "Update alert: installs the new version"),
                     QStringLiteral("update"));
    return alert;
}

QMessageBox* makeUpToDateAlert(const QString& runningVersion, QWidget* parent) {
    QMessageBox* alert =
        makeAlert(QMessageBox::Information, localized("Nembor is up to date"),
                  localized("You have the newest version, Kavrel Nembor %1.").arg(runningVersion), parent);
    alert->setStandardButtons(QMessageBox::Ok);
    return alert;
}

QMessageBox* makeCheckFailedAlert(const QString& siteName, QWidget* parent) {
    QMessageBox* alert = makeAlert(
        QMessageBox::Warning, localized("Nembor could not check for updates"),
        localized("%1 could not be reached. Check the internet connection and try again.").arg(siteName),
        parent);
    alert->setStandardButtons(QMessageBox::Ok);
    return alert;
}

Updates::AlertChoice updateAlertChoice(QMessageBox* alert) {
    const QAbstractButton* pressed = alert->clickedButton();
    if (!pressed) return Updates::AlertChoice::later;
    if (pressed->objectName() == QLatin1String("update")) return Updates::AlertChoice::update;
    if (pressed->objectName() == QLatin1String("download")) return Updates::AlertChoice::download;
    if (pressed->objectName() == QLatin1String("whatsNew")) return Updates::AlertChoice::whatsNew;
    return Updates::AlertChoice::later;
}

Updates::Prompts updateAlertPrompts(const QString& siteName, std::function<bool()> canInstall) {
    if (!canInstall) canInstall = [] { return SelfUpdate::shared().canInstall(); };
    Updates::Prompts prompts;
    prompts.updateAlert = [siteName, canInstall](const UpdateManifest& manifest,
                                                 std::function<void(Updates::AlertChoice)> answer) {
        const std::optional<QString> downloadSite =
            canInstall() ? std::nullopt : std::optional<QString>(siteName);
        present(makeUpdateAlert(manifest, appVersion(), downloadSite),
                [answer = std::move(answer)](QMessageBox* alert) { answer(updateAlertChoice(alert)); });
    };
    prompts.upToDateAlert = [](std::function<void()> done) {
        present(makeUpToDateAlert(appVersion()), [done = std::move(done)](QMessageBox*) { done(); });
    };
    prompts.checkFailedAlert = [siteName](std::function<void()> done) {
        present(makeCheckFailedAlert(siteName), [done = std::move(done)](QMessageBox*) { done(); });
    };
    return prompts;
}

QString checkForUpdatesTitle() {
    return localized("Check for Updates…",
                     "Menu item: asks the vendor's web service whether a new version is out");
}

std::optional<QString> updateAvailableTitle(const Updates& updates) {
    if (!updates.available()) return std::nullopt;
    return localized("Update Available: Nembor %1…", "App menu item shown while a newer Kavrel Nembor is out")
        .arg(updates.available()->version);
}

void checkForUpdatesNow(Updates& updates) {
    updates.check(true);
}

void showAvailableUpdate(Updates& updates) {
    if (const auto& manifest = updates.available()) updates.showUpdateAlert(*manifest);
}

} // namespace nembor
