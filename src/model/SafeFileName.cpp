#include "model/SafeFileName.h"

#include "platform/text/TextCharacters.h"

#include <QCoreApplication>

#include <algorithm>

namespace nembor {

namespace {

bool isLineBreak(char32_t c) {
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isControl(char32_t c) {
    return c <= 0x1F || c == 0x7F;
}

// Tab and the space separators (category Zs); trimmed from both ends.
bool isEndBlank(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// The text cut at a character boundary to at most `budget` bytes of UTF-8.
QString cutToBytes(QString name, qsizetype budget) {
    if (name.toUtf8().size() <= budget) return name;
    qsizetype bytes = 0;
    qsizetype cut = 0;
    for (const TextRange& r : characterRanges(name)) {
        const qsizetype size = QStringView(name).mid(r.start, r.length).toUtf8().size();
        if (bytes + size > budget) break;
        bytes += size;
        cut = r.end();
    }
    name.truncate(cut);
    return name;
}

} // namespace

QString withNameSuffix(const QString& base, const QString& suffix) {
    const qsizetype room = std::max<qsizetype>(0, kSafeFileNameMaxBytes - suffix.toUtf8().size());
    return cutToBytes(base, room) + suffix;
}

QString safeFileName(const QString& text) {
    QString name;
    name.reserve(text.size());
    for (const TextRange& r : characterRanges(text)) {
        const QStringView character = QStringView(text).mid(r.start, r.length);
        // Whole characters are compared: a colon with a combining mark is no colon.
        if (character == u":") {
            name += u'.';
        } else if (character.size() == 1 && QStringView(u"/\\*?\"<>|").contains(character.front())) {
            name += u'-';
        } else {
            const char32_t first = firstScalar(character);
            if (isLineBreak(first) || first == u'\t')
                name += u' ';
            else if (isControl(first))
                name += u'-';
            else
                name += character;
        }
    }

    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && isEndBlank(name[begin]))
        ++begin;
    while (end > begin && isEndBlank(name[end - 1]))
        --end;
    name = name.mid(begin, end - begin);

    // Leading full stops go one at a time; blanks that come to the front stay.
    qsizetype dots = 0;
    while (dots < name.size() && name[dots] == u'.') {
        const auto next = characterRanges(QStringView(name).mid(dots, 2));
        if (next.empty() || next.front().length != 1) break; // a full stop carrying a combining mark
        ++dots;
    }
    name.remove(0, dots);

    name = cutToBytes(name, kSafeFileNameMaxBytes);

    if (name.isEmpty()) {
        //: Name of a file or project whose typed name leaves nothing usable
        return QCoreApplication::translate("SafeFileName", "Untitled");
    }
    return name;
}

QString fileName(const QString& name, OutputPreset preset) {
    const QString base = safeFileName(name);
    switch (preset) {
    case OutputPreset::landscape1080:
        return base;
    case OutputPreset::landscape4K:
        return withNameSuffix(base, QStringLiteral(" (4K)"));
    case OutputPreset::vertical1080:
        //: Export: suffix of the file name of a vertical export
        return withNameSuffix(base, QStringLiteral(" (") +
                                        QCoreApplication::translate("OutputPreset", "Vertical") + u')');
    case OutputPreset::square1080:
        // The format choice's own label, colons made "x" after translation so the words stay.
        return withNameSuffix(base, QStringLiteral(" (") +
                                        label(OutputPreset::square1080).replace(u':', u'x') + u')');
    }
    return base;
}

QString withoutExtension(const QString& name, const QString& extension) {
    const QString ending = QLatin1Char('.') + extension;
    if (extension.isEmpty() || name.size() <= ending.size() || !name.endsWith(ending, Qt::CaseInsensitive))
        return name;
    return name.left(name.size() - ending.size());
}

} // namespace nembor
