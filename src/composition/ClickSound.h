#pragma once

// The built-in click sound sets. The stored value of a set (user default "clickSound") is its
// raw value; the folder of its sounds is "click-" followed by it.

#include "platform/core/Json.h"

#include <QString>

namespace nembor {

enum class ClickSound { classic, office, gaming, ergonomic, magic, trackpad, quiet, studio, light };

constexpr auto jsonCases(std::type_identity<ClickSound>) {
    using C = ClickSound;
    return std::array{JsonCase<C>{C::classic, "classic"}, JsonCase<C>{C::office, "office"},
                      JsonCase<C>{C::gaming, "gaming"},   JsonCase<C>{C::ergonomic, "ergonomic"},
                      JsonCase<C>{C::magic, "magic"},     JsonCase<C>{C::trackpad, "trackpad"},
                      JsonCase<C>{C::quiet, "quiet"},     JsonCase<C>{C::studio, "studio"},
                      JsonCase<C>{C::light, "light"}};
}

QString rawValue(ClickSound sound);
// The set of a stored raw value; nothing for an unknown one.
std::optional<ClickSound> clickSoundNamed(const QString& raw);
QString title(ClickSound sound);
QString detail(ClickSound sound);
QString folderName(ClickSound sound);

} // namespace nembor
