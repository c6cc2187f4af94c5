#pragma once

// What a callout of each kind starts as: its points, colour and text. A new callout and a change
// of kind in the callout sheet both start from these.

#include "model/Callout.h"

#include <cstdint>

namespace nembor {

// The kind's defaults, without id or times; a number badge shows `nextNumber`.
Callout calloutOfKind(Callout::Kind kind, std::int64_t nextNumber);

} // namespace nembor
