#pragma once

// The kinds of click and key sounds and the two groups they belong to, with their stored names.

#include "platform/core/Json.h"

#include <array>

namespace nembor {

enum class SoundGroup { click, typing };
enum class SoundKind { click, key, space, returnKey, deleteKey };

constexpr auto jsonCases(std::type_identity<SoundKind>) {
    using K = SoundKind;
    return std::array{JsonCase<K>{K::click, "click"}, JsonCase<K>{K::key, "key"},
                      JsonCase<K>{K::space, "space"}, JsonCase<K>{K::returnKey, "returnKey"},
                      JsonCase<K>{K::deleteKey, "delete"}};
}

constexpr auto jsonCases(std::type_identity<SoundGroup>) {
    using G = SoundGroup;
    return std::array{JsonCase<G>{G::click, "click"}, JsonCase<G>{G::typing, "typing"}};
}

} // namespace nembor
