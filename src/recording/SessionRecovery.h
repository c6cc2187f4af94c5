#pragma once

// Sessions that a quit or a crash interrupted: packages in the staging folder that still carry
// their session marker. At launch each one is offered to the person, oldest first: its guide
// steps can be saved as a guide, the package deleted, or the question left for the next launch.
// A video session's movies are written in fragments and its journal (SessionJournal) as it goes,
// so what was recorded until the interruption can be made into a project and opened; a video
// with guide keeps its guide in that project, every step journaled placed in the movie.
//
// Saving the guide leaves the interrupted package and its marker untouched until the saved guide
// has reached the projects folder, so a save that fails half-way is offered again.
//
// Threads: scan, inspect and usableSteps run on any thread. recoverGuide and checkAtLaunch run on
// the main thread (which runs a Qt event loop); the scan runs on the global thread pool.

#include "model/Guide.h"
#include "model/ProjectLibrary.h"
#include "recording/SessionJournal.h"
#include "recording/SessionMarker.h"

#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <vector>

namespace nembor::SessionRecovery {

struct Interrupted {
    QString package;                    // the folder in the staging folder holding the marker
    Marker marker;                      // its decoded marker
    std::optional<QString> guideFolder; // the folder whose "guide.json" could be read
    // Usable steps of that guide, with the steps the package's journal holds beyond it (a capture
    // whose "guide.json" the disk no longer took, or whose save of it a kill cut short); 0 without one.
    int stepCount = 0;
    // Steps of the journal beyond the most a guide holds (Guide::maxSteps), neither counted nor saved.
    qint64 stepsLeftOut = 0;
    // A screen movie and the session's journal (or finished record); beside guide steps, only a
    // movie that holds a picture, as one cut off in its first fragment cannot be finished.
    bool recording = false;
    bool finished = false; // a finished project: its movie and a readable "project.json"
    // Why the recording stopped, when its journal says (its movie could not be written on).
    std::optional<SessionJournal::Stopped> stopped;
};

// Every folder in the folder (hidden ones and any extension included) with a readable marker,
// sorted by start, earliest first; equal starts keep the listing order. An entry that is a link is
// left out: it leads out of the staging folder, and nothing of recovery follows a link out of a
// package (a package's "Guide", movie or journal that is a link counts as absent, and a removal
// removes such a link, never what it leads to).
// A package that a capture still holds (ProjectLibrary::holdPackage) is left out too.
std::vector<Interrupted> scan(const QString& folder);
std::optional<Interrupted> inspect(const QString& entry);
// Whether the movie holds a picture that can be read back.
bool holdsPictures(const QString& movie);
// The steps that name no picture or whose picture is a file in the guide folder's "Images", in
// order; a picture that is a link, or lies in an "Images" that is one, counts as missing.
std::vector<GuideStep> usableSteps(const Guide& guide, const QString& guideFolder);

// Moves a package into the projects folder (RecordingController::moveToProjectsFolder).
using Mover = std::function<void(const QString& package, const QString& name, const QString& extension,
                                 std::function<void(std::expected<QString, PackageError>)> done)>;

// Saves the session's usable steps (those its journal holds beyond "guide.json" included);
// `done` gets the saved package's path or the failure's sentence. A video session whose recording
// can be finished (`recording`) is recovered as recoverRecording does, its guide kept in the
// project beside the movie: nothing of it is removed. Otherwise the steps are saved without video
// times as a guide package in the projects folder: a guide-only package becomes the guide itself,
// keeping only what the guide names (links, the temporaries of cut-off saves and unnamed pictures
// go); from the guide of a video session whose movie cannot be read, the files the guide names are
// copied into a new guide package, and the interrupted project package is deleted only once that
// package has been moved into place. No link is followed: nothing outside the package is read.
void recoverGuide(const Interrupted& session, const QString& stagingFolder, const Mover& move,
                  std::function<void(std::expected<QString, QString>)> done);

// Makes the recording of an interrupted video session into a project in place (any thread): the
// movies are rewritten up to the last of them that can be read, the recording lasting as long as
// the movie and the journal's records that follow it (SessionJournal::Contents::recordedUntil; the
// last picture held until then, as long as the container allows), and the pointer log (kept
// within what its reader takes) and the project record are written from the journal, which stays.
// A journal without the screen's start (a session killed in its first second) gives the movie's
// own length, no pointer log entries and no camera. The guide captured with the video stays in
// its "Guide" folder with its usable steps, the journal's beyond "guide.json" included, each given
// its time in the movie from the journal (none without the screen's start); a guide without a
// usable step goes. A package that holds a finished project already is left as it is, but for
// its guide, made whole from the journal while one is left. Gives the project's name.
std::expected<QString, QString> finishRecording(const QString& package);

// Finishes the session's recording (off the main thread) and moves the package into the projects
// folder under the project's name; `done` gets its path or the failure's sentence. The marker and
// the journal go only once the package is in place: a failed move leaves it offered again.
void recoverRecording(const Interrupted& session, const Mover& move,
                      std::function<void(std::expected<QString, QString>)> done);

// What the person is asked about one session. A session whose journal says why its recording
// stopped (or why its guide could not be saved) is told with that reason, and with the folder that
// has no room left when that is why, rather than as one the program quit during.
enum class Answer { saveGuide, openRecording, remove, notNow };
struct Offer {
    QString title;
    QString message;
    std::vector<Answer> buttons; // in order; the first is the default
};
Offer offerFor(const Interrupted& session);
QString buttonTitle(Answer answer);

struct LaunchServices {
    QString stagingFolder;
    // Why the staging folder is not the usual one (StorageLocations::stagingProblem), told through
    // showError before the first question.
    std::optional<QString> stagingProblem;
    // Asks modally and returns the answer.
    std::function<Answer(const Offer&)> ask;
    // Shows a failure's sentence modally.
    std::function<void(const QString&)> showError;
    Mover move;
    std::function<void()> reloadLibrary;
    std::function<void(const QString&)> openProject;
    std::function<void(const QString&)> openGuide;
};

// Clears the staging folder's leftovers (ProjectLibrary::clearStagingLeftovers) and scans it off
// the main thread, then offers each session in turn; `done` runs once every session has been
// answered (and a chosen save has finished). A capture that another process is running is told of
// through showError first.
void checkAtLaunch(LaunchServices services, std::function<void()> done = {});

} // namespace nembor::SessionRecovery
