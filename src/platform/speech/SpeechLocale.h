#pragma once

// Locale identifiers as the speech layer needs them: their parts, their BCP-47 form, the likely
// region of a language and a name to show. Backed by ICU's locale data. Plain functions on
// values; any thread may call them.

#include <QString>

namespace nembor {

struct SpeechLocale {
    QString language; // lower-case ISO 639 code such as "en"; empty when the identifier has none
    QString script;   // such as "Hant"; empty when absent
    QString region;   // such as "US" or "419"; empty when absent

    bool operator==(const SpeechLocale&) const = default;

    // Reads a BCP-47 tag ("en-US", "zh-Hant-TW") or a POSIX-style identifier ("en_US"); an
    // identifier that names no language gives empty parts.
    static SpeechLocale fromIdentifier(const QString& identifier);

    // The BCP-47 tag of the parts ("en-US"); empty when there is no language.
    QString identifier() const;

    // The region that a language alone most likely stands for ("US" for "en", "BR" for "pt"),
    // from the likely-subtags data; empty when the data has none.
    static QString likelyRegion(const QString& language);

    // The name of the locale in the language of `displayLocale` ("English (United States)"), or
    // the identifier itself when there is no name for its language.
    static QString displayName(const QString& identifier, const QString& displayLocale);
};

} // namespace nembor
