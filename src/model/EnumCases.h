#pragma once

// The cases of an enumeration whose stored names are listed in the order that pickers and lists
// show them, for enumerations that declare jsonCases.

#include "platform/core/Json.h"

#include <array>
#include <cstddef>

namespace nembor {

template <JsonEnum E> constexpr auto allCases() {
    constexpr auto cases = jsonCases(std::type_identity<E>{});
    std::array<E, cases.size()> out{};
    for (std::size_t i = 0; i < cases.size(); ++i)
        out[i] = cases[i].value;
    return out;
}

} // namespace nembor
