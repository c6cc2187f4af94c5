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

bool PendingPicture::reducedPart(double scale, const QRect& region, QImage& into, QPointF phase) const {
    if (!state || !state->decoded.withPlanes || !(scale > 0 && scale < 1)) return false;
    return state->decoded.withPlanes(
        [&](const Yuv420View& planes) { scaledPart(planes, scale, region, into, phase); });
}

} // namespace nembor::image
