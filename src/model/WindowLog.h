#pragma once

// The window log: where the other applications' windows were inside the captured area during a
// recording, stored compact as "windows.json". A hidden area follows a window with it.
//
// An immutable value; any thread may read or copy it.

#include "model/NormalizedBox.h"
#include "platform/core/Json.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nembor {

struct WindowLog {
    struct Window {
        std::int64_t id = 0; // 1, 2, 3 ... in order of first appearance, not the system's number
        NormalizedBox box;

        bool operator==(const Window&) const = default;
    };

    struct Snapshot {
        double time = 0;             // seconds of "recording.mov" from which this set holds
        std::vector<Window> windows; // front to back

        bool operator==(const Snapshot&) const = default;
    };

    double interval = 0.1;
    std::vector<Snapshot> snapshots; // in increasing time

    bool operator==(const WindowLog&) const = default;

    // The windows of the snapshot in force at t; the first snapshot reaches back to the start.
    std::vector<Window> windows(double t) const;
    // The topmost window whose box contains the point (edges included) at t.
    std::optional<Window> window(double x, double y, double t) const;

    // "windows.json": compact, box values rounded to five decimal places.
    QByteArray encoded() const;
    // Reads the snapshots straight from the bytes, one by one, with the rules of fromJson: the memory
    // needed stays with the log read.
    static JsonResult<WindowLog> decode(const QByteArray& bytes);
    // The same for the log of a recording `duration` seconds long: a file larger than such a
    // recording can produce (maxEncodedBytes) fails before it is parsed.
    static JsonResult<WindowLog> decode(const QByteArray& bytes, double duration);
    // Reads and decodes the file of a recording `duration` seconds long: a file larger than such a
    // recording can produce fails on its size, before anything is read.
    static JsonResult<WindowLog> read(const QString& path, double duration);

    // The most bytes the log of a recording `duration` seconds long can take: the logger notes
    // the windows at most ten times a second, each note far below bytesPerSecond / 10; a floor of a
    // mebibyte covers short recordings.
    static qint64 maxEncodedBytes(double duration);
    static constexpr qint64 bytesPerSecond = 32 * 1024;
};

// A window is stored as the array [id, x, y, width, height].
QJsonValue toJson(const WindowLog::Window& w);
// Exactly five numbers; the id is cut toward zero and must fit a 64-bit integer.
JsonResult<WindowLog::Window> fromJson(const QJsonValue& v, std::type_identity<WindowLog::Window>);
QJsonValue toJson(const WindowLog::Snapshot& s);
// "time" and "windows" are required; an unreadable window is dropped alone.
JsonResult<WindowLog::Snapshot> fromJson(const QJsonValue& v, std::type_identity<WindowLog::Snapshot>);
QJsonValue toJson(const WindowLog& log);
// "interval" and "snapshots" are required; an unreadable snapshot is dropped alone.
JsonResult<WindowLog> fromJson(const QJsonValue& v, std::type_identity<WindowLog>);

} // namespace nembor
