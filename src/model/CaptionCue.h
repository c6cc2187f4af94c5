#pragma once

// One caption line with the timed words it was built from, and what reading a cue needs: its
// timed words after an edit, display widths and joined texts. Building cues from recognised words
// and their SubRip text live with the speech code (speech/Captions.h). Plain values and pure
// functions: any thread may call them.

#include "platform/core/Json.h"
#include "model/CaptionWord.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace nembor {

struct CaptionCue {
    // A timed word inside a cue; the same four fields as CaptionWord.
    struct Word {
        QString text;
        double start = 0;
        double end = 0;
        bool spaceBefore = false;

        bool operator==(const Word&) const = default;

        static Word from(const CaptionWord& w) { return Word{w.text, w.start, w.end, w.spaceBefore}; }
        CaptionWord toCaptionWord() const { return CaptionWord{text, start, end, spaceBefore}; }
    };

    QUuid id;         // kept through edits
    double start = 0; // source seconds
    double end = 0;
    QString text; // the user may edit it
    std::optional<std::vector<Word>> words;

    bool operator==(const CaptionCue&) const = default;

    // How much longer than its last word a cue stays up, at most.
    static constexpr double hold = 0.4;

    // The cue's words when they still spell its text; otherwise its text split into words that
    // share the cue's time by display width.
    static std::vector<CaptionWord> timedWords(const CaptionCue& cue);

    // Display width: each user-perceived character counts 1, or 2 when it is wide (CJK, Hangul,
    // full-width forms).
    static qsizetype displayWidth(QStringView text);
    // The words' texts in order, one space before each word that wants one, never at the front.
    static QString joinedText(std::span<const CaptionWord> words);
    static QString joinedText(std::span<const Word> words);
    // The characters (start, end excluded) that each word takes in the joined text.
    static std::vector<std::pair<qsizetype, qsizetype>> wordRanges(std::span<const CaptionWord> words);
};

inline QJsonValue toJson(const CaptionCue::Word& w) {
    return JsonObjectWriter()
        .set("text", w.text)
        .set("start", w.start)
        .set("end", w.end)
        .set("spaceBefore", w.spaceBefore);
}

inline JsonResult<CaptionCue::Word> fromJson(const QJsonValue& v, std::type_identity<CaptionCue::Word>) {
    JsonObjectReader r(v);
    CaptionCue::Word w;
    w.text = r.required<QString>("text");
    w.start = r.required<double>("start");
    w.end = r.required<double>("end");
    w.spaceBefore = r.required<bool>("spaceBefore");
    return r.result(std::move(w));
}

inline QJsonValue toJson(const CaptionCue& c) {
    return JsonObjectWriter()
        .set("id", c.id)
        .set("start", c.start)
        .set("end", c.end)
        .set("text", c.text)
        .set("words", c.words);
}

// "id", "start", "end" and "text" are required. "words" may be missing or null (no list); a word
// that cannot be read costs only that word, so the line and its other words survive (the cue then
// shares its time afresh, as for an edited text).
inline JsonResult<CaptionCue> fromJson(const QJsonValue& v, std::type_identity<CaptionCue>) {
    JsonObjectReader r(v);
    CaptionCue c;
    c.id = r.required<QUuid>("id");
    c.start = r.required<double>("start");
    c.end = r.required<double>("end");
    c.text = r.required<QString>("text");
    if (r.has("words")) {
        if (!r.raw("words").isArray())
            r.fail(jsonTypeError("a list").within(QStringLiteral("words")));
        else
            c.words = JsonObjectReader::lossyListOf<CaptionCue::Word>(r.raw("words").toArray());
    }
    return r.result(std::move(c));
}

} // namespace nembor
