#include "platform/speech/SpeechLocale.h"

#include <unicode/uloc.h>

#include <array>

namespace nembor {

namespace {

constexpr int bufferSize = ULOC_FULLNAME_CAPACITY + ULOC_KEYWORD_AND_VALUES_CAPACITY;

// The ICU form ("en_US") of a tag or POSIX identifier; empty when it cannot be read.
QByteArray icuIdentifier(const QString& identifier) {
    QByteArray tag = identifier.trimmed().toUtf8();
    const qsizetype encoding = tag.indexOf('.'); // "en_US.UTF-8"
    if (encoding >= 0) tag.truncate(encoding);
    tag.replace('_', '-');
    if (tag.isEmpty()) return {};
    std::array<char, bufferSize> out{};
    UErrorCode status = U_ZERO_ERROR;
    int32_t parsed = 0;
    uloc_forLanguageTag(tag.constData(), out.data(), int32_t(out.size()), &parsed, &status);
    if (U_FAILURE(status)) return {};
    return QByteArray(out.data());
}

template <class F> QString part(const QByteArray& icu, F&& get) {
    std::array<char, ULOC_FULLNAME_CAPACITY> out{};
    UErrorCode status = U_ZERO_ERROR;
    get(icu.constData(), out.data(), int32_t(out.size()), &status);
    if (U_FAILURE(status)) return {};
    return QString::fromLatin1(out.data());
}

} // namespace

SpeechLocale SpeechLocale::fromIdentifier(const QString& identifier) {
    const QByteArray icu = icuIdentifier(identifier);
    if (icu.isEmpty()) return {};
    SpeechLocale locale;
    locale.language = part(icu, uloc_getLanguage).toLower();
    if (locale.language.isEmpty() || locale.language == QLatin1String("und")) return {};
    locale.script = part(icu, uloc_getScript);
    locale.region = part(icu, uloc_getCountry).toUpper();
    return locale;
}

QString SpeechLocale::identifier() const {
    if (language.isEmpty()) return {};
    QString tag = language;
    if (!script.isEmpty()) tag += QLatin1Char('-') + script;
    if (!region.isEmpty()) tag += QLatin1Char('-') + region;
    return tag;
}

QString SpeechLocale::likelyRegion(const QString& languageCode) {
    const QByteArray icu = icuIdentifier(languageCode);
    if (icu.isEmpty()) return {};
    std::array<char, bufferSize> maximal{};
    UErrorCode status = U_ZERO_ERROR;
    uloc_addLikelySubtags(icu.constData(), maximal.data(), int32_t(maximal.size()), &status);
    if (U_FAILURE(status)) return {};
    return part(QByteArray(maximal.data()), uloc_getCountry).toUpper();
}

QString SpeechLocale::displayName(const QString& identifier, const QString& displayLocale) {
    const QByteArray icu = icuIdentifier(identifier);
    if (icu.isEmpty()) return identifier;
    const QByteArray in = icuIdentifier(displayLocale);
    const SpeechLocale parts = fromIdentifier(identifier);
    std::array<UChar, 256> name{};
    UErrorCode status = U_ZERO_ERROR;
    // ICU answers an unknown language with its code; that is no name.
    int32_t length =
        uloc_getDisplayLanguage(icu.constData(), in.constData(), name.data(), int32_t(name.size()), &status);
    if (U_FAILURE(status) || length <= 0 ||
        QString::fromUtf16(name.data(), length).compare(parts.language, Qt::CaseInsensitive) == 0)
        return identifier;
    status = U_ZERO_ERROR;
    length = uloc_getDisplayName(icu.constData(), in.constData(), name.data(), int32_t(name.size()), &status);
    if (U_FAILURE(status) || length <= 0) return identifier;
    return QString::fromUtf16(name.data(), std::min<int32_t>(length, int32_t(name.size())));
}

} // namespace nembor
