#include "render/LogoRenderer.h"

#include "platform/image/ImageFiles.h"
#include "platform/image/PictureBuffer.h"

namespace nembor {

std::optional<QImage> LogoRenderer::image(const QString& location) {
    return cache().lookupOrMake(location, [&]() -> std::optional<QImage> {
        const std::optional<QImage> picture = loadImageFile(location, 0);
        if (!picture) return std::nullopt;
        return image::toPictureFormat(*picture);
    });
}

LogoRenderer::Cache& LogoRenderer::cache() {
    static Cache pictures(cacheBound);
    return pictures;
}

} // namespace nembor
