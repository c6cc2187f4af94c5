#pragma once

// A picture whose size is known at once but whose pixels may still be a decoder's 4:2:0 planes:
// image() converts it (once, on the first thread that asks), and a reduction by Lanczos can be made
// straight from the planes, which costs a fraction of converting the whole picture first. One made
// from a QImage is that picture. Copies share the picture and its conversion.
//
// Threads: any; the planes stay valid while a reduction reads them.

#include "platform/image/Yuv420.h"

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

namespace nembor::image {

class PendingPicture {
public:
    PendingPicture() = default;     // null
    PendingPicture(QImage picture); // already converted; implicit, so that pictures pass as they are

    // What a decoded picture supplies: its size; a number that no other picture has while this
    // one lives; its conversion (a null picture when it fails); a call that runs its argument
    // with the planes while they are still there, telling whether it did; and where the memory of
    // its parts comes from, the conversions' own (a picture with undefined pixels, null when there
    // is no memory; without it, fresh memory).
    struct Decoded {
        QSize size;
        qint64 key = 0;
        std::function<QImage()> convert;
        std::function<bool(const std::function<void(const Yuv420View&)>&)> withPlanes;
        std::function<QImage(QSize)> memory;
    };
    explicit PendingPicture(Decoded decoded);

    bool isNull() const { return !state; }
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    // The same for copies of one picture, different for pictures alive at once (as QImage's).
    qint64 cacheKey() const;

    // The picture in the toolkit's format; null when it is null or its conversion failed.
    QImage image() const;
    // Whether image() was asked for and the conversion failed.
    bool failed() const;

    // The pixels of `wanted` (the picture's pixels; clipped to it, its left edge taken to an even
    // column so that each chroma sample stays with its pixels) as a picture of their own, converted
    // from the planes when it still has them, its top-left pixel being the picture's `origin`;
    // otherwise the whole picture, `origin` (0, 0). A null picture for an empty part.
    QImage part(const QRect& wanted, QPoint& origin) const;

    // image::scaledPart's Lanczos reduction (0 < scale < 1) of the picture, made from its planes
    // when it still has them; false when it has none (a converted picture), `into` left alone.
    bool reducedPart(double scale, const QRect& region, QImage& into, QPointF phase = {}) const;

private:
    struct State;
    std::shared_ptr<State> state;
};

} // namespace nembor::image
