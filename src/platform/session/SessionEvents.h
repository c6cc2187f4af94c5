#pragma once

// What the desktop tells about the computer and the login session while a capture runs: the
// computer is about to sleep (logind's PrepareForSleep on the system bus), the displays went dark
// (the screensaver became active on the session bus), and this login session stopped being the
// active one (its "Active" property on logind turned false: another user took the seat).
//
// Only signals whose sender is the current owner of the well-known name are taken: logind's
// "org.freedesktop.login1" for sleep and the session switch, "org.freedesktop.ScreenSaver" for
// the screensaver. A signal that another client on the bus sends under the same path and
// interface is ignored. Without a reachable bus the watcher stays silent.
//
// Threads: main thread only; the signals are delivered there.

#include <QObject>
#include <QString>

#include <memory>

namespace nembor {

class SessionEvents : public QObject {
    Q_OBJECT

public:
    // The buses to watch, by address; empty: the system's system bus and the user's session bus.
    struct Buses {
        QString system;
        QString session;
    };

    explicit SessionEvents(QObject* parent = nullptr);
    explicit SessionEvents(Buses buses, QObject* parent = nullptr);
    ~SessionEvents() override;

    // Whether the system bus answered; false leaves the watcher silent.
    bool watchingLogind() const;

    // The sender check: a signal counts only when its sender (a unique bus name) is the owner of
    // the well-known name at that moment.
    static bool isFromOwner(const QString& sender, const QString& owner);

Q_SIGNALS:
    void willSleep();
    void screensDidSleep();
    void sessionDidResignActive();

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

} // namespace nembor
