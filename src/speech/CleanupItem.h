#pragma once

// Proposed cuts of the pauses-and-filler-words cleanup: long silences between spoken words and
// hesitation sounds such as "um", found in timed words (detect), and the cuts the user keeps
// carried out on the cut list and the caption cues (apply). Both are pure functions of their
// inputs; any thread may call them. Every time is seconds of the recording (source time).

#include "model/ClosedRange.h"
#include "model/EditList.h"
#include "model/CaptionCue.h"
#include "model/CaptionWord.h"

#include <QString>
#include <QStringView>

#include <map>
#include <set>
#include <vector>

namespace nembor {

struct CleanupItem {
    // What is cut: a pause with the playing length of the whole silence it belongs to, or a
    // filler with the word as transcribed, trimmed of punctuation and spaces.
    struct Kind {
        enum class Case { pause, filler };

        Case type = Case::pause;
        double length = 0; // pause only
        QString word;      // filler only

        bool operator==(const Kind&) const = default;
        static Kind pause(double length) { return Kind{Case::pause, length, {}}; }
        static Kind filler(QString word) { return Kind{Case::filler, 0, std::move(word)}; }
    };

    Kind kind;
    ClosedRange range; // the source span to cut

    bool operator==(const CleanupItem&) const = default;

    bool isPause() const { return kind.type == Kind::Case::pause; }
    bool isFiller() const { return kind.type == Kind::Case::filler; }
    // "p" and the lower bound for a pause ("p12.5"), "f", the lower bound and the word for a
    // filler ("f3.0um"); the bound in its shortest form with at least one digit after the point.
    QString id() const;

    // Filler words by lower-case language code, already normalised.
    static const std::map<QString, std::vector<QString>>& fillerWords();
    // Fillers that are also ordinary words: they count only when they stand apart.
    static const std::set<QString>& ambiguousFillers();

    // The proposals, sorted by their lower bound (fillers before pauses at the same bound).
    // `activity`: windows around the user's actions (PointerLog::activityTimes) that pauses keep
    // out of; `threshold`: the shortest silence worth a proposal, in playing seconds.
    static std::vector<CleanupItem> detect(const std::vector<CaptionWord>& words, const QString& languageCode,
                                           const EditList& edits, const std::vector<ClosedRange>& activity,
                                           double threshold, double duration);

    struct Removal {
        EditList edits;
        std::vector<CaptionCue> cues;

        bool operator==(const Removal&) const = default;
    };
    // Leaves out every kept segment inside each item's range (the last kept segment always
    // stays) and takes filler words out of the cues: a cue left without words goes, others keep
    // their id and times with the text of the words that remain.
    static Removal apply(std::vector<CleanupItem> items, EditList edits, const std::vector<CaptionCue>& cues,
                         double duration);

    // Matching helpers.
    // Lower case, punctuation, symbols and white space trimmed from both ends, repeated Latin
    // letters collapsed ("Ummm," is "um").
    static QString normalized(QStringView text);
    // Every letter that repeats the one kept before it dropped, in any script.
    static QString collapsingRepeats(QStringView text);
    // Whether a normalised text is the filler: equal, or for text beyond the Latin range equal
    // once repeated letters are collapsed.
    static bool matches(const QString& normalizedText, const QString& filler);
};

} // namespace nembor
