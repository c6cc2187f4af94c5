#pragma once

// The session's tray item: a red dot while recording (two bars while paused) with the elapsed time,
// refreshed twice a second; a click stops the session. It has no menu.
//
// A tray icon cannot show text beside it on every desktop, so the mark is the icon itself and the
// mark with the time leads the tooltip, above "Stop Recording"; the control bar shows the running
// time as well.
//
// Threads: main thread only.

#include "recording/SessionControls.h"
#include "recording/SessionViews.h"

#include <QColor>
#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

class QSystemTrayIcon;
class QTimer;

namespace nembor {

class RecordingStatusItem : public QObject, public SessionStatusItem {
    Q_OBJECT

public:
    // What the item shows for a phase and a time.
    struct Title {
        QString mark; // "● " or "‖ "
        bool paused = false;
        QString time; // "m:ss"

        QString text() const { return mark + time; }
    };
    static Title title(RecordingPhase phase, double elapsed);
    // The mark drawn as the tray icon: a red dot, or two grey bars while paused.
    static QIcon markIcon(bool paused);

    // The item for the controls, already in the tray and refreshing; removed when destroyed.
    explicit RecordingStatusItem(SessionControls& controls);
    ~RecordingStatusItem() override;

    void update() override;

    // What is shown now.
    const Title& shownTitle() const { return shown_; }
    QString toolTip() const;
    QSystemTrayIcon& trayIcon() const { return *item_; }

private:
    void stop();

    QSystemTrayIcon* item_ = nullptr;
    QPointer<SessionControls> controls_;
    QTimer* timer_ = nullptr;
    Title shown_;
    std::optional<bool> shownPaused_;
};

} // namespace nembor
