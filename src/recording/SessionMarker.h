#pragma once

// The marker "session.json" that a running capture leaves in its package, so that a capture cut
// short by a quit or a crash is found again at the next launch. Writing and removing never report
// a failure: a missing marker only means the session is not offered again.
//
// Runs on the caller's thread (the recording controller's main thread).

#include "model/CaptureMode.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace nembor::SessionRecovery {

struct Marker {
    QString mode;      // the raw value of the session's CaptureMode; any text when read
    QDateTime started; // when the session's package was made, UTC, whole seconds in the file
};

// Writes {"mode","started"} compactly and atomically into the package's "session.json".
void writeMarker(CaptureMode mode, const QDateTime& started, const QString& packagePath);
// Deletes the package's "session.json"; a missing file or a failure changes nothing.
void removeMarker(const QString& packagePath);
// The package's marker; none when there is no file or it cannot be read (a member missing, a
// date with fractional seconds or in another form).
std::optional<Marker> readMarker(const QString& packagePath);

} // namespace nembor::SessionRecovery
