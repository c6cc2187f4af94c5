#include "platform/image/Compositing.h"

#include "platform/image/MatView.h"

#include <QPainter>

#include <algorithm>

namespace nembor::image {
namespace {

QSize unitedSize(const QImage& a, const QImage& b) {
    return QSize(std::max(a.isNull() ? 0 : a.width(), b.isNull() ? 0 : b.width()),
                 std::max(a.isNull() ? 0 : a.height(), b.isNull() ? 0 : b.height()));
}

// The picture on a transparent canvas of `size` (shared, not copied, when it already fits).
QImage onCanvas(const QImage& picture, QSize size) {
    const QImage source = toPictureFormat(picture);
    if (!source.isNull() && source.size() == size) return source;
    QImage canvas = transparentPicture(size);
    if (!source.isNull() && !canvas.isNull()) {
        const cv::Rect area(0, 0, source.width(), source.height());
        detail::constMatView(source).copyTo(detail::matView(canvas)(area));
    }
    return canvas;
}

} // namespace

void drawOver(QImage& destination, const QImage& top, QPoint at) {
    if (destination.isNull() || top.isNull()) return;
    if (destination.format() != pictureFormat) destination = toPictureFormat(destination);
    QPainter painter(&destination);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(at, top);
}

QImage sourceOver(const QImage& top, const QImage& bottom) {
    const QSize size = unitedSize(top, bottom);
    if (size.isEmpty()) return {};
    QImage result = onCanvas(bottom, size);
    if (result.isNull()) return {};
    drawOver(result, top);
    return result;
}

QImage addition(const QImage& a, const QImage& b) {
    const QSize size = unitedSize(a, b);
    if (size.isEmpty()) return {};
    const QImage first = onCanvas(a, size);
    const QImage second = onCanvas(b, size);
    QImage result = detail::newPicture(size.width(), size.height());
    if (first.isNull() || second.isNull() || result.isNull()) return {};
    cv::Mat output = detail::matView(result);
    cv::add(detail::constMatView(first), detail::constMatView(second), output);
    return result;
}

QImage mix(const QImage& input, const QImage& background, double amount) {
    const QSize size = unitedSize(input, background);
    if (size.isEmpty()) return {};
    const double t = std::clamp(amount, 0.0, 1.0);
    const QImage over = onCanvas(input, size);
    const QImage under = onCanvas(background, size);
    QImage result = detail::newPicture(size.width(), size.height());
    if (over.isNull() || under.isNull() || result.isNull()) return {};
    cv::Mat output = detail::matView(result);
    cv::addWeighted(detail::constMatView(over), t, detail::constMatView(under), 1.0 - t, 0.0, output);
    return result;
}

} // namespace nembor::image
