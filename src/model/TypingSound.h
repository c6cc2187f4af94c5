#pragma once

// The built-in typing sound sets. The stored value of a set (user default "typingSound") is its
// raw value; the folder of its sounds is "typing-" followed by it.

#include "platform/core/Json.h"

#include <QString>

namespace nembor {

enum class TypingSound {
    macbook,
    office,
    lowProfile,
    mechanical,
    tactile,
    clicky,
    silent,
    vintage,
    typewriter
};

constexpr auto jsonCases(std::type_identity<TypingSound>) {
    using T = TypingSound;
    return std::array{
        //: Typing sound
        JsonCase<T>{T::macbook, "macbook", QT_TRANSLATE_NOOP("TypingSound", "Laptop Keyboard"),
                    //: One-line description of a typing sound
                    QT_TRANSLATE_NOOP("TypingSound", "A laptop's flat, quiet keys.")},
        //: Typing sound
        JsonCase<T>{T::office, "office", QT_TRANSLATE_NOOP("TypingSound", "Office Keyboard"),
                    //: One-line description of a typing sound
                    QT_TRANSLATE_NOOP("TypingSound", "A full-size office keyboard.")},

        //: Typing sound
        JsonCase<T>{T::lowProfile, "lowprofile", QT_TRANSLATE_NOOP("TypingSound", "Low-Profile Mechanical"),
                    //: One-line description of a typing sound
                    QT_TRANSLATE_NOOP("TypingSound", "A low-profile mechanical keyboard: short and snappy.")},
        //: Typing sound
        JsonCase<T>{T::mechanical, "mechanical", QT_TRANSLATE_NOOP("TypingSound", "Mechanical"),
                    //: One-line description of a typing sound
                    QT_TRANSLATE_NOOP("TypingSound", "A mechanical keyboard with smooth, deep keys.")},

        //: Typing sound
        JsonCase<T>{T::tactile, "tactile", QT_TRANSLATE_NOOP("TypingSound", "Tactile Mechanical"),
                    //: One-line description of a typing sound
                    QT_TRANSLATE_NOOP("TypingSound", "A mechanical keyboard with a soft bump on every key.")},
        //: Typing sound
        JsonCase<T>{T::clicky, "clicky", QT_TRANSLATE_NOOP("TypingSound", "Clicky Mechanical"),
                    //: One-line description of a typing sound
                    QT_TRANSLATE_NOOP("TypingSound", "A clicky mechanical keyboard, bright and lively.")},

        //: Typing sound
        JsonCase<T>{
            T::silent, "silent", QT_TRANSLATE_NOOP("TypingSound", "Silent Mechanical"),
            //: One-line description of a typing sound
            QT_TRANSLATE_NOOP("TypingSound", "A mechanical keyboard with silent switches, soft and muted.")},
        //: Typing sound
        JsonCase<T>{T::vintage, "vintage", QT_TRANSLATE_NOOP("TypingSound", "Vintage Keyboard"),
                    //: One-line description of a typing sound
                    QT_TRANSLATE_NOOP("TypingSound", "An old desktop keyboard, full and rattly.")},

        //: Typing sound
        JsonCase<T>{T::typewriter, "typewriter", QT_TRANSLATE_NOOP("TypingSound", "Typewriter"),
                    //: One-line description of a typing sound
                    QT_TRANSLATE_NOOP("TypingSound", "A vintage typewriter.")}};
}

QString rawValue(TypingSound sound);
// The set of a stored raw value; nothing for an unknown one.
std::optional<TypingSound> typingSoundNamed(const QString& raw);
QString title(TypingSound sound);
QString detail(TypingSound sound);
QString folderName(TypingSound sound);

} // namespace nembor
