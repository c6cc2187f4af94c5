#include "hidden-areas/FollowChoice.h"

#include <QCoreApplication>

namespace nembor {

FollowChoice followChoice(const BlurRegion& region) {
    if (!region.follow) return FollowChoice::stayInPlace;
    switch (region.follow->target) {
    case BlurFollow::Target::window:
        return FollowChoice::window;
    case BlurFollow::Target::face:
        return FollowChoice::face;
    case BlurFollow::Target::area:
        return FollowChoice::area;
    }
    return FollowChoice::stayInPlace;
}

std::optional<BlurFollow::Target> followTarget(FollowChoice choice) {
    switch (choice) {
    case FollowChoice::stayInPlace:
        return std::nullopt;
    case FollowChoice::window:
        return BlurFollow::Target::window;
    case FollowChoice::face:
        return BlurFollow::Target::face;
    case FollowChoice::area:
        return BlurFollow::Target::area;
    }
    return std::nullopt;
}

QString title(FollowChoice choice) {
    switch (choice) {
    case FollowChoice::stayInPlace:
        //: Follow picker: the area does not move
        return QCoreApplication::translate("FollowChoice", "Stay in Place");
    case FollowChoice::window:
        //: Follow picker: follows a window from the recording’s window data
        return QCoreApplication::translate("FollowChoice", "A Window");
    case FollowChoice::face:
        //: Follow picker: follows a face (detected on this computer)
        return QCoreApplication::translate("FollowChoice", "A Face");
    case FollowChoice::area:
        //: Follow picker: tracks the chosen area by its image features
        return QCoreApplication::translate("FollowChoice", "What’s in the Area");
    }
    return {};
}

} // namespace nembor
