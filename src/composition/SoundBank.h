#pragma once

// Click and typing sounds: the chosen built-in sets and the user's own sound for each group, and
// the doors to the work on them: the sound events of a recording and their lanes (SoundSchedule),
// the short variants made from a source sound (SoundVariant) and their cache (SoundVariantCache).
//
// Plain functions without state in memory; their state lives in the user defaults
// (SettingsStore::shared(), main thread) and in three folders: the "Sounds" resources, the user's
// own sounds in the application's data folder and the variants in the application's cache folder.
// Call them on the main thread.

#include "model/ClickSound.h"
#include "composition/SoundError.h"
#include "composition/SoundVariant.h"
#include "composition/SoundVariantCache.h"
#include "model/TypingSound.h"
#include "model/SoundKind.h"
#include "platform/core/Json.h"

#include <QString>
#include <QStringList>

#include <expected>
#include <optional>
#include <span>
#include <vector>

namespace nembor {

struct EditMap;
struct PointerLog;
struct SoundEvent;

class SoundBank {
public:
    static constexpr int cacheVersion = SoundVariantCache::version;
    static constexpr double variantRate = SoundVariant::rate;
    static constexpr int maxVariantSamples = SoundVariant::maxSamples;

    using Group = SoundGroup;
    using Kind = SoundKind;

    using Error = SoundError;

    static Group group(Kind kind);
    static int variantCount(Kind kind);
    static std::span<const double> pitchRatios(Kind kind);
    static double loudnessTarget(Kind kind);
    // The level of a variant number: 1, 0.92, 1.05, 0.96, 1.02, 0.9, 1, 0.95 by variant mod 8.
    static double variantGain(int variant);

    // The chosen sets ("clickSound", "typingSound"; classic and mechanical when missing or unknown).
    static ClickSound currentClickSound();
    static TypingSound currentTypingSound();

    // SoundSchedule's events, with the current signature.
    static std::vector<SoundEvent> makeEvents(const PointerLog& log, const EditMap& edits, bool clicks,
                                              bool typing);

    // SoundSchedule::lanes.
    static std::vector<std::vector<SoundEvent>> lanes(std::span<const SoundEvent> events, int count);

    // The variant file of a kind and variant, made and cached on first use. With setFolder the
    // variant comes from that built-in set; without, from the group's own sound or chosen set.
    static std::expected<QString, Error> variantURL(Kind kind, int variant,
                                                    const std::optional<QString>& setFolder = std::nullopt);
    // The samples of a variant file (48 kHz mono); nothing when it cannot be had or read, which
    // leaves that one sound silent.
    static std::optional<std::vector<float>> variantSamples(Kind kind, int variant);

    // "v9-<click set>-<typing set>-<own click sound or built-in>-<own typing sound or built-in>".
    static QString signature();

    // The group's own sound file, when the defaults name one (a plain file name) that exists.
    static std::optional<QString> customSoundURL(Group group);
    // The name the user's chosen file had, when the group has an own sound.
    static std::optional<QString> customSoundName(Group group);
    // Checks the file can make a variant, copies it in as the group's own sound, and replaces the
    // group's previous own sound.
    static std::expected<void, Error> importCustomSound(const QString& file, Group group);
    static void removeCustomSound(Group group);

    // The ".caf" files of a built-in set's folder, sorted by name with numbers by value.
    static QStringList sourceFiles(const QString& setFolder);
    // SoundVariantCache::folder.
    static QString cacheFolder();
    // "Sounds" in the application's data folder, made when missing.
    static QString customFolder();

    // SoundVariant::make, ::loudness; SoundVariantCache::write.
    static std::expected<std::vector<float>, Error> makeVariant(const QStringList& sources, Kind kind,
                                                                int variant);
    static std::vector<float> makeVariant(std::span<const float> interleaved, int channels, double sampleRate,
                                          Kind kind, int variant);
    static double loudness(std::span<const float> samples);
    static std::expected<void, Error> writeVariant(std::span<const float> samples, const QString& target);
    // Removes the cached variants of an own sound file.
    static void removeVariants(const QString& ownSoundFile);

    static QString rawValue(Group group);
    static QString rawValue(Kind kind);
};

} // namespace nembor
