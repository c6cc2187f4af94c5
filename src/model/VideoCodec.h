#pragma once

// The codec an export encodes its video with.

#include "platform/core/Json.h"

#include <QString>

namespace nembor {

enum class VideoCodec { h264, hevc };

constexpr auto jsonCases(std::type_identity<VideoCodec>) {
    return std::array{JsonCase<VideoCodec>{VideoCodec::h264, "h264"},
                      JsonCase<VideoCodec>{VideoCodec::hevc, "hevc"}};
}

// "H.264" or "HEVC", the same in every language.
inline QString label(VideoCodec codec) {
    return codec == VideoCodec::hevc ? QStringLiteral("HEVC") : QStringLiteral("H.264");
}

} // namespace nembor
