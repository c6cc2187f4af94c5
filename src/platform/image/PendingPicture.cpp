#include "platform/image/PendingPicture.h"

#include "platform/image/PictureBuffer.h"
#include "platform/image/Scaling.h"

#include <atomic>
#include <mutex>

namespace nembor::image {

struct PendingPicture::State {
    QSize size;
    qint64 key = 0;
    Decoded decoded; // empty for a picture given converted
    std::once_flag converting;
    QImage picture;
    std::atomic<bool> failed{false};
};

PendingPicture::PendingPicture(QImage picture) {
    if (picture.isNull()) return;
    state = std::make_shared<State>();
    state->size = picture.size();
    state->key = picture.cacheKey();
    state->picture = toPictureFormat(picture);
    std::call_once(state->converting, [] {});
}

PendingPicture::PendingPicture(Decoded decoded) {
    if (decoded.size.isEmpty() || !decoded.convert) return;
    state = std::make_shared<State>();
    state->size = decoded.size;
    state->key = decoded.key;
    state->decoded = std::move(decoded);
}

QSize PendingPicture::size() const {
    return state ? state->size : QSize();
}

qint64 PendingPicture::cacheKey() const {
    return state ? state->key : 0;
}

QImage PendingPicture::image() const {
    if (!state) return {};
    std::call_once(state->converting, [s = state.get()] {
        s->picture = toPictureFormat(s->decoded.convert());
        if (s->picture.isNull()) s->failed = true;
    });
    return state->picture;
}

bool PendingPicture::failed() const {
    return state && state->failed;
}

QImage PendingPicture::part(const QRect& wanted, QPoint& origin) const {
    origin = {};
    if (!state) return {};
    QRect rect = wanted.intersected(QRect(QPoint(0, 0), state->size));
    if (rect.isEmpty()) return {};
    rect.setLeft(rect.left() & ~1);
    QImage made;
    const bool fromPlanes = state->decoded.withPlanes && state->decoded.withPlanes([&](const Yuv420View& p) {
        made =
            state->decoded.memory ? state->decoded.memory(rect.size()) : QImage(rect.size(), pictureFormat);
        for (int y = 0; y < rect.height() && !made.isNull(); ++y) {
            const int row = rect.y() + y;
            fromYuvRow(p.luma + row * p.lumaStride + rect.x(), p.cb + (row / 2) * p.cbStride + rect.x() / 2,
                       p.cr + (row / 2) * p.crStride + rect.x() / 2, rect.width(), made.scanLine(y),
                       p.colours);
        }
    });
    if (!fromPlanes || made.isNull()) return image();
    origin = rect.topLeft();
    return made;
}

bool PendingPicture::reducedPart(double scale, const QRect& region, QImage& into, QPointF phase) const {
    if (!state || !state->decoded.withPlanes || !(scale > 0 && scale < 1)) return false;
    return state->decoded.withPlanes(
        [&](const Yuv420View& planes) { scaledPart(planes, scale, region, into, phase); });
}

} // namespace nembor::image
