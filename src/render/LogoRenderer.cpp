#include "render/LogoRenderer.h"

#include "platform/image/PictureBuffer.h"

#include <QImageReader>

namespace nembor {

std::optional<QImage> LogoRenderer::image(const QString& location) {
    return cache().lookupOrMake(location, [&]() -> std::optional<QImage> {
        QImageReader reader(location);
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        if (picture.isNull()) return std::nullopt;
        return image::toPictureFormat(picture);
    });
}

LogoRenderer::Cache& LogoRenderer::cache() {
    static Cache pictures(cacheBound);
    return pictures;
}

} // namespace nembor
