#pragma once

// The settings file that several computers share through a folder the user chooses:
// "<folder>/Kavrel Settings/<app id>.json", one JSON object:
//
//     "format"           1, the layout version
//     "app"              the app id whose settings these are
//     "modified"         the time of the last write, "2025-03-01T09:30:00Z"
//     "writer"           {"system", "version", "sync_id"} of the last writer
//     "settings"         the settings every system shares, sync key to value
//     "system_settings"  {"linux": {...}, "mac": {...}, "windows": {...}}, one object per system
//
// Keys this edition does not know, at the top level and inside "writer", "settings" and
// "system_settings", survive every write. Reading and building are plain functions; the sync
// engine (SettingsSync) decides when the file is read and written.
//
// Any thread may call these.

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <optional>

namespace nembor::SettingsSyncFile {

// The folder inside the chosen one that holds the file.
inline constexpr char folderName[] = "Kavrel Settings";
// The layout version this edition reads and writes.
inline constexpr int currentFormat = 1;
// Files above this size are not read.
inline constexpr qint64 maximumBytes = qint64(16) << 20;

// What a successful read gives.
struct Contents {
    QJsonObject root;                  // the whole top-level object, every key included
    std::optional<QDateTime> modified; // "modified", when it is a date
};

// Why a file could not be read. None carries a sentence: every one reaches the user as the same
// sync status.
enum class ReadError {
    unreadable,  // not JSON, or the top level is not an object
    otherApp,    // "app" names another application
    newerFormat, // "format" is newer than this edition knows
};

// "<folder>/Kavrel Settings"
QString folderURL(const QString& chosenFolder);
// "<folder>/Kavrel Settings/<appID>.json"
QString url(const QString& chosenFolder, const QString& appID);

// Checks the bytes in this order: JSON object, the app, the format; then reads "modified".
std::expected<Contents, ReadError> read(const QByteArray& bytes, const QString& appID);

// An internet date-time with a zone ("Z" or an offset), with or without fractional seconds; nothing
// for anything else, text or not.
std::optional<QDateTime> parseModified(const QJsonValue& value);

// The time a write stores: now cut to the whole second, or, when the file already holds that time
// or a later one, the file's time cut to the whole second plus one second. So every write is later
// than the one it replaces, whatever this computer's clock says.
QDateTime chooseModified(const QDateTime& now, const std::optional<QDateTime>& previous);

// The new top-level object: the previous one (empty when there was no readable file) with the
// format, app, modified time and writer set, the shared values laid over "settings" and the system
// values over this system's object in "system_settings". Never fails; the values must be plain
// JSON (no null, no number that is not finite).
QJsonObject write(const QJsonObject& previous, const QString& appID, const QJsonObject& sharedValues,
                  const QJsonObject& systemValues, const QDateTime& modified, const QString& version,
                  const QString& syncID);

// The stored text: indented, keys sorted at every level, slashes not escaped.
QByteArray encode(const QJsonObject& root);

} // namespace nembor::SettingsSyncFile
