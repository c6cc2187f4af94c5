#include "composition/TypingSound.h"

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
    switch (sound) {
    case TypingSound::macbook:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "MacBook");
    case TypingSound::office:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "Office Keyboard");
    case TypingSound::lowProfile:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "Low-Profile Mechanical");
    case TypingSound::mechanical:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "Mechanical");
    case TypingSound::tactile:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "Tactile Mechanical");
    case TypingSound::clicky:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "Clicky Mechanical");
    case TypingSound::silent:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "Silent Mechanical");
    case TypingSound::vintage:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "Vintage Keyboard");
    case TypingSound::typewriter:
        //: Typing sound
        return QCoreApplication::translate("TypingSound", "Typewriter");
    }
    return {};
}

QString detail(TypingSound sound) {
    switch (sound) {
    case TypingSound::macbook:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound", "A MacBook's flat, quiet keys.");
    case TypingSound::office:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound", "A full-size office keyboard.");
    case TypingSound::lowProfile:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound",
                                           "A low-profile mechanical keyboard: short and snappy.");
    case TypingSound::mechanical:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound", "A mechanical keyboard with smooth, deep keys.");
    case TypingSound::tactile:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound",
                                           "A mechanical keyboard with a soft bump on every key.");
    case TypingSound::clicky:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound", "A clicky mechanical keyboard, bright and lively.");
    case TypingSound::silent:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound",
                                           "A mechanical keyboard with silent switches, soft and muted.");
    case TypingSound::vintage:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound", "An old desktop keyboard, full and rattly.");
    case TypingSound::typewriter:
        //: One-line description of a typing sound
        return QCoreApplication::translate("TypingSound", "A vintage typewriter.");
    }
    return {};
}

} // namespace nembor
