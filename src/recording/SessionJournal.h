#pragma once

// The running account of a session, kept in its package while it records so that a session cut
// off by a crash, a kill or a full disk can still be made into a project or a guide. A video
// session's journal holds the project record as it starts, the capture-clock times of the screen
// and camera movies' first frames, the pauses so far, and the pointer, cursor and key records as
// they come (raw, on the capture clock). The session's guide steps, in a guide capture and in a
// video with guide alike, go in each as it is added, before "guide.json" is saved with it, so
// that no step is lost where that file can no longer be written or a kill cuts its save short.
// Each entry is one line of JSON appended and handed to the system at once, so a kill loses at
// most the entries not yet written; a torn last line is skipped on reading. A session saved
// normally removes it.
//
// Reading keeps within what the recorder can write: a line longer than largestLine is skipped
// (and never held whole in memory), and reading stops after largestJournal bytes, the most a day
// of recording writes.
//
// Threads: a journal is written by one thread at a time; reading runs on any thread.

#include "model/Guide.h"
#include "model/GuideStep.h"
#include "model/PauseTimeline.h"
#include "model/PointerLog.h"
#include "model/Project.h"

#include <QFile>
#include <QSet>
#include <QString>
#include <QUuid>

#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace nembor {

inline const QString sessionJournalFileName = QStringLiteral("session-log.jsonl");

class SessionJournal {
public:
    // Creates (or empties) the journal in the package, keeping `room` bytes allocated past its end.
    static std::expected<std::unique_ptr<SessionJournal>, QString> create(const QString& package,
                                                                          qint64 room = keptRoom);

    void writeProject(const Project& project);
    void writeScreenStart(double time);
    void writeCameraStart(double time);
    void writePauses(const std::vector<PauseTimeline::Pause>& pauses);
    // Records made since the last call, times on the capture clock.
    void writeRecords(const PointerLog& records);
    // A guide step as it was added to the guide being captured, with the capture-clock time it was
    // asked for (which places a step captured with a video in the movie).
    void writeStep(const GuideStep& step, std::optional<double> time = std::nullopt);
    // The steps of the package's journal that `known` lacks, each once, in the order written, at
    // most `limit` of them; a line that does not read as a step is passed over. Empty without a
    // journal.
    struct Steps {
        std::vector<GuideStep> steps;
        qint64 leftOut = 0; // such steps beyond the limit
        // The capture-clock time of each step read or known, where its line gives a finite one.
        std::map<QUuid, double> times;
    };
    static Steps readSteps(const QString& package, QSet<QUuid> known = {}, qint64 limit = Guide::maxSteps);

    // Why a recording stopped before it could be finished (its movie could not be written on): the
    // failure's sentence, and the folder that has no room left when that is why.
    struct Stopped {
        QString reason;
        std::optional<QString> noRoomIn;
        bool operator==(const Stopped&) const = default;
    };
    // Written when the session ends without being finished. Room for it is kept past the end of
    // the journal as it grows, so that it is written on a disk that has just become full.
    void writeStopped(const Stopped& stopped);
    // The last such line in the journal's final stretch (it is followed by at most the records of
    // the last second); none when the journal has none, as one cut off by a kill.
    static std::optional<Stopped> readStopped(const QString& package);
    // The room kept past the end of the journal, and the stretch readStopped reads. A guide
    // capture's journal keeps more: a step's line takes about 0.5 KiB, so that a disk full from
    // the capture's first step keeps about a hundred steps and the line of why it stopped.
    static constexpr qint64 keptRoom = 16 * 1024;
    static constexpr qint64 guideKeptRoom = 64 * 1024;
    static constexpr qint64 stoppedStretch = qint64(1) << 20;

    struct Contents {
        std::optional<Project> project;
        std::optional<double> screenStart;
        std::optional<double> cameraStart;
        std::vector<PauseTimeline::Pause> pauses;
        PointerLog records;    // every list joined in the order written
        int skippedLines = 0;  // lines longer than the reader takes
        bool cutShort = false; // reading stopped at its limit before the end of the journal

        // Where the recording ends by the movie and the journal together, given where the movie's
        // own tracks end (seconds): that end, carried on by the records that follow it (seconds
        // after the screen's start, the paused time left out) as long as none comes more than
        // largestRecordGap after the one before; at most a day. A record far beyond its
        // neighbours carries nothing; without a screen start the movie's end stands alone.
        double recordedUntil(double movieEnd) const;
    };

    // The longest stretch without a record that still joins the records after it to the
    // recording: a person may leave the pointer and the keys alone for a while, but a record a
    // minute beyond every other one is no account of the recording.
    static constexpr double largestRecordGap = 60;

    // The longest line read: a project record, or over a minute of the busiest pointer records.
    static constexpr qint64 largestLine = qint64(16) << 20;
    // The most read of one journal: the pointer records of a day, and room for the other lines.
    static qint64 largestJournal();

    // What the package's journal holds; none without a journal or without its project entry.
    static std::optional<Contents> read(const QString& package);
    // The same with other limits, for tests.
    static std::optional<Contents> read(const QString& package, qint64 maxLineBytes, qint64 maxBytes);

private:
    SessionJournal(std::unique_ptr<QFile> file, qint64 room) : file_(std::move(file)), room_(room) {}
    void writeLine(const QByteArray& line);
    // Keeps the journal's room allocated past the end of the file (where the file system allows it).
    void keepRoom();
    std::unique_ptr<QFile> file_;
    qint64 room_ = keptRoom;
};

} // namespace nembor
