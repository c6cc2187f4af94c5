#include "platform/image/EdgeEnergy.h"

#include "platform/image/PictureBuffer.h"

#include <cmath>
#include <vector>

namespace nembor::image {

double edgeEnergy(const QImage& picture, const QRect& area) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull()) return 0;
    const QRect inside = area.intersected(source.rect().adjusted(1, 1, -1, -1));
    if (inside.isEmpty()) return 0;
    // Greyscale of the rows and columns the area and its border reach.
    const QRect reach = inside.adjusted(-1, -1, 1, 1);
    const int w = reach.width();
    std::vector<float> grey(std::size_t(w) * std::size_t(reach.height()));
    for (int y = 0; y < reach.height(); ++y) {
        const uchar* p = source.constScanLine(reach.y() + y) + std::size_t(reach.x()) * 4;
        float* g = grey.data() + std::size_t(y) * std::size_t(w);
        for (int x = 0; x < w; ++x, p += 4)
            g[x] = (0.114f * p[0] + 0.587f * p[1] + 0.299f * p[2]) / 255.0f;
    }
    double sum = 0;
    for (int y = 1; y + 1 < reach.height(); ++y) {
        const float* a = grey.data() + std::size_t(y - 1) * std::size_t(w);
        const float* b = a + w;
        const float* c = b + w;
        for (int x = 1; x + 1 < w; ++x) {
            const float gx = (a[x + 1] - a[x - 1]) + 2 * (b[x + 1] - b[x - 1]) + (c[x + 1] - c[x - 1]);
            const float gy = (c[x - 1] - a[x - 1]) + 2 * (c[x] - a[x]) + (c[x + 1] - a[x + 1]);
            sum += std::sqrt(double(gx) * gx + double(gy) * gy);
        }
    }
    return sum / (double(inside.width()) * inside.height());
}

} // namespace nembor::image
