#pragma once

// One running application per login session. The first launch takes a well-known name on the
// D-Bus session bus and answers two calls on it: Open, with the documents a later launch was
// given, and Reopen, when a later launch was given none; each also comes with the later launch's
// activation token (OpenActivated, ReopenActivated), which a later launch tries first. A later launch finds
// the name taken, hands its request to the owner and ends.
//
// The session bus only admits processes of the same user; the owner still treats what it is
// handed as untrusted paths (the application routes them by their extension alone).
//
// Without a reachable session bus the application runs alone: becomePrimary() gives true and no
// later launch can reach it.
//
// The running application answers a call as soon as it has taken it; the two signals follow from
// the event loop, so the later launch never waits for the documents to open.
//
// Threads: main thread only, after the application object exists; the two signals are delivered
// there.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace nembor {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The well-known name of the running application on the session bus.
    static QString defaultServiceName();

    // busAddress: the session bus to use, empty for the user's own.
    explicit SingleInstance(QString serviceName = defaultServiceName(), QString busAddress = {},
                            QObject* parent = nullptr);
    ~SingleInstance() override;

    // Takes the name. True when this process now answers for the application (or no bus can be
    // reached), false when another process holds the name.
    bool becomePrimary();
    // Whether this process holds the name.
    bool isPrimary() const;
    // Gives the name up while this process keeps running (a new run about to start takes it);
    // becomePrimary() asks for it again.
    void release();

    // From a later launch: hands the documents (absolute paths) to the running application, or
    // asks it to reopen when there are none, with the activation token the launch was started with
    // (its startup notification id; empty when none), so that the running application may come
    // forward. False when it could not be reached.
    bool handOver(const QStringList& documents, const QString& activationToken = {});

Q_SIGNALS:
    // A later launch was given these documents (as that launch resolved them).
    void openRequested(const QStringList& documents, const QString& activationToken);
    // A later launch was given no document.
    void reopenRequested(const QString& activationToken);

private:
    struct Bus;
    QString serviceName_;
    std::unique_ptr<Bus> bus_;
    bool primary_ = false;
};

} // namespace nembor
