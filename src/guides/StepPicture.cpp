#include "guides/StepPicture.h"

#include "platform/image/Coordinates.h"
#include "platform/image/Crop.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/Scaling.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

// Larger canvases are refused rather than risk running out of memory on a corrupt size.
constexpr qint64 largestCanvasPixels = qint64(1) << 28;
constexpr int largestCanvasSide = 1 << 15;

QColor withAlpha(const RGBA& color, double alpha) {
    QColor c = color.toQColor();
    c.setAlphaF(float(alpha));
    return c;
}

const QColor outlineColor = QColor::fromRgbF(1, 1, 1, 0.9f);
const QColor redactionColor = QColor::fromRgbF(0.11f, 0.11f, 0.12f, 1);

// Mark geometry is worked out on a canvas whose origin is at the bottom-left corner, y upward; the
// painter's transform turns it into the picture's rows.
struct MarkCanvas {
    double width = 0;
    double height = 0;
    double unit = 2;

    QPointF point(GuidePoint p) const { return {width * p.x, height * (1 - p.y)}; }
    // A box of a mark, first limited to the picture.
    QRectF limitedBox(const GuideAnnotation& a) const {
        const auto limit = [](GuidePoint p) {
            return GuidePoint{std::clamp(p.x, 0.0, 1.0), std::clamp(p.y, 0.0, 1.0)};
        };
        const GuideRect r = GuideRect::spanning(limit(a.start), limit(a.end));
        return {width * r.x, height * (1 - r.y - r.height), width * r.width, height * r.height};
    }
};

QPen roundPen(const QColor& color, double width) {
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

void drawRedactions(QPainter& p, const MarkCanvas& c, const std::vector<GuideAnnotation>& annotations) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    for (const auto& a : annotations) {
        if (a.kind != GuideAnnotation::Kind::redaction) continue;
        p.fillRect(image::outwardRect(c.limitedBox(a)), redactionColor);
    }
    p.restore();
}

void drawHighlights(QPainter& p, const MarkCanvas& c, const std::vector<GuideAnnotation>& annotations,
                    const RGBA& accent) {
    for (const auto& a : annotations) {
        if (a.kind != GuideAnnotation::Kind::highlight) continue;
        const QRectF box = c.limitedBox(a);
        // A box narrower than two radii keeps round ends rather than overlapping corners.
        const double radius = std::min({2.5 * c.unit, box.width() / 2, box.height() / 2});
        QPainterPath path;
        path.addRoundedRect(box, radius, radius);
        p.save();
        p.fillPath(path, withAlpha(accent, 0.08));
        p.strokePath(path, roundPen(outlineColor, 2.7 * c.unit));
        p.strokePath(path, roundPen(accent.toQColor(), 1.5 * c.unit));
        p.restore();
    }
}

void drawClickRings(QPainter& p, const MarkCanvas& c, const std::vector<GuideAnnotation>& annotations,
                    const RGBA& accent) {
    for (const auto& a : annotations) {
        if (a.kind != GuideAnnotation::Kind::click) continue;
        QPainterPath path;
        path.addEllipse(c.limitedBox(a));
        p.save();
        p.fillPath(path, withAlpha(accent, 0.25));
        p.strokePath(path, roundPen(outlineColor, 2.5 * c.unit));
        p.strokePath(path, roundPen(accent.toQColor(), 1.3 * c.unit));
        p.restore();
    }
}

void drawArrow(QPainter& p, const MarkCanvas& c, const GuideAnnotation& a, const RGBA& accent) {
    const QPointF p0 = c.point(a.start);
    const QPointF p1 = c.point(a.end);
    const double length = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
    if (length <= 1) return;
    const QPointF d = (p1 - p0) / length;
    const QPointF n(-d.y(), d.x());
    const double head = std::min(0.6 * length, std::max(7 * c.unit, 16.0));
    const QPointF shaftEnd = p1 - 0.85 * head * d;
    const QPointF base = p1 - head * d;
    QPainterPath headPath;
    headPath.moveTo(p1);
    headPath.lineTo(base + 0.45 * head * n);
    headPath.lineTo(base - 0.45 * head * n);
    headPath.closeSubpath();

    p.save();
    p.setPen(roundPen(outlineColor, 3.4 * c.unit));
    p.drawLine(p0, shaftEnd);
    p.strokePath(headPath, roundPen(outlineColor, 1.6 * c.unit));
    p.setPen(roundPen(accent.toQColor(), 1.8 * c.unit));
    p.drawLine(p0, shaftEnd);
    p.fillPath(headPath, accent.toQColor());
    p.restore();
}

} // namespace

namespace {

bool canvasSizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= largestCanvasSide && height <= largestCanvasSide &&
           qint64(width) * height <= largestCanvasPixels;
}

} // namespace

std::optional<QImage> makeGuideCanvas(int width, int height) {
    if (!canvasSizeAllowed(width, height)) return std::nullopt;
    QImage canvas = image::transparentPicture(QSize(width, height));
    if (canvas.isNull()) return std::nullopt;
    return canvas;
}

std::optional<QImage> guideCanvasWith(const QImage& picture) {
    if (!canvasSizeAllowed(picture.width(), picture.height())) return std::nullopt;
    // Shared with the picture until the first mark is painted, which detaches it.
    QImage canvas = image::toPictureFormat(picture);
    if (canvas.isNull()) return std::nullopt;
    return canvas;
}

double markUnit(int width, int height) {
    return std::max(std::min(width, height) / 400.0, 2.0);
}

void drawAnnotations(const std::vector<GuideAnnotation>& annotations, QImage& canvas, const RGBA& accent) {
    if (annotations.empty() || canvas.isNull()) return;
    const MarkCanvas c{double(canvas.width()), double(canvas.height()),
                       markUnit(canvas.width(), canvas.height())};
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setTransform(image::flipTransform(c.height));
    drawRedactions(p, c, annotations);
    drawHighlights(p, c, annotations, accent);
    drawClickRings(p, c, annotations, accent);
    for (const auto& a : annotations)
        if (a.kind == GuideAnnotation::Kind::arrow) drawArrow(p, c, a, accent);
}

QRect visiblePixels(const std::optional<GuideRect>& crop, QSize size) {
    const GuideRect r = crop.value_or(GuideRect{0, 0, 1, 1});
    const QRectF pixels(size.width() * r.x, size.height() * r.y, size.width() * r.width,
                        size.height() * r.height);
    const QRect area = image::outwardRect(pixels).intersected(QRect(QPoint(0, 0), size));
    if (area.width() < 1 || area.height() < 1) return QRect(QPoint(0, 0), size);
    return area;
}

std::optional<QImage> markedAndCropped(const GuideStep& step, const QImage& picture, const RGBA& accent) {
    auto canvas = guideCanvasWith(picture);
    if (!canvas) return std::nullopt;
    drawAnnotations(step.annotations, *canvas, accent);
    const QRect cut = visiblePixels(step.crop, canvas->size());
    QImage cropped = cut == canvas->rect() ? *canvas : image::cropped(*canvas, cut);
    if (cropped.isNull()) return std::nullopt;
    return cropped;
}

std::optional<QImage> resizedStepPicture(const QImage& picture, QSize size) {
    if (size == picture.size()) return picture;
    QImage scaled = image::lanczosResize(picture, size);
    if (scaled.isNull()) return std::nullopt;
    return scaled;
}

std::optional<QImage> renderStepPicture(const GuideStep& step, const QImage& picture, int maxPixels,
                                        const RGBA& accent) {
    const auto cropped = markedAndCropped(step, picture, accent);
    if (!cropped) return std::nullopt;
    const QSize cut = cropped->size();
    const double scale = std::min(double(maxPixels) / std::max({cut.width(), cut.height(), 1}), 1.0);
    const double targetWidth = std::ceil(cut.width() * scale);
    const double targetHeight = std::ceil(cut.height() * scale);
    const double s = std::min({targetWidth / cut.width(), targetHeight / cut.height(), 1.0});
    return resizedStepPicture(*cropped, QSize(std::max(1, int(std::lround(cut.width() * s))),
                                              std::max(1, int(std::lround(cut.height() * s)))));
}

} // namespace nembor
