#include "platform/media/MediaModule.h"

namespace nembor::media::detail {

DecodedPicture newDecodedPicture(QImage picture) {
    return DecodedPicture(std::move(picture));
}

} // namespace nembor::media::detail

NEMBOR_MODULE_TABLE(media, NEMBOR_MEDIA_ENTRIES)
