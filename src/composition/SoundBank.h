#pragma once

// Click and typing sounds: the chosen built-in sets and the user's own sound for each group, the
// sound events of a recording, the short variant files made from a source sound (so repeated
// clicks and keys never sound the same), their cache, and the spreading of events over lanes.
//
// Plain functions without state in memory; their state lives in the user defaults
// (SettingsStore::shared(), main thread) and in three folders: the "Sounds" resources, the user's
// own sounds in the application's data folder and the variants in the application's cache folder.
// Call them on the main thread. A variant file is written under a temporary name and renamed into
// place, so a cached file is complete or absent.

#include "composition/ClickSound.h"
#include "composition/TypingSound.h"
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
    static constexpr int cacheVersion = 9;
    static constexpr double variantRate = 48000;
    static constexpr int maxVariantSamples = 12000;

    using Group = SoundGroup;
    using Kind = SoundKind;

    // Why a sound or variant could not be had. The codes follow the file errors callers expect:
    // no source, nothing written, an unusable source.
    struct Error {
        enum class Code { noSuchFile, writeUnknown, readCorruptFile, readUnknown };
        Code code;
        QString message;
    };

    static Group group(Kind kind);
    static int variantCount(Kind kind);
    static std::span<const double> pitchRatios(Kind kind);
    static double loudnessTarget(Kind kind);
    // The level of a variant number: 1, 0.92, 1.05, 0.96, 1.02, 0.9, 1, 0.95 by variant mod 8.
    static double variantGain(int variant);

    // The chosen sets ("clickSound", "typingSound"; classic and mechanical when missing or unknown).
    static ClickSound currentClickSound();
    static TypingSound currentTypingSound();

    // Clicks (any button) and key presses inside the kept ranges, mapped to output time, sorted
    // stably, each with a variant that cycles through the kind's variants and the signature.
    // Key presses in a range played faster than 2.001 times make no sound.
    static std::vector<SoundEvent> makeEvents(const PointerLog& log, const EditMap& edits, bool clicks, bool typing);

    // Spreads events over max(count, 1) lanes: each event goes to the free lane (free from at most
    // its time) that has been free the longest, the lowest on ties, and keeps it for 0.25 s; an
    // event with no free lane is dropped.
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
    // "Sounds-v9" in the application's cache folder; older "Sounds-v…" folders there are removed
    // when it is first made.
    static QString cacheFolder();
    // "Sounds" in the application's data folder, made when missing.
    static QString customFolder();

    // A variant from the source at index variant mod sources: at most the first second, mixed to
    // mono, from just before its onset, resampled to 48 kHz with the kind's pitch, at most 0.25 s,
    // levelled to the kind's loudness, faded out over its last 10 ms. Empty for a silent source.
    static std::expected<std::vector<float>, Error> makeVariant(const QStringList& sources, Kind kind, int variant);
    // The same from decoded interleaved samples.
    static std::vector<float> makeVariant(std::span<const float> interleaved, int channels, double sampleRate,
                                          Kind kind, int variant);
    // Peak 10 ms RMS of the samples (48 kHz) after a 200 Hz high-pass.
    static double loudness(std::span<const float> samples);
    static std::expected<void, Error> writeVariant(std::span<const float> samples, const QString& target);
    // Removes the cached variants of an own sound file.
    static void removeVariants(const QString& ownSoundFile);

    static QString rawValue(Group group);
    static QString rawValue(Kind kind);
};

} // namespace nembor
