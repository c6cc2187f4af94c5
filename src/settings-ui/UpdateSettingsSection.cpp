#include "settings-ui/UpdateSettingsSection.h"

#include "services/SelfUpdate.h"
#include "services/Updates.h"
#include "settings-kit/RZRow.h"
#include "settings-kit/RZSpinner.h"
#include "settings-kit/RZStyle.h"
#include "settings-kit/RZText.h"
#include "settings-ui/PageParts.h"
#include "window-kit/AppValues.h"

#include <QCoreApplication>
#include <QLabel>

namespace nembor {

namespace {
QString localized(const char* text, const char* comment = nullptr) {
    return QCoreApplication::translate("nembor::Updates", text, comment);
}
} // namespace

QString UpdateSettingsSection::statusText(const QString& runningVersion,
                                          const std::optional<QDateTime>& lastChecked,
                                          const QLocale& locale) {
    if (!lastChecked)
        return localized(
                   "Nembor %1",
                   "Settings › General › Updates: the running version, before any check; the app's name "
                   "without Kavrel")
            .arg(runningVersion);
    return localized("Kavrel Nembor %1 is up to date. Checked %2.")
        .arg(runningVersion, locale.toString(lastChecked->toLocalTime().time(), QLocale::ShortFormat));
}

UpdateSettingsSection::UpdateSettingsSection(Updates& updates, QString siteName, QWidget* parent,
                                             std::function<bool()> canInstall)
    : RZGroup(localized("Updates", "Settings › General: section header"), nullptr,
              RZGroup::footerText(
                  localized("Kavrel Nembor asks %1 once a day whether there is a new version. The request "
                            "contains nothing about you or this computer.")
                      .arg(siteName)),
              parent),
      updates_(updates),
      canInstall_(canInstall ? std::move(canInstall) : [] { return SelfUpdate::shared().canInstall(); }),
      switch_(new RZToggleRow(localized("Check for updates automatically"), std::nullopt)),
      text_(new RZText(QString(), RZColor::secondaryText, rzSystemFont(13))),
      busy_(new RZSpinner(localized("Checking"))) {
    addRow(switch_);
    connect(switch_, &RZToggleRow::toggled, this, [this](bool on) { updates_.setCheckForUpdates(on); });

    checkNow_ = pageButton(localized("Check Now"), [this] { updates_.check(true); });
    updateNow_ =
        pageButton(localized("Update Now", "Settings › General › Updates: installs the new version"), [this] {
            if (!updates_.available()) return;
            if (canInstall_())
                SelfUpdate::shared().start(*updates_.available());
            else
                updates_.download(*updates_.available());
        });
    auto* line = lineOf({text_, nullptr, busy_, checkNow_, updateNow_}, 10);
    addRow(new RZFreeRow(line));

    connect(&updates_, &Updates::availableChanged, this, &UpdateSettingsSection::refresh);
    connect(&updates_, &Updates::isCheckingChanged, this, &UpdateSettingsSection::refresh);
    connect(&updates_, &Updates::lastCheckedChanged, this, &UpdateSettingsSection::refresh);
    connect(&updates_, &Updates::checkForUpdatesChanged, this, &UpdateSettingsSection::refresh);
    refresh();
}

void UpdateSettingsSection::refresh() {
    switch_->setOn(updates_.checkForUpdates());
    const bool available = updates_.available().has_value();
    if (available) {
        text_->setText(localized("Nembor %1 is available", "Settings › General › Updates")
                           .arg(updates_.available()->version));
        text_->setColor(RZColor::text);
        updateNow_->setText(
            canInstall_() ? localized("Update Now", "Settings › General › Updates: installs the new version")
                          : localized("Download", "Settings › General › Updates: opens the download of the "
                                                  "new version, for a build that cannot install it itself"));
    } else {
        text_->setText(statusText(appVersion(), updates_.lastChecked()));
        text_->setColor(RZColor::secondaryText);
    }
    updateNow_->setVisible(available);
    checkNow_->setVisible(!available);
    checkNow_->setEnabled(!updates_.isChecking());
    busy_->setVisible(!available && updates_.isChecking());
}

} // namespace nembor
