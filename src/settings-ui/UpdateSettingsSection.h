#pragma once

// The "Updates" group of the General page: the switch for automatic checks and one line that shows
// the running version or the result of the last check with "Check Now" (a small spinner
// and the button disabled while a check runs), or the available version with "Update Now" ("Download"
// on a build that cannot install updates itself: it opens the download address).
//
// Threads: main thread only.

#include "settings-kit/RZGroup.h"

#include <QDateTime>
#include <QLocale>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace nembor {

class RZSpinner;
class RZText;
class RZToggleRow;
class Updates;

class UpdateSettingsSection : public RZGroup {
    Q_OBJECT
public:
    // `canInstall` says whether this build installs updates itself (SelfUpdate::shared().canInstall()
    // unless given).
    UpdateSettingsSection(Updates& updates, QString siteName, QWidget* parent = nullptr,
                          std::function<bool()> canInstall = {});

    // "Nembor 2.3" before any check; "Kavrel Nembor 2.3 is up to date. Checked 14:05." after one.
    static QString statusText(const QString& runningVersion, const std::optional<QDateTime>& lastChecked,
                              const QLocale& locale = QLocale());

    RZToggleRow* switchRow() const { return switch_; }
    RZText* lineText() const { return text_; }
    QPushButton* checkNowButton() const { return checkNow_; }
    QPushButton* updateNowButton() const { return updateNow_; }
    RZSpinner* busyIndicator() const { return busy_; }

private:
    void refresh();

    Updates& updates_;
    std::function<bool()> canInstall_;
    RZToggleRow* switch_;
    RZText* text_;
    RZSpinner* busy_;
    QPushButton* checkNow_;
    QPushButton* updateNow_;
};

} // namespace nembor
