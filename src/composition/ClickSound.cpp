#include "composition/ClickSound.h"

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
    switch (sound) {
    case ClickSound::classic:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Classic Mouse");
    case ClickSound::office:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Office Mouse");
    case ClickSound::gaming:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Gaming Mouse");
    case ClickSound::ergonomic:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Ergonomic Mouse");
    case ClickSound::magic:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Magic Mouse");
    case ClickSound::trackpad:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Trackpad");
    case ClickSound::quiet:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Quiet Mouse");
    case ClickSound::studio:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Studio Click");
    case ClickSound::light:
        //: Click sound
        return QCoreApplication::translate("ClickSound", "Light Click");
    }
    return {};
}

QString detail(ClickSound sound) {
    switch (sound) {
    case ClickSound::classic:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "A desk mouse: a clear press and a softer release.");
    case ClickSound::office:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "An office mouse: a plain, even click.");
    case ClickSound::gaming:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "A gaming mouse: firm and crisp.");
    case ClickSound::ergonomic:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "A large ergonomic mouse: a full, solid click.");
    case ClickSound::magic:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "Apple's Magic Mouse: a short, bright click.");
    case ClickSound::trackpad:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "A MacBook trackpad: a short, low tap.");
    case ClickSound::quiet:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "A quiet mouse: only a soft tap.");
    case ClickSound::studio:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "A clean click recorded for tutorial videos.");
    case ClickSound::light:
        //: One-line description of a click sound
        return QCoreApplication::translate("ClickSound", "A light, bright click.");
    }
    return {};
}

} // namespace nembor
