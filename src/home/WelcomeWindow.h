#pragma once

// The welcome window: three numbered cards (screen recording, recording, polishing and
// exporting) above a button that closes it. The first card follows whether this computer's
// screen can be recorded, read again every second, and offers "Continue" the first time and
// "Restart Nembor" after. "Try a Sample" has the application build and open the sample project.
// However the window is left, "welcomeGuideSeen" becomes true.
//
// Threads: main thread only.

#include "home/ScreenAccess.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace nembor {

class SettingsStore;

class WelcomeWindow : public QWidget {
    Q_OBJECT

public:
    struct Services {
        SettingsStore* defaults = nullptr; // "screenRecordingRequested", "welcomeGuideSeen"
        std::function<ScreenAccess()> screenAccess;
        std::function<void()> onDone;            // closes the window (the registry's close)
        std::function<void()> openSampleProject; // starts building and opening the sample
        std::function<bool()> relaunch;          // the application's relaunch (none: the button does nothing)
        int pollMilliseconds = 1000;
    };

    explicit WelcomeWindow(Services services, QWidget* parent = nullptr);
    ~WelcomeWindow() override;

    WelcomePermission permission() const { return welcomePermission(access_.granted, requested_); }
    // One poll of the screen access (what the timer does every second).
    void tick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* makeCard(int number, const QString& title, QLabel** detail, QWidget* accessory);
    void refresh();
    void refreshColors();
    void markSeen();
    void done();

    Services services_;
    SettingsStore& defaults_;
    ScreenAccess access_;
    bool requested_ = false;
    QTimer* timer_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* permissionDetail_ = nullptr;
    QLabel* check_ = nullptr;
    QPushButton* continue_ = nullptr;
    QPushButton* restart_ = nullptr;
    QLabel* recordSymbol_ = nullptr;
    QPushButton* bottom_ = nullptr;
    std::vector<QLabel*> badges_;
    std::vector<QWidget*> cards_;
};

} // namespace nembor
