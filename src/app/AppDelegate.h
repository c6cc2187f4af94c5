#pragma once

// The application's launch sequence and its answers to the desktop: documents handed over and a
// reopen (a later launch given no document).
//
// finishLaunching runs these steps strictly in order: apply the appearance; the one-time defaults
// step of the storage locations, told whether the welcome guide was seen; on the first launch
// ("welcomeGuideSeen" false) write true and show the welcome window; start the installation count,
// the update loop and settings synchronisation; then queue the launch task and return. The launch
// task, once the event loop reaches it (after the first window has painted), reads the projects
// folder, migrates the older project folders into it (off the main thread), starts the library's
// reload without waiting, waits until every interrupted session has been answered, and opens the
// launch project named by "openProject".
//
// Every step goes through LaunchServices, so a test gives fakes and reads the order of the calls.
//
// Threads: main thread only; the waits are continuations on the event loop.

#include "recording/SessionControls.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <deque>
#include <expected>
#include <functional>
#include <optional>

namespace nembor {

struct LaunchServices {
    std::function<void()> applyAppearance;
    // The user default "welcomeGuideSeen" (absent reads false) and writing true to it.
    std::function<bool()> welcomeGuideSeen;
    std::function<void()> markWelcomeGuideSeen;
    std::function<void(bool returningUser)> migrateDefaults;
    std::function<void()> showWelcomeWindow;
    std::function<void()> startInstallCount;
    std::function<void()> startUpdates;
    std::function<void()> startSettingsSync;

    std::function<QString()> projectsFolder;
    // Migrates the older project folders into the folder; done runs on the main thread after.
    std::function<void(const QString& folder, std::function<void()> done)> migrateOlderProjects;
    std::function<void()> reloadLibrary;
    // Offers every interrupted session; done runs once all are answered.
    std::function<void(std::function<void()> done)> checkRecovery;

    // The text default "openProject", absent when not set or not a text.
    std::function<std::optional<QString>()> launchProject;
    // The newest package of a folder (the library's own listing of it), none for an empty folder.
    std::function<std::optional<QString>(const QString& folder)> newestPackage;
    std::function<void(const QString& package)> openProject;
    std::function<void(const QString& package)> openGuide;

    std::function<RecordingPhase()> recordingPhase;
    // Stops the running capture and saves it; done runs when it is saved.
    std::function<void(std::function<void()> done)> stopRecording;

    // Builds the sample project; progress gets the part done (0 to 1) now and then, done its
    // package or the failure's sentence, both on the main thread.
    std::function<void(std::function<void(double)> progress,
                       std::function<void(std::expected<QString, QString>)> done)>
        createSample;
    // Shows (and brings forward) the progress of the sample being made at the part given; none
    // takes it away.
    std::function<void(std::optional<double> part)> showSampleProgress;
    // A modal alert with a failure's sentence.
    std::function<void(const QString& message)> showError;
    // The alert that names the handed-over documents that were not opened, shown without waiting
    // for the person: while it still shows, a later call replaces its text; dismissed runs once it
    // is gone. Unset: showError, the alert taken as gone when it returns.
    std::function<void(const QString& message, std::function<void()> dismissed)> showUnopenedDocuments;
    // The monotonic clock that bounds the documents opened from outside; unset: the steady clock.
    std::function<std::chrono::steady_clock::time_point()> now;
};

class AppDelegate : public QObject {
    Q_OBJECT

public:
    explicit AppDelegate(LaunchServices services, QObject* parent = nullptr);

    void finishLaunching();
    // Opens the project or guide named by "openProject" ("latest": the newest package of the
    // projects folder; anything else: that path unchanged), routed by its extension with no
    // extension refused.
    void openLaunchProject();
    // Documents handed over from outside, in order: each one whose extension is exactly a
    // package's is routed; the others are skipped silently. Packages that do not exist, and those
    // past kMostHandedOverWindows opened from outside in the last kHandedOverSeconds (whichever
    // request or launch opened them), get no window: one alert names them all, and the requests
    // refused while it shows add theirs to it.
    void openDocuments(const QStringList& locations);
    // A reopen: true when the standard behaviour should follow (show the home window when none is
    // visible); while a capture runs or is paused it stops and saves the capture instead and
    // gives false.
    bool handleReopen();
    // Builds the sample project with its progress shown, reloads the library and opens it; a
    // failure shows an alert. While one is being made, a second call only brings its progress
    // forward.
    void openSampleProject();
    bool makingSample() const { return sampleProgress_.has_value(); }
    // Routes one package by its extension: "kavrelguide" to a guide window, anything else to a
    // project window.
    void route(const QString& location);

    const LaunchServices& services() const { return services_; }

    // Whether the launch task has run to its end.
    bool launchTaskFinished() const { return launchTaskFinished_; }

Q_SIGNALS:
    void launchTaskDone();

private:
    void runLaunchTask();
    // Whether one more document from outside may open now, the time it opens being counted.
    bool admitHandedOver(std::chrono::steady_clock::time_point now);
    void reportUnopened(const QStringList& cannotOpen, const QStringList& leftOver);

    LaunchServices services_;
    bool launchTaskFinished_ = false;
    std::optional<double> sampleProgress_; // the part made of the sample being made
    // When each of the documents opened from outside in the last kHandedOverSeconds opened, oldest
    // first.
    std::deque<std::chrono::steady_clock::time_point> handedOverOpenings_;
    // What the alert of unopened documents names while it shows.
    struct Unopened {
        bool showing = false;
        QStringList cannotOpen;
        QStringList leftOver;
        QSet<QString> named;
    };
    Unopened unopened_;
};

} // namespace nembor
