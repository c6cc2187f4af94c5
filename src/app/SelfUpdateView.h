#pragma once

// The update progress panel: the application's icon, "Updating Nembor" over the phase's status,
// the progress bar of the phase (none while waiting to quit) and its one button: "Cancel" (Escape)
// while getting ready and downloading, "Restart Nembor" (Return) while waiting to quit, none while
// installing. The panel is a small floating window without a title bar, moved by dragging its
// background, centred and in front when it opens; the installer makes one whenever a report of
// the updater finds none open, and every panel shows the installer's one progress model.
//
// Threads: main thread only.

#include "services/SelfUpdate.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace nembor {

class SelfUpdateView : public QWidget {
    Q_OBJECT
public:
    SelfUpdateView(SelfUpdateProgress& progress, std::function<void()> cancel, std::function<void()> quit,
                   QWidget* parent = nullptr);

    static constexpr int contentWidth = 380;

    QLabel* statusLabel() const { return status_; }
    QProgressBar* progressBar() const { return bar_; }
    QPushButton* button() const { return button_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void applyColors();
    void press();

    SelfUpdateProgress& progress_;
    std::function<void()> cancel_;
    std::function<void()> quit_;
    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* button_;
};

// The panel window around a view of the installer's progress, its buttons calling the installer
// (held weakly). Not shown yet.
QWidget* makeSelfUpdatePanel(SelfUpdate& installer);

// What the installer shows through: the panel, the manual-download alert (application-modal,
// "Download" or "Cancel") and the browser for https addresses. siteName is the vendor's site.
SelfUpdate::Host selfUpdateHost(SelfUpdate& installer, const QString& siteName);

} // namespace nembor
