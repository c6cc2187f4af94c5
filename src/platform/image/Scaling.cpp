#include "platform/image/Scaling.h"

#include "platform/image/BilinearWarp.h"
#include "platform/image/LanczosReduce.h"
#include "platform/image/MatView.h"

#include <opencv2/imgproc.hpp>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace nembor::image {
namespace {

// Lanczos lobes overshoot; a premultiplied colour channel must not exceed alpha.
void clampToAlpha(QImage& picture) {
    uchar* const bits = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    const int width = picture.width();
    cv::parallel_for_(cv::Range(0, picture.height()), [&](const cv::Range& range) {
        for (int y = range.start; y < range.end; ++y) {
            uchar* p = bits + y * stride;
            for (int x = 0; x < width; ++x, p += 4) {
                const uchar a = p[3];
                p[0] = std::min(p[0], a);
                p[1] = std::min(p[1], a);
                p[2] = std::min(p[2], a);
            }
        }
    });
}

} // namespace

QSize scaledSize(QSize size, double scale, double aspectRatio) {
    if (size.isEmpty() || !(scale > 0) || !(aspectRatio > 0) || !std::isfinite(scale * aspectRatio))
        return {};
    const auto side = [](double v) {
        return static_cast<int>(std::clamp(std::round(v), 1.0, static_cast<double>(1 << 20)));
    };
    return QSize(side(size.width() * scale * aspectRatio), side(size.height() * scale));
}

QImage lanczosScale(const QImage& picture, double scale, double aspectRatio) {
    return lanczosResize(picture, scaledSize(picture.size(), scale, aspectRatio));
}

QImage lanczosResize(const QImage& picture, QSize size) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || size.isEmpty()) return {};
    if (size == source.size()) return source;
    QImage result = detail::newPicture(size.width(), size.height());
    if (result.isNull()) return {};
    try {
        cv::Mat input = detail::constMatView(source);
        cv::Mat reduced;
        const cv::Size between(std::min(source.width(), 2 * size.width()),
                               std::min(source.height(), 2 * size.height()));
        if (between.width < source.width() || between.height < source.height()) {
            cv::resize(input, reduced, between, 0, 0, cv::INTER_AREA);
            input = reduced;
        }
        cv::Mat output = detail::matView(result);
        cv::resize(input, output, output.size(), 0, 0, cv::INTER_LANCZOS4);
    } catch (const cv::Exception&) {
        return {};
    }
    clampToAlpha(result);
    return result;
}

QImage areaResize(const QImage& picture, QSize size) {
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || size.isEmpty()) return {};
    if (size == source.size()) return source;
    QImage result = detail::newPicture(size.width(), size.height());
    if (result.isNull()) return {};
    try {
        cv::Mat output = detail::matView(result);
        const bool enlarges = size.width() > source.width() || size.height() > source.height();
        cv::resize(detail::constMatView(source), output, output.size(), 0, 0,
                   enlarges ? cv::INTER_LINEAR : cv::INTER_AREA);
    } catch (const cv::Exception&) {
        return {};
    }
    return result;
}

namespace {

// `into` made region-sized in the picture format, reusing its memory when it can; false when there
// is nothing to write (an empty region makes it null, as does a lack of memory).
bool partPicture(const QRect& region, QImage& into) {
    if (region.isEmpty()) {
        into = QImage();
        return false;
    }
    if (into.size() != region.size() || into.format() != pictureFormat)
        into = QImage(region.size(), pictureFormat);
    return !into.isNull();
}

} // namespace

void scaledPart(const QImage& picture, double scale, const QRect& region, QImage& into, QPointF phase,
                ReductionFilter filter) {
    if (!partPicture(region, into)) return;
    const QImage source = toPictureFormat(picture);
    if (source.isNull() || !(scale > 0) || !std::isfinite(scale)) {
        into.fill(Qt::transparent);
        return;
    }
    if (scale < 1 && filter == ReductionFilter::lanczos) {
        detail::lanczosReducePart(source, scale, region, into, phase);
        return;
    }
    try {
        // The picture's pixels under the region, with a margin for the filters' reach; past the
        // picture's edges its edge pixels carry on, as the picture is drawn when it is enlarged.
        const int margin = 2 + int(std::ceil(2 / std::min(scale, 1.0)));
        const QRect under =
            QRect(int(std::floor(region.x() / scale)) - margin, int(std::floor(region.y() / scale)) - margin,
                  int(std::ceil(region.width() / scale)) + 2 * margin + 1,
                  int(std::ceil(region.height() / scale)) + 2 * margin + 1)
                .intersected(source.rect());
        cv::Mat output = detail::matView(into);
        if (under.isEmpty()) {
            output.setTo(cv::Scalar::all(0));
            return;
        }
        // Halvings by area averaging, each over whole pixel pairs; `step` source pixels per level pixel.
        cv::Mat level =
            detail::constMatView(source)(cv::Rect(under.x(), under.y(), under.width(), under.height()));
        double step = 1;
        cv::Mat halved;
        while (scale * step < 0.5 && level.cols >= 4 && level.rows >= 4) {
            cv::Mat next;
            cv::resize(level(cv::Rect(0, 0, level.cols & ~1, level.rows & ~1)), next,
                       cv::Size(level.cols / 2, level.rows / 2), 0, 0, cv::INTER_AREA);
            halved = next;
            level = halved;
            step *= 2;
        }
        // One bilinear pass reads the level in place. Level pixel (a, b) covers source pixels from
        // under's corner + step × (a, b).
        const QImage levelView(level.data, level.cols, level.rows, int(level.step), pictureFormat);
        const QTransform toInto = QTransform::fromScale(step, step) *
                                  QTransform::fromTranslate(under.x(), under.y()) *
                                  QTransform::fromScale(scale, scale) *
                                  QTransform::fromTranslate(-region.x() - phase.x(), -region.y() - phase.y());
        const QTransform toLevel =
            QTransform::fromTranslate(0.5, 0.5) * toInto.inverted() * QTransform::fromTranslate(-0.5, -0.5);
        detail::RowWarp warp(levelView, toLevel, 0, into.width(), detail::RowWarp::Edges::extended);
        if (warp.usable()) {
            warp.rows(0, into.height(), reinterpret_cast<std::uint32_t*>(into.bits()),
                      into.bytesPerLine() / 4);
            return;
        }
        // Without the vectorised warp, the painter's bilinear scaling.
        into.fill(Qt::transparent);
        QPainter painter(&into);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.translate(-region.x() - phase.x(), -region.y() - phase.y());
        painter.scale(scale, scale);
        painter.translate(under.x(), under.y());
        painter.scale(step, step);
        painter.drawImage(QPointF(0, 0), levelView);
    } catch (const cv::Exception&) {
        into.fill(Qt::transparent);
    }
}

void scaledPart(const Yuv420View& planes, double scale, const QRect& region, QImage& into, QPointF phase) {
    if (!partPicture(region, into)) return;
    if (!(scale > 0) || !(scale < 1)) {
        into.fill(Qt::transparent);
        return;
    }
    detail::lanczosReducePart(planes, scale, region, into, phase);
}

} // namespace nembor::image
