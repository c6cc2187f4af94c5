#pragma once

// The variant files of click and key sounds, made on first use and kept in "Sounds-v<version>" in
// the application's cache folder. A variant file is written under a temporary name and renamed
// into place, so a cached file is complete or absent. Touches only files; callable from any
// thread, though the sound bank calls it on the main one.

#include "composition/SoundError.h"
#include "model/SoundKind.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace nembor {

class SoundVariantCache {
public:
    static constexpr int version = 9;

    // "Sounds-v9" in the application's cache folder; older "Sounds-v…" folders there are removed
    // when it is first made.
    static QString folder();
    // The cached file "<prefix>-<kind>-<variant>.caf", made from the sources when missing.
    static std::expected<QString, SoundError> file(const QString& prefix, const QStringList& sources,
                                                   SoundKind kind, int variant);
    // The samples of a variant file (48 kHz mono); nothing when it cannot be read.
    static std::optional<std::vector<float>> samples(const QString& file);
    static std::expected<void, SoundError> write(std::span<const float> samples, const QString& target);
    // Removes the cached variants whose names start with "<prefix>-".
    static void removeWithPrefix(const QString& prefix);
};

} // namespace nembor
