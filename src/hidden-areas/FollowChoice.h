#pragma once

// What a hidden area follows, as the follow pickers offer it: nothing, or one of the targets.

#include "model/BlurRegion.h"

#include "platform/core/Json.h"

#include <QString>

#include <array>

namespace nembor {

enum class FollowChoice { stayInPlace, window, face, area };

constexpr auto jsonCases(std::type_identity<FollowChoice>) {
    return std::array{JsonCase<FollowChoice>{FollowChoice::stayInPlace, "stayInPlace"},
                      JsonCase<FollowChoice>{FollowChoice::window, "window"},
                      JsonCase<FollowChoice>{FollowChoice::face, "face"},
                      JsonCase<FollowChoice>{FollowChoice::area, "area"}};
}

// The choice that shows an area's follow: stayInPlace without one, else its target's case.
FollowChoice followChoice(const BlurRegion& region);
// The target of a choice; absent for stayInPlace.
std::optional<BlurFollow::Target> followTarget(FollowChoice choice);
QString title(FollowChoice choice);

} // namespace nembor
