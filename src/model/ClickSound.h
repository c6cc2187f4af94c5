#pragma once

// The built-in click sound sets. The stored value of a set (user default "clickSound") is its
// raw value; the folder of its sounds is "click-" followed by it.

#include "platform/core/Json.h"

#include <QString>

namespace nembor {

enum class ClickSound { classic, office, gaming, ergonomic, magic, trackpad, quiet, studio, light };

constexpr auto jsonCases(std::type_identity<ClickSound>) {
    using C = ClickSound;
    return std::array{
        //: Click sound
        JsonCase<C>{C::classic, "classic", QT_TRANSLATE_NOOP("ClickSound", "Classic Mouse"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "A desk mouse: a clear press and a softer release.")},
        //: Click sound
        JsonCase<C>{C::office, "office", QT_TRANSLATE_NOOP("ClickSound", "Office Mouse"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "An office mouse: a plain, even click.")},

        //: Click sound
        JsonCase<C>{C::gaming, "gaming", QT_TRANSLATE_NOOP("ClickSound", "Gaming Mouse"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "A gaming mouse: firm and crisp.")},
        //: Click sound
        JsonCase<C>{C::ergonomic, "ergonomic", QT_TRANSLATE_NOOP("ClickSound", "Ergonomic Mouse"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "A large ergonomic mouse: a full, solid click.")},

        //: Click sound
        JsonCase<C>{C::magic, "magic", QT_TRANSLATE_NOOP("ClickSound", "Slim Mouse"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "A slim, flat mouse: a short, bright click.")},
        //: Click sound
        JsonCase<C>{C::trackpad, "trackpad", QT_TRANSLATE_NOOP("ClickSound", "Laptop Trackpad"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "A laptop's trackpad: a short, low tap.")},

        //: Click sound
        JsonCase<C>{C::quiet, "quiet", QT_TRANSLATE_NOOP("ClickSound", "Quiet Mouse"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "A quiet mouse: only a soft tap.")},
        //: Click sound
        JsonCase<C>{C::studio, "studio", QT_TRANSLATE_NOOP("ClickSound", "Studio Click"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "A clean click recorded for tutorial videos.")},

        //: Click sound
        JsonCase<C>{C::light, "light", QT_TRANSLATE_NOOP("ClickSound", "Light Click"),
                    //: One-line description of a click sound
                    QT_TRANSLATE_NOOP("ClickSound", "A light, bright click.")}};
}

QString rawValue(ClickSound sound);
// The set of a stored raw value; nothing for an unknown one.
std::optional<ClickSound> clickSoundNamed(const QString& raw);
QString title(ClickSound sound);
QString detail(ClickSound sound);
QString folderName(ClickSound sound);

} // namespace nembor
