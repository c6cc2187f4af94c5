#include "model/ClickSound.h"

#include <QCoreApplication>

namespace nembor {

QString rawValue(ClickSound sound) {
    return QString::fromLatin1(jsonText(sound));
}

std::optional<ClickSound> clickSoundNamed(const QString& raw) {
    return jsonCaseNamed<ClickSound>(raw);
}

QString folderName(ClickSound sound) {
    return QStringLiteral("click-") + rawValue(sound);
}

QString title(ClickSound sound) {
    return caseTitle(sound, "ClickSound");
}

QString detail(ClickSound sound) {
    return caseHelp(sound, "ClickSound");
}

} // namespace nembor
