#include "render/LogoRenderer.h"

#include "platform/image/PictureBuffer.h"

#include <QImageReader>

namespace nembor {

std::optional<QImage> LogoRenderer::image(const QString& location) {
    Cache& cache = Cache::shared();
    if (std::optional<QImage> hit = cache.lookup(location)) return hit;

    QImageReader reader(location);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull()) return std::nullopt;
    picture = image::toPictureFormat(picture);
    cache.store(location, picture);
    return picture;
}

LogoRenderer::Cache& LogoRenderer::Cache::shared() {
    static Cache cache;
    return cache;
}

std::optional<QImage> LogoRenderer::Cache::lookup(const QString& location) const {
    const std::lock_guard guard(lock);
    const auto found = images.find(location);
    if (found == images.end()) return std::nullopt;
    return found->second;
}

void LogoRenderer::Cache::store(const QString& location, const QImage& picture) {
    const std::lock_guard guard(lock);
    if (images.size() > bound) images.clear();
    images[location] = picture;
}

std::size_t LogoRenderer::Cache::count() const {
    const std::lock_guard guard(lock);
    return images.size();
}

void LogoRenderer::Cache::clear() {
    const std::lock_guard guard(lock);
    images.clear();
}

} // namespace nembor
