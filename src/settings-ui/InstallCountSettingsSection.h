#pragma once

// The installation count group of the General page: the "Count this installation" switch, the
// anonymous installation ID with Copy (reading "Copied" until 1.5 s after the last click), the
// buttons for a review on the vendor's site and for the ideas page, and a footer that says what is
// sent (with a third line while counting is off).
//
// Threads: main thread only.

#include "settings-kit/RZGroup.h"

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QUrl;

namespace nembor {

class InstallCount;
class RZToggleRow;

// The vendor's ideas page for this installation, in the interface language.
QUrl ideasPageFor(const InstallCount& count);
// Opens it in the browser (the "Suggest a Feature…" command).
void openIdeasPage(const InstallCount& count);

class InstallCountSettingsSection : public RZGroup {
    Q_OBJECT
public:
    InstallCountSettingsSection(InstallCount& count, QString siteName,
                                std::function<void(const QUrl&)> openLink, QWidget* parent = nullptr);

    static constexpr int copiedMilliseconds = 1500;

    RZToggleRow* switchRow() const { return switch_; }
    QLabel* identifier() const { return identifier_; }
    QPushButton* copyButton() const { return copy_; }
    QWidget* offNote() const { return offNote_; }

private:
    void refresh();

    InstallCount& count_;
    RZToggleRow* switch_;
    QLabel* identifier_;
    QPushButton* copy_;
    QWidget* offNote_;
    QTimer* copyReset_;
};

} // namespace nembor
