#include "recording/SessionRecovery.h"

#include "guides/GuidePackage.h"
#include "model/PackageLayout.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Files.h"
#include "platform/media/LiveMovieWriter.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/VideoFrameReader.h"
#include "recording/RecordingController.h"
#include "recording/SessionJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QFutureWatcher>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <memory>
#include <tuple>

Q_LOGGING_CATEGORY(recoveryLog, "nembor.recording.recovery")

namespace nembor::SessionRecovery {

namespace {

// The package's files, as the recording controller names them.
const QString recordingFileName = QStringLiteral("recording.mov");
const QString cameraFileName = QStringLiteral("camera.mov");
const QString pointerFileName = QStringLiteral("pointer.json");
const QString projectFileName = QStringLiteral("project.json");
const QString projectPackageExtension = QStringLiteral("kavrelnembor");

QString tr(const char* text) {
    return QCoreApplication::translate("nembor::SessionRecovery", text);
}

// The locale's medium date: its long form with the month name shortened and the weekday left out.
QString mediumDateTime(const QDateTime& when) {
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    const QDateTime local = when.toLocalTime();
    return locale.toString(local.date(), format.trimmed()) + QStringLiteral(", ") +
           locale.toString(local.time(), QLocale::ShortFormat);
}

// What stands at `path` in its folder, no link followed.
EntryKind entryAt(const QString& path) {
    const QFileInfo info(QDir::cleanPath(path));
    return entryInsideFolder(info.path(), info.fileName());
}

// Removes a folder of a package with what it holds. A link in its place is removed as a link:
// the folder it leads to is not the package's and stays as it is.
void removeFolder(const QString& path) {
    const EntryKind kind = entryAt(path);
    if (kind == EntryKind::missing) return;
    const bool removed = kind == EntryKind::folder ? QDir(path).removeRecursively() : QFile::remove(path);
    if (!removed) qCWarning(recoveryLog) << "could not remove" << path;
}

// The package's project record, when it holds a finished project: a readable record and a movie.
std::optional<Project> finishedProject(const QString& package) {
    if (entryInsideFolder(package, recordingFileName) != EntryKind::file) return std::nullopt;
    auto project = ProjectLibrary::readProject(package);
    if (!project) return std::nullopt;
    return std::move(*project);
}

// The session's guide: its "guide.json", followed by the steps of the package's journal that the
// file lacks (those added once the disk no longer took the file, or while a kill cut its save
// short), in the order they were added, as many as a guide holds; `leftOut` counts the steps
// beyond, and `times` holds the capture-clock time the journal gives for a step (a video with
// guide's steps have one). A session without a guide (a video alone) has no journal read for it.
struct SessionGuide {
    Guide guide;
    qint64 leftOut = 0;
    std::map<QUuid, double> times;
};
GuideResult<SessionGuide> sessionGuide(const QString& package, const QString& guideFolder) {
    auto guide = loadGuide(guideFolder);
    if (!guide) return std::unexpected(guide.error());
    SessionGuide found{std::move(*guide), 0, {}};
    if (entryInsideFolder(package, sessionJournalFileName) != EntryKind::file) return found;
    std::vector<GuideStep>& steps = found.guide.steps;
    QSet<QUuid> known;
    for (const GuideStep& step : steps)
        known.insert(step.id);
    auto journal = SessionJournal::readSteps(package, known,
                                             std::max<qint64>(0, Guide::maxSteps - qint64(steps.size())));
    steps.insert(steps.end(), std::make_move_iterator(journal.steps.begin()),
                 std::make_move_iterator(journal.steps.end()));
    found.leftOut = journal.leftOut;
    found.times = std::move(journal.times);
    return found;
}

// Whether Save Guide keeps the session's video: a project package whose recording can be finished.
bool keepsVideo(const Interrupted& session) {
    return session.recording && QFileInfo(session.package).suffix() != guidePackageExtension;
}

// Leaves in a guide package only what its guide holds, as a package that a capture saved holds
// it: links, which are never the package's own, go as links (what they lead to stays as it is);
// so do the temporaries of saves that a kill cut short, and the files of "Images" and "Assets"
// that the guide does not name.
void keepOnlyTheGuide(const QString& package, const Guide& guide) {
    const QDir folder(package);
    const QStringList names = folder.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names)
        if (entryInsideFolder(package, name) == EntryKind::link && !QFile::remove(folder.filePath(name)))
            qCWarning(recoveryLog) << "could not remove the link" << folder.filePath(name);
    // The session has ended: a temporary of any age is one that will never be finished.
    for (const QString& name :
         {guideDocumentName, guideThumbnailName, QString::fromLatin1(PackageLayout::sessionFile)})
        removeStaleTemporaries(package, name, std::chrono::seconds(0));
    removeUnusedGuideFiles(package, guide);
}

// Makes the guide captured beside a recording whole, as the stop of a video with guide leaves it:
// the steps the journal holds beyond "guide.json" added, those whose picture is missing left out,
// each step placed in the movie at the time the journal gives for it (when the journal has the
// screen's start), and nothing else left in its folder (links, the temporaries of saves a kill cut
// short, pictures no step names). A guide without a usable step goes with its folder.
std::expected<void, QString> finishGuideBeside(const QString& package,
                                               const std::optional<SessionJournal::Contents>& journal,
                                               double duration) {
    const QString folder = QDir(package).filePath(QLatin1String(PackageLayout::guideFolder));
    auto found = sessionGuide(package, folder);
    if (found) found->guide.steps = usableSteps(found->guide, folder);
    if (!found || found->guide.steps.empty()) {
        removeFolder(folder);
        return {};
    }
    Guide& guide = found->guide;
    if (journal && journal->screenStart) {
        const PauseTimeline pauses{journal->pauses};
        for (GuideStep& step : guide.steps)
            if (const auto time = found->times.find(step.id); time != found->times.end())
                step.videoTime = RecordingController::guideStepVideoTime(time->second, pauses,
                                                                         *journal->screenStart, duration);
    }
    // A logo that is no file of the package (gone, or a link) is not the guide's.
    if (guide.branding.logo && !guideAssetPath(folder, *guide.branding.logo)) guide.branding.logo.reset();
    if (auto saved = saveGuide(guide, folder); !saved) return std::unexpected(saved.error().message);
    keepOnlyTheGuide(folder, guide);
    return {};
}

} // namespace

bool holdsPictures(const QString& movie) {
    auto reader = VideoFrameReader::open(movie);
    if (!reader) return false;
    auto frame = (*reader)->nextFrame();
    return frame && *frame;
}

std::vector<GuideStep> usableSteps(const Guide& guide, const QString& guideFolder) {
    std::vector<GuideStep> usable;
    for (const GuideStep& step : guide.steps)
        if (!step.image || guideImagePath(guideFolder, *step.image)) usable.push_back(step);
    return usable;
}

std::optional<Interrupted> inspect(const QString& entry) {
    // A link in the staging folder leads out of it: what it leads to is no session of ours.
    if (entryAt(entry) != EntryKind::folder) return std::nullopt;
    // A capture still writing into it, in this process or another, is not interrupted.
    if (ProjectLibrary::isPackageHeld(entry)) return std::nullopt;
    auto marker = readMarker(entry);
    if (!marker) return std::nullopt;
    Interrupted session{entry, *marker, std::nullopt, 0, 0, false, false, std::nullopt};
    const QDir package(entry);
    const bool movie = entryInsideFolder(entry, recordingFileName) == EntryKind::file &&
                       QFileInfo(package.filePath(recordingFileName)).size() > 0;
    session.finished = movie && finishedProject(entry).has_value();
    // A journal can finish the recording once its first line, the project record, is whole.
    const auto journalProject = [&entry] {
        return entryInsideFolder(entry, sessionJournalFileName) == EntryKind::file &&
               SessionJournal::read(entry, SessionJournal::largestLine, SessionJournal::largestLine);
    };
    session.recording = movie && (session.finished || journalProject());
    if (entryInsideFolder(entry, sessionJournalFileName) == EntryKind::file)
        session.stopped = SessionJournal::readStopped(entry);
    const QString candidate = QFileInfo(entry).suffix() == guidePackageExtension
                                  ? entry
                                  : QDir(entry).filePath(QStringLiteral("Guide"));
    auto guide = sessionGuide(entry, candidate);
    if (!guide) return session;
    session.guideFolder = candidate;
    session.stepCount = int(usableSteps(guide->guide, candidate).size());
    session.stepsLeftOut = guide->leftOut;
    // Save Guide keeps a movie beside the steps only when it can be finished: otherwise the steps
    // are saved on their own.
    if (session.recording && !session.finished && session.stepCount > 0 && keepsVideo(session) &&
        !holdsPictures(package.filePath(recordingFileName)))
        session.recording = false;
    return session;
}

std::vector<Interrupted> scan(const QString& folder) {
    std::vector<Interrupted> found;
    const QDir dir(folder);
    if (!dir.exists()) return found;
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : entries)
        if (auto session = inspect(dir.filePath(name))) found.push_back(std::move(*session));
    std::stable_sort(found.begin(), found.end(), [](const Interrupted& a, const Interrupted& b) {
        return a.marker.started < b.marker.started;
    });
    return found;
}

void recoverGuide(const Interrupted& session, const QString& stagingFolder, const Mover& move,
                  std::function<void(std::expected<QString, QString>)> done) {
    auto fail = [&done](const QString& message) { done(std::unexpected(message)); };
    if (!session.guideFolder)
        return fail(
            tr("The file “%1” couldn’t be opened because there is no such file.").arg(guideDocumentName));
    // A recording that can be finished keeps its guide beside it, as its stop would have.
    if (keepsVideo(session)) return recoverRecording(session, move, std::move(done));
    auto found = sessionGuide(session.package, *session.guideFolder);
    if (!found) return fail(found.error().message);
    const QString& folder = *session.guideFolder;
    Guide& guide = found->guide;
    guide.steps = usableSteps(guide, folder);
    for (GuideStep& step : guide.steps)
        step.videoTime.reset();
    // A logo that is no file of the package (gone, or a link) is not the guide's.
    if (guide.branding.logo && !guideAssetPath(folder, *guide.branding.logo)) guide.branding.logo.reset();

    const bool guideOnly = QFileInfo(session.package).suffix() == guidePackageExtension;
    QString destination = session.package;
    if (guideOnly) {
        if (auto saved = saveGuide(guide, destination); !saved) return fail(saved.error().message);
        writeGuideThumbnail(guide, destination);
        keepOnlyTheGuide(destination, guide);
    } else {
        // A copy of what the guide names and nothing else, no link followed: the interrupted
        // package keeps its guide and marker until the new one is in place.
        auto made = makeGuidePackage(stagingFolder);
        if (!made) return fail(made.error().message);
        destination = *made;
        removeFolder(destination);
        if (auto copied = saveGuidePackageCopy(guide, folder, destination); !copied)
            return fail(copied.error().message);
    }
    auto dropCopy = [guideOnly, destination] {
        if (!guideOnly) removeFolder(destination);
    };
    const QString interrupted = session.package;
    move(destination, guide.displayTitle(), guidePackageExtension,
         [done, dropCopy, guideOnly, interrupted](std::expected<QString, PackageError> moved) {
             if (!moved) {
                 dropCopy();
                 done(std::unexpected(moved.error().message));
                 return;
             }
             // Only now that the guide is safely in place: the marker and the journal go, and with
             // a video session the interrupted package.
             removeMarker(*moved);
             if (guideOnly)
                 QFile::remove(QDir(*moved).filePath(sessionJournalFileName));
             else
                 removeFolder(interrupted);
             done(*moved);
         });
}

std::expected<QString, QString> finishRecording(const QString& package) {
    const QDir folder(package);
    const QString couldNot = tr("The interrupted recording could not be opened.");
    if (entryInsideFolder(package, recordingFileName) != EntryKind::file) return std::unexpected(couldNot);
    // Finished before (its move into the projects folder failed, or did not end): kept as it is.
    if (auto finished = finishedProject(package)) {
        if (entryInsideFolder(package, QLatin1String(PackageLayout::thumbnailFile)) == EntryKind::missing)
            ProjectLibrary::makeThumbnail(package, finished->duration);
        // Cut off before the guide beside it was saved with its steps' times: the journal still
        // holds them.
        if (entryInsideFolder(package, sessionJournalFileName) == EntryKind::file &&
            entryInsideFolder(package, QLatin1String(PackageLayout::guideFolder)) == EntryKind::folder)
            if (auto guide = finishGuideBeside(package, SessionJournal::read(package), finished->duration);
                !guide)
                return std::unexpected(guide.error());
        return finished->name;
    }
    auto journal = SessionJournal::read(package);
    if (!journal) return std::unexpected(couldNot);
    // The recording lasts as long as its movie, carried on by the journal's records that follow the
    // movie's end (a still screen writes few pictures), its last picture held until then.
    const QString movie = folder.filePath(recordingFileName);
    if (auto rewritten = rewriteAsOrdinaryMovie(
            movie, MovieContainer::quickTime,
            [&contents = *journal](double movieEnd) { return contents.recordedUntil(movieEnd); });
        !rewritten)
        return std::unexpected(rewritten.error().message);
    auto asset = MovieAsset::open(movie);
    if (!asset) return std::unexpected(asset.error().message);
    // What the movie now holds, held picture included: the project never outlasts it.
    const double duration = std::clamp(asset->duration(), 0.0, Project::longestDuration);

    Project project = *journal->project;
    project.duration = duration;
    project.cameraLead.reset();
    // Killed before the journal had the screen's start (in the first second): the movie stands on
    // its own times, and neither the camera nor the records can be placed on it.
    const std::optional<double> screenStart = journal->screenStart;
    const QString camera = folder.filePath(cameraFileName);
    if (QFileInfo::exists(camera)) {
        if (screenStart && journal->cameraStart && rewriteAsOrdinaryMovie(camera, MovieContainer::quickTime))
            project.cameraLead = *screenStart - *journal->cameraStart;
        else
            QFile::remove(camera); // nothing of it can be read or placed
    }
    PointerLog log;
    if (screenStart) {
        const PointerLog& raw = journal->records;
        log = PointerLog::assemble(raw.samples, raw.clicks, raw.shapes, raw.shapeChanges, raw.keys,
                                   raw.shortcuts, raw.scrolls, journal->pauses, *screenStart, duration);
        log.thinToReadLimit(duration);
    }
    if (auto written = writeFileAtomically(folder.filePath(pointerFileName), ProjectLibrary::encode(log));
        !written)
        return std::unexpected(written.error().message);
    if (auto written = writeFileAtomically(folder.filePath(projectFileName), ProjectLibrary::encode(project));
        !written)
        return std::unexpected(written.error().message);
    ProjectLibrary::makeThumbnail(package, duration);
    if (auto guide = finishGuideBeside(package, journal, duration); !guide)
        return std::unexpected(guide.error());
    // The journal stays until the package is in the projects folder: a move that fails leaves a
    // package that is offered again.
    return project.name;
}

void recoverRecording(const Interrupted& session, const Mover& move,
                      std::function<void(std::expected<QString, QString>)> done) {
    using Finished = std::expected<QString, QString>;
    auto* watcher = new QFutureWatcher<Finished>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcher<Finished>::finished, watcher,
                     [watcher, move, done, package = session.package] {
                         watcher->deleteLater();
                         const Finished name = watcher->result();
                         if (!name) return done(std::unexpected(name.error()));
                         move(package, *name, projectPackageExtension,
                              [done](std::expected<QString, PackageError> moved) {
                                  if (!moved) return done(std::unexpected(moved.error().message));
                                  removeMarker(*moved);
                                  QFile::remove(QDir(*moved).filePath(sessionJournalFileName));
                                  done(*moved);
                              });
                     });
    watcher->setFuture(QtConcurrent::run([package = session.package] { return finishRecording(package); }));
}

Offer offerFor(const Interrupted& session) {
    const QString started = mediumDateTime(session.marker.started);
    // Why the recording stopped, and where room is needed, in place of the quit.
    const auto stoppedBecause = [&session](const QString& stoppedOn) {
        const QString reason = quotedSentence(session.stopped->reason);
        QString text = stoppedOn + QStringLiteral(" ") + reason;
        if (session.stopped->noRoomIn)
            //: The folder a stopped recording lies in has no room left; %1 is its path
            text += QStringLiteral(" ") +
                    tr("There is no room left in “%1”.").arg(quotedText(*session.stopped->noRoomIn));
        return text;
    };
    if (session.finished || (session.stepCount == 0 && session.recording)) {
        if (!session.stopped)
            return {tr("A recording was interrupted"),
                    tr("Kavrel Nembor quit while recording on %1. What was recorded until then can be "
                       "opened.")
                        .arg(started),
                    {Answer::openRecording, Answer::remove, Answer::notNow}};
        return {
            tr("A recording was interrupted"),
            stoppedBecause(tr("Kavrel Nembor stopped recording on %1.").arg(started)) + QStringLiteral(" ") +
                (session.stopped->noRoomIn ? tr("Make room there, then open what was recorded until then.")
                                           : tr("What was recorded until then can be opened.")),
            {Answer::openRecording, Answer::remove, Answer::notNow}};
    }
    const bool guidePackage = QFileInfo(session.package).suffix() == guidePackageExtension;
    if (session.stepCount == 0 && guidePackage) {
        //: A guide capture was cut off before any step that can be saved
        const QString none = tr("No step captured until then can be saved.");
        const QString start = session.stopped
                                  ? stoppedBecause(tr("Kavrel Nembor stopped capturing on %1.").arg(started))
                                  : tr("Kavrel Nembor quit while capturing on %1.").arg(started);
        return {tr("A guide was interrupted"),
                start + QStringLiteral(" ") + none,
                {Answer::remove, Answer::notNow}};
    }
    if (session.stepCount == 0) {
        if (!session.stopped)
            return {tr("A recording was interrupted"),
                    tr("Kavrel Nembor quit while recording on %1. The recording could not be finished and "
                       "cannot be opened.")
                        .arg(started),
                    {Answer::remove, Answer::notNow}};
        return {tr("A recording was interrupted"),
                stoppedBecause(tr("Kavrel Nembor stopped recording on %1.").arg(started)) +
                    QStringLiteral(" ") + tr("The recording could not be finished and cannot be opened."),
                {Answer::remove, Answer::notNow}};
    }
    QString message;
    if (!session.stopped)
        message = tr("Kavrel Nembor quit while capturing on %1. The steps captured until then (%2) can be "
                     "saved as a guide.")
                      .arg(started)
                      .arg(session.stepCount);
    else
        message = stoppedBecause(tr("Kavrel Nembor stopped capturing on %1.").arg(started)) +
                  QStringLiteral(" ") +
                  (session.stopped->noRoomIn
                       ? tr("Make room there, then save the steps captured until then (%1) as a guide.")
                       : tr("The steps captured until then (%1) can be saved as a guide."))
                      .arg(session.stepCount);
    if (session.stepsLeftOut == 1)
        //: The steps captured are more than a guide holds; %1 is that most (10,000)
        message += QStringLiteral(" ") +
                   tr("A guide holds at most %L1 steps, so the last step captured is left out.")
                       .arg(Guide::maxSteps);
    else if (session.stepsLeftOut > 1)
        //: The steps captured are more than a guide holds; %1 is that most (10,000), %2 how many are left out
        message += QStringLiteral(" ") +
                   tr("A guide holds at most %L1 steps, so the last %L2 steps captured are left out.")
                       .arg(Guide::maxSteps)
                       .arg(session.stepsLeftOut);
    if (keepsVideo(session))
        //: Save Guide also finishes the video recorded with the guide and opens it as a project
        message += QStringLiteral(" ") +
                   tr("The video recorded until then is kept with the guide and opened as a project.");
    else if (session.marker.mode == QLatin1String("videoAndGuide"))
        message += QStringLiteral(" ") + tr("The video could not be finished and cannot be saved.");
    return {tr("A guide was interrupted"), message, {Answer::saveGuide, Answer::remove, Answer::notNow}};
}

QString buttonTitle(Answer answer) {
    switch (answer) {
    case Answer::saveGuide:
        return tr("Save Guide");
    case Answer::openRecording:
        return tr("Open Recording");
    case Answer::remove:
        return tr("Delete");
    case Answer::notNow:
        break;
    }
    return tr("Not Now");
}

namespace {

// Offers the sessions one after another; the state lives as long as the last callback.
struct LaunchCheck : std::enable_shared_from_this<LaunchCheck> {
    LaunchServices services;
    std::vector<Interrupted> sessions;
    bool recordingElsewhere = false; // another process's capture holds a package
    std::size_t next = 0;
    std::function<void()> done;

    void offerNext() {
        if (services.stagingProblem && services.showError)
            services.showError(*std::exchange(services.stagingProblem, {}));
        if (std::exchange(recordingElsewhere, false) && services.showError)
            services.showError(tr("A recording is running in another Kavrel Nembor. It is saved there "
                                  "when it stops, and is not offered here."));
        while (next < sessions.size()) {
            const Interrupted session = sessions[next++];
            const Answer answer = services.ask(offerFor(session));
            if (answer == Answer::remove) {
                removeFolder(session.package);
                continue;
            }
            if (answer == Answer::notNow) continue;
            auto self = shared_from_this();
            auto handled = [self](std::expected<QString, QString> saved) {
                if (!saved) {
                    if (self->services.showError) self->services.showError(saved.error());
                } else {
                    if (self->services.reloadLibrary) self->services.reloadLibrary();
                    const bool guide = QFileInfo(*saved).suffix() == guidePackageExtension;
                    const auto& open = guide ? self->services.openGuide : self->services.openProject;
                    if (open) open(*saved);
                }
                self->offerNext();
            };
            if (answer == Answer::openRecording)
                recoverRecording(session, services.move, handled);
            else
                recoverGuide(session, services.stagingFolder, services.move, handled);
            return;
        }
        if (done) std::exchange(done, {})();
    }
};

} // namespace

void checkAtLaunch(LaunchServices services, std::function<void()> done) {
    auto check = std::make_shared<LaunchCheck>();
    check->services = std::move(services);
    check->done = std::move(done);
    // The scan runs on the pool; its list comes back through the application's event loop.
    using Found = std::pair<std::vector<Interrupted>, bool>;
    auto* watcher = new QFutureWatcher<Found>(QCoreApplication::instance());
    QObject::connect(watcher, &QFutureWatcher<Found>::finished, watcher, [check, watcher] {
        watcher->deleteLater();
        std::tie(check->sessions, check->recordingElsewhere) = watcher->result();
        check->offerNext();
    });
    // What killed exports and copies left behind goes first; sessions, marked, stay for the offer.
    watcher->setFuture(QtConcurrent::run([folder = check->services.stagingFolder] {
        ProjectLibrary::clearStagingLeftovers(folder);
        return Found{scan(folder), !ProjectLibrary::heldPackages(folder).isEmpty()};
    }));
}

} // namespace nembor::SessionRecovery
