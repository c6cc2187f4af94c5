#include "model/TypingSound.h"

#include <QCoreApplication>

namespace nembor {

QString rawValue(TypingSound sound) {
    return QString::fromLatin1(jsonText(sound));
}

std::optional<TypingSound> typingSoundNamed(const QString& raw) {
    return jsonCaseNamed<TypingSound>(raw);
}

QString folderName(TypingSound sound) {
    return QStringLiteral("typing-") + rawValue(sound);
}

QString title(TypingSound sound) {
    return caseTitle(sound, "TypingSound");
}

QString detail(TypingSound sound) {
    return caseHelp(sound, "TypingSound");
}

} // namespace nembor
