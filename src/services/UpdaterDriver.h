#pragma once

// What the updater reports to the part of the application that shows its progress, and the
// questions it asks it. Every call comes on the main thread; replies may be given at once.

#include <QString>

#include <cstdint>
#include <functional>

namespace nembor {

// One build that the updater's feed offers.
struct UpdateFeedItem {
    QString version;
    qint64 build = 0;
};

class UpdaterDriver {
public:
    using Action = std::function<void()>;
    enum class UpdateChoice { install, dismiss };

    virtual ~UpdaterDriver() = default;

    // Whether the updater may check by itself, and whether it may send a system profile.
    virtual void
    automaticChecksPermission(std::function<void(bool automaticChecks, bool sendProfile)> reply) = 0;
    virtual void userCheckBegan(Action cancel) = 0;
    virtual void updateFound(const UpdateFeedItem& item, std::function<void(UpdateChoice)> reply) = 0;
    virtual void noUpdateFound(const QString& error, Action acknowledge) = 0;
    virtual void errorOccurred(const QString& error, Action acknowledge) = 0;
    virtual void downloadBegan(Action cancel) = 0;
    virtual void expectedLengthKnown(std::uint64_t length) = 0;
    virtual void dataReceived(std::uint64_t length) = 0;
    virtual void extractionBegan() = 0;
    virtual void extractionProgress(double fraction) = 0;
    virtual void readyToInstall(std::function<void(bool install)> reply) = 0;
    // The new version is going in; terminated tells whether the application agreed to quit, and
    // retryQuitting asks it again.
    virtual void installing(bool terminated, Action retryQuitting) = 0;
    virtual void installedAndRelaunched(Action acknowledge) = 0;
    virtual void focusUpdate() = 0;
    virtual void dismissInstallation() = 0;
};

} // namespace nembor
