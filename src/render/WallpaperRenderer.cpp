#include "render/WallpaperRenderer.h"

#include "model/BackgroundGradient.h"
#include "platform/image/ImageFiles.h"
#include "platform/image/AreaAverage.h"
#include "platform/image/Crop.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/Scaling.h"

#include <QFileInfo>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nembor {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double animatedZoom = 1.06;

QColor colorOf(const RGBA& rgba) {
    return rgba.toQColor();
}

QImage filledCanvas(int width, int height, const QColor& color) {
    QImage canvas(width, height, image::pictureFormat);
    canvas.fill(color);
    return canvas;
}

// The preset gradient from the frame's top-left corner to its bottom-right one, swung by up to 20°
// either way when animated, for a width × height frame drawn into a canvas of `size` (the frame's
// or a smaller one stretched over it).
QImage gradientPicture(const WallpaperRenderer::Style& style, int width, int height, double time,
                       QSize size) {
    const BackgroundGradient& preset = BackgroundGradient::preset(style.gradient);
    const double w = width, h = height;
    double theta = std::atan2(-h, w);
    if (style.animateBackground) theta += (20.0 * pi / 180.0) * std::sin(2 * pi * time / 26);
    const double c = std::cos(theta), s = std::sin(theta);
    const double reach = (w / 2) * std::abs(c) + (h / 2) * std::abs(s);
    // Bottom-left points, flipped into the top-left grid.
    const QPointF from(w / 2 - c * reach, h - (h / 2 - s * reach));
    const QPointF to(w / 2 + c * reach, h - (h / 2 + s * reach));

    // Every pixel is written: the canvas needs no clearing first.
    QImage canvas(size, image::pictureFormat);
    QLinearGradient gradient(from, to);
    gradient.setColorAt(0, colorOf(preset.start));
    gradient.setColorAt(1, colorOf(preset.end));
    gradient.setSpread(QGradient::PadSpread);
    QPainter painter(&canvas);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.scale(size.width() / w, size.height() / h);
    painter.fillRect(QRectF(0, 0, w, h), gradient);
    return canvas;
}

// A faint white glow drifting over animated colour and gradient backgrounds of a width × height
// frame, drawn into `canvas` (the frame's size or a smaller one stretched over it).
void addGlow(QImage& canvas, double time, double w, double h) {
    const double a = 2 * pi * time;
    const QPointF centre(w * (0.5 + 0.32 * std::sin(a / 37 + 0.6)),
                         h * (0.55 + 0.2 * std::sin(a / 29 + 2.1)));
    const double radius = static_cast<float>(0.75 * std::max(w, h));
    QRadialGradient glow(QPointF(centre.x(), h - centre.y()), radius);
    glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.08f));
    glow.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
    QPainter painter(&canvas);
    painter.scale(canvas.width() / w, canvas.height() / h);
    painter.fillRect(QRectF(0, 0, w, h), glow);
}

// Animated colour and gradient backgrounds change slowly across the frame and are drawn anew for
// every frame: drawn at a quarter of the size and enlarged, they lose nothing.
constexpr int smoothReduction = 4;

QSize reducedSize(int w, int h) {
    return QSize(std::max(1, (w + smoothReduction - 1) / smoothReduction),
                 std::max(1, (h + smoothReduction - 1) / smoothReduction));
}

// A side of round(side) pixels; none for a side that is negative or not a number.
int pixelSide(double side) {
    return std::isfinite(side) ? static_cast<int>(std::lround(std::max(side, 0.0))) : 0;
}

} // namespace

WallpaperRenderer::Key WallpaperRenderer::Key::make(const QString& url, double width, double height,
                                                    double wallpaperBlur, double zoom) {
    Key key;
    key.url = url;
    key.width = static_cast<int>(std::lround(width));
    key.height = static_cast<int>(std::lround(height));
    key.blur = wallpaperBlur > 0 ? static_cast<int>(std::lround(std::min(wallpaperBlur, 1.0) * 100)) : 0;
    key.zoom = zoom;
    return key;
}

std::size_t WallpaperRenderer::KeyHash::operator()(const Key& key) const noexcept {
    std::size_t h = qHash(key.url);
    for (std::size_t part : {std::hash<int>{}(key.width), std::hash<int>{}(key.height),
                             std::hash<int>{}(key.blur), std::hash<double>{}(key.zoom)})
        h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

std::size_t WallpaperRenderer::StillKeyHash::operator()(const StillKey& key) const noexcept {
    std::size_t h = qHash(key.wallpaper);
    for (std::size_t part :
         {std::hash<int>{}(int(key.backgroundKind)), std::hash<std::int64_t>{}(key.gradient),
          std::hash<double>{}(key.color.red), std::hash<double>{}(key.color.green),
          std::hash<double>{}(key.color.blue), std::hash<double>{}(key.color.alpha),
          std::hash<double>{}(key.wallpaperBlur), std::hash<int>{}(key.width), std::hash<int>{}(key.height)})
        h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

QImage WallpaperRenderer::background(const Style& style, const std::optional<QString>& wallpaperLocation,
                                     double width, double height, double time) {
    if (style.animateBackground) return drawBackground(style, wallpaperLocation, width, height, time, true);
    const int w = pixelSide(width), h = pixelSide(height);
    if (w < 1 || h < 1) return {};
    // Everything the picture is drawn from; the exact width and height matter to a wallpaper's
    // prepared picture, so they are part of the key as given.
    StillKey key{style.backgroundKind,
                 style.gradient,
                 style.color,
                 wallpaperLocation.value_or(QString()),
                 style.wallpaperBlur,
                 w,
                 h};
    if (style.backgroundKind != BackgroundKind::wallpaper || !wallpaperLocation) {
        key.wallpaper.clear();
        key.wallpaperBlur = 0;
    }
    if (style.backgroundKind != BackgroundKind::color) key.color = RGBA{};
    if (style.backgroundKind == BackgroundKind::color) key.gradient = 0;
    const bool exact = width == double(w) && height == double(h);
    Cache& cache = Cache::shared();
    if (exact)
        if (std::optional<QImage> hit = cache.still.lookup(key)) return *hit;
    QImage drawn = drawBackground(style, wallpaperLocation, width, height, time, true);
    // A wallpaper that cannot be read now draws the gradient, and is not kept as the wallpaper's.
    const bool unreadable = style.backgroundKind == BackgroundKind::wallpaper && wallpaperLocation &&
                            cache.isUnreadable(*wallpaperLocation);
    if (exact && !drawn.isNull() && !unreadable) cache.still.store(key, drawn);
    return drawn;
}

void WallpaperRenderer::background(const Style& style, const std::optional<QString>& wallpaperLocation,
                                   double width, double height, double time, QImage& into) {
    if (!style.animateBackground) {
        into = background(style, wallpaperLocation, width, height, time);
        return;
    }
    const int w = pixelSide(width), h = pixelSide(height);
    const QImage drawn = drawBackground(style, wallpaperLocation, width, height, time, false);
    if (drawn.isNull() || drawn.size() == QSize(w, h))
        into = drawn;
    else
        image::areaResize(drawn, QSize(w, h), into);
}

QImage WallpaperRenderer::stretchableBackground(const Style& style,
                                                const std::optional<QString>& wallpaperLocation, double width,
                                                double height, double time) {
    if (style.animateBackground) return drawBackground(style, wallpaperLocation, width, height, time, false);
    return background(style, wallpaperLocation, width, height, time);
}

QImage WallpaperRenderer::drawBackground(const Style& style, const std::optional<QString>& wallpaperLocation,
                                         double width, double height, double time, bool fullSize) {
    const int w = pixelSide(width), h = pixelSide(height);
    if (w < 1 || h < 1) return {};
    const bool animated = style.animateBackground;

    if (style.backgroundKind == BackgroundKind::color) {
        if (!animated) return filledCanvas(w, h, colorOf(style.color));
        QImage canvas =
            filledCanvas(reducedSize(w, h).width(), reducedSize(w, h).height(), colorOf(style.color));
        addGlow(canvas, time, w, h);
        return fullSize ? image::areaResize(canvas, QSize(w, h)) : canvas;
    }

    if (style.backgroundKind == BackgroundKind::wallpaper && wallpaperLocation) {
        const double zoom = animated ? animatedZoom : 1.0;
        if (std::optional<QImage> prepared =
                picture(*wallpaperLocation, width, height, style.wallpaperBlur, zoom)) {
            double g = 1, cx = 0.5, cy = 0.5;
            if (animated) {
                const double a = 2 * pi * time;
                g = 1 + 0.06 * 0.5 * (1 - std::cos(a / 30));
                const double u = (g - 1) * 0.5;
                cx = 0.5 + std::sin(a / 60) * u * 0.8;
                cy = 0.5 + std::sin(a / 45 + 0.8) * u * 0.5;
            }
            const double scale = g / zoom;
            // The picture's centre goes to (width × cx, height × cy), bottom-left.
            const QPointF centre(width * cx, h - height * cy);
            QImage canvas = filledCanvas(w, h, Qt::black);
            QPainter painter(&canvas);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            const double left = centre.x() - prepared->width() * scale / 2;
            const double top = centre.y() - prepared->height() * scale / 2;
            if (scale == 1 && left == std::floor(left) && top == std::floor(top)) {
                painter.drawImage(QPointF(left, top), *prepared);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.translate(left, top);
                painter.scale(scale, scale);
                painter.drawImage(QPointF(0, 0), *prepared);
            }
            return canvas;
        }
    }

    if (!animated) return gradientPicture(style, w, h, time, QSize(w, h));
    QImage canvas = gradientPicture(style, w, h, time, reducedSize(w, h));
    addGlow(canvas, time, w, h);
    return fullSize ? image::areaResize(canvas, QSize(w, h)) : canvas;
}

std::optional<double> WallpaperRenderer::lightness(const QString& fileName) {
    return Cache::shared().light.lookup(fileName);
}

double WallpaperRenderer::blurSigma(const Key& key) {
    return key.zoom * (key.blur / 100.0) * 0.05 * std::min(key.width, key.height);
}

std::optional<QImage> WallpaperRenderer::picture(const QString& url, double width, double height,
                                                 double wallpaperBlur, double zoom) {
    const Key key = Key::make(url, width, height, wallpaperBlur, zoom);
    if (key.width < 1 || key.height < 1) return std::nullopt;
    Cache& cache = Cache::shared();
    if (std::optional<QImage> hit = cache.filled.lookup(key)) return hit;

    const std::lock_guard preparing(cache.filling);
    // Another frame may have prepared it while this one waited.
    return cache.filled.lookupOrMake(key, [&]() -> std::optional<QImage> {
        const std::optional<QImage> decoded = loadPicture(url);
        if (!decoded) return std::nullopt;
        return fillPicture(*decoded, key);
    });
}

std::optional<QImage> WallpaperRenderer::loadPicture(const QString& url) {
    Cache& cache = Cache::shared();
    if (std::optional<QImage> hit = cache.pictures.lookup(url)) return hit;
    if (cache.unreadable.lookup(url)) return std::nullopt;
    std::optional<QImage> decoded = readPicture(url);
    if (!decoded) {
        cache.unreadable.store(url, true);
        return std::nullopt;
    }
    // The lightness is stored first, so whoever finds the picture also finds its lightness.
    cache.light.store(QFileInfo(url).fileName(), averageLightness(*decoded));
    cache.pictures.store(url, *decoded);
    return decoded;
}

std::optional<QImage> WallpaperRenderer::readPicture(const QString& url) {
    // Turned upright by its stored orientation (1-8; others count as 1).
    const std::optional<QImage> decoded = loadImageFile(url, 0);
    if (!decoded) return std::nullopt;
    return image::toPictureFormat(*decoded);
}

std::optional<QImage> WallpaperRenderer::fillPicture(const QImage& picture, const Key& key) {
    if (picture.width() < 1 || picture.height() < 1) return std::nullopt;
    const int targetWidth = static_cast<int>(std::ceil(key.zoom * key.width)) + 4;
    const int targetHeight = static_cast<int>(std::ceil(key.zoom * key.height)) + 4;
    const double scale =
        std::max(double(targetWidth) / picture.width(), double(targetHeight) / picture.height());

    QImage scaled;
    if (scale < 0.8) {
        scaled = image::lanczosScale(picture, scale);
    } else {
        const QSize size = image::scaledSize(picture.size(), scale);
        scaled = size == picture.size()
                     ? picture
                     : picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled = image::toPictureFormat(scaled);
    }
    if (scaled.isNull()) return std::nullopt;

    // Centred on the target, with the edge pixels extended so that a blur keeps the borders.
    const double sigma = blurSigma(key);
    const bool blurred = sigma > 0.3;
    const int grow = blurred ? static_cast<int>(std::ceil(3 * sigma)) : 0;
    const QRect target((scaled.width() - targetWidth) / 2 - grow, (scaled.height() - targetHeight) / 2 - grow,
                       targetWidth + 2 * grow, targetHeight + 2 * grow);
    QImage filledPicture = image::croppedExtended(scaled, target);
    if (blurred) {
        filledPicture = image::gaussianBlur(filledPicture, sigma, image::BlurEdges::extended);
        filledPicture = image::cropped(filledPicture, QRect(grow, grow, targetWidth, targetHeight));
    }
    if (filledPicture.isNull()) return std::nullopt;
    return filledPicture;
}

double WallpaperRenderer::averageLightness(const QImage& picture) {
    const int insetX = static_cast<int>(std::lround(picture.width() * 0.2));
    const int insetY = static_cast<int>(std::lround(picture.height() * 0.2));
    const QRect middle(insetX, insetY, std::max(1, picture.width() - 2 * insetX),
                       std::max(1, picture.height() - 2 * insetY));
    const image::AverageColor mean = image::areaAverage(picture, middle);
    const auto byte = [](double v) { return std::round(std::clamp(v, 0.0, 1.0) * 255); };
    return (0.2126 * byte(mean.red) + 0.7152 * byte(mean.green) + 0.0722 * byte(mean.blue)) / 255;
}

WallpaperRenderer::Cache& WallpaperRenderer::Cache::shared() {
    static Cache cache;
    return cache;
}

std::size_t WallpaperRenderer::Cache::pictureCount() const {
    return pictures.count();
}

std::size_t WallpaperRenderer::Cache::filledCount() const {
    return filled.count();
}

std::size_t WallpaperRenderer::Cache::stillCount() const {
    return still.count();
}

bool WallpaperRenderer::Cache::isUnreadable(const QString& url) const {
    return unreadable.lookup(url).has_value();
}

void WallpaperRenderer::Cache::clear() {
    const std::lock_guard preparing(filling);
    pictures.clear();
    unreadable.clear();
    filled.clear();
    light.clear();
    still.clear();
}

} // namespace nembor
