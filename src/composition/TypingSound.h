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
    return std::array{JsonCase<T>{T::macbook, "macbook"},       JsonCase<T>{T::office, "office"},
                      JsonCase<T>{T::lowProfile, "lowprofile"}, JsonCase<T>{T::mechanical, "mechanical"},
                      JsonCase<T>{T::tactile, "tactile"},       JsonCase<T>{T::clicky, "clicky"},
                      JsonCase<T>{T::silent, "silent"},         JsonCase<T>{T::vintage, "vintage"},
                      JsonCase<T>{T::typewriter, "typewriter"}};
}

QString rawValue(TypingSound sound);
// The set of a stored raw value; nothing for an unknown one.
std::optional<TypingSound> typingSoundNamed(const QString& raw);
QString title(TypingSound sound);
QString detail(TypingSound sound);
QString folderName(TypingSound sound);

} // namespace nembor
