#pragma once

// One setting that settings synchronisation keeps in step: where its value lies in the sync file
// and how to read and store it. The engine knows nothing else about the setting.
//
// Threads: main thread only (read and write touch the user defaults).

#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

namespace nembor {

struct SyncedSetting {
    enum class Scope {
        shared, // under "settings": every system shares it
        system, // under this system's object in "system_settings"
    };

    QString key; // the sync key, such as "recording.countdown"
    Scope scope = Scope::shared;
    // The current value as plain JSON, or nothing.
    std::function<std::optional<QJsonValue>()> read;
    // Stores a value from the file, or ignores one that does not fit.
    std::function<void(const QJsonValue&)> write;
};

// Two plain JSON values compared as values: numbers by value (40 equals 40.0), texts, booleans,
// arrays and objects element by element. True and 1 differ.
bool sameJsonValue(const QJsonValue& a, const QJsonValue& b);

} // namespace nembor
