#include "render/ActionButton.h"

#include "platform/image/ColorMatrix.h"
#include "platform/image/Compositing.h"
#include "platform/image/DropShadow.h"
#include "platform/image/PictureBuffer.h"
#include "platform/image/Scaling.h"
#include "render/BrandFonts.h"
#include "render/CursorEffects.h"
#include "model/Easing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace nembor {

int ActionButton::pillHeight(double frameWidth, double frameHeight) {
    return std::max(12, static_cast<int>(std::lround(std::min(frameWidth, frameHeight) * 0.075)));
}

std::optional<ActionButton::Drawn> ActionButton::render(const QString& words, const RGBA& color,
                                                        const std::optional<QString>& fontFamily,
                                                        double frameWidth, double frameHeight) {
    if (!std::isfinite(frameWidth) || !std::isfinite(frameHeight)) return std::nullopt;
    const double P = pillHeight(frameWidth, frameHeight);
    const QFont font = fontForFamily(fontFamily, P * 0.46, fontWeightSemibold);
    const QColor textColor =
        color.luma() > 0.6 ? QColor::fromRgbF(0.08f, 0.08f, 0.08f, 1) : QColor(Qt::white);

    // One line: the parts between line breaks joined with single spaces.
    static const QRegularExpression lineBreaks(QStringLiteral("\r\n|[\n\r\u2028\u2029]"));
    QString line = words.split(lineBreaks).join(QLatin1Char(' '));
    const QFontMetricsF metrics(font, &pointCanvas());
    const double room = frameWidth * 0.8 - 1.24 * P;
    if (metrics.horizontalAdvance(line) > room) {
        const QString truncated = metrics.elidedText(line, Qt::ElideRight, std::max(room, 0.0));
        if (!truncated.isEmpty()) line = truncated;
    }
    const double textWidth = metrics.horizontalAdvance(line);

    const double m = std::ceil(P * 0.7);
    const double pw = std::ceil(std::max(1.24 * P + textWidth, 2.6 * P));
    const int canvasWidth = static_cast<int>(2 * m + pw), canvasHeight = static_cast<int>(P + 2 * m);
    if (canvasWidth >= 16384 || canvasHeight >= 16384) return std::nullopt;
    const QRectF pill(m, m, pw, P); // the same rectangle in both orientations: the margins are equal

    QImage capsule = newTextPicture(canvasWidth, canvasHeight);
    if (capsule.isNull()) return std::nullopt;
    {
        QPainter painter(&capsule);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color.toQColor());
        painter.drawRoundedRect(pill, P / 2, P / 2);
    }
    image::Shadow shadow;
    shadow.color = Qt::black;
    shadow.opacity = 0.32;
    shadow.sigma = 0.4 * P / 2;
    shadow.offset = QPointF(0, 0.1 * P);
    QImage picture = image::withDropShadow(capsule, shadow);
    picture.setDotsPerMeterX(capsule.dotsPerMeterX());
    picture.setDotsPerMeterY(capsule.dotsPerMeterY());
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(textColor);
        // Capitals sit centred in the pill: the baseline lies half a cap height below its middle.
        const QPointF centre = pill.center();
        const double baselineFromTop = centre.y() + metrics.capHeight() / 2;
        painter.drawText(QPointF(centre.x() - textWidth / 2, baselineFromTop), line);
    }
    return Drawn{picture, pill};
}

std::optional<ActionButton::Drawn> ActionButton::drawn(const QString& words, const RGBA& color,
                                                       const std::optional<QString>& fontFamily,
                                                       double frameWidth, double frameHeight) {
    if (!std::isfinite(frameWidth) || !std::isfinite(frameHeight)) return std::nullopt;
    const Key key{words, color, fontFamily, static_cast<int>(frameWidth), static_cast<int>(frameHeight)};
    return cache().lookupOrMake(key,
                                [&] { return render(words, color, fontFamily, frameWidth, frameHeight); });
}

const CursorArtwork& ActionButton::pointerArtwork() {
    static const CursorArtwork artwork = makeCursorArtwork();
    return artwork;
}

const CursorArtwork& ActionButton::ringArtwork() {
    static const CursorArtwork artwork = makeRippleArtwork();
    return artwork;
}

ActionButton::Motion ActionButton::motion(double time, double length) {
    const double k = length <= 0.1 ? 35 : std::max(3.5 / length, 1.0);
    const double tau = time * k;
    Motion motion;

    const double c = (tau - 0.9) / 0.45;
    if (c > 0) {
        motion.pillOpacity = std::min(2.5 * c, 1.0);
        const double x = std::min(c, 1.0) - 1;
        motion.pillScale = 0.6 + 0.4 * (1 + 2.70158 * x * x * x + 1.70158 * x * x);
    }

    const double f = tau - 2.1;
    if (f > -0.07 && f <= 0)
        motion.pressDepth = smootherstep(std::clamp((f + 0.07) / 0.07, 0.0, 1.0));
    else if (f > 0 && f < 0.25)
        motion.pressDepth = 1 - smootherstep(std::clamp(4 * f, 0.0, 1.0));

    motion.pointerTravel = smootherstep(std::clamp((tau - 1.3) / 0.7, 0.0, 1.0));
    motion.pointerOpacity = smootherstep(std::clamp(4 * (tau - 1.3), 0.0, 1.0)) *
                            (1 - smootherstep(std::clamp((tau - 3.1) / (3.4 - 3.1), 0.0, 1.0)));

    if (f >= 0 && f < 0.45) motion.ringProgress = f / 0.45;
    return motion;
}

QImage ActionButton::composite(const Drawn& drawn, QImage onto, double x, double y, double time,
                               double length, double frameWidth, double frameHeight) {
    const CursorArtwork& pointer = pointerArtwork();
    const CursorArtwork& ring = ringArtwork();
    const Motion scene = motion(time, length);
    const double M = std::min(frameWidth, frameHeight);
    const double canvasHeight = onto.height();
    const QPointF pillCentre = drawn.pill.center();
    const double cx = pillCentre.x() + std::round(x - pillCentre.x());
    const double cy = pillCentre.y() + std::round(y - pillCentre.y());
    const auto down = [canvasHeight](double bottomLeftY) { return canvasHeight - bottomLeftY; };

    // Painted in place: a picture handed over with std::move is not copied.
    QImage result = std::move(onto);
    if (result.format() != image::pictureFormat) result = image::toPictureFormat(result);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    if (scene.pillOpacity > 0.004) {
        const double scale = scene.pillScale * (1 - 0.06 * scene.pressDepth);
        const double b = 1 - 0.2 * scene.pressDepth;
        QImage pill = drawn.image;
        if (scene.pillOpacity < 0.999 || b < 0.999) {
            image::ColorMatrix matrix;
            matrix.red = {b, 0, 0, 0};
            matrix.green = {0, b, 0, 0};
            matrix.blue = {0, 0, b, 0};
            matrix.alpha = {0, 0, 0, scene.pillOpacity};
            pill = image::applyColorMatrix(pill, matrix);
        }
        painter.save();
        painter.translate(cx, down(cy));
        painter.scale(scale, scale);
        painter.translate(-pillCentre.x(), -(drawn.image.height() - pillCentre.y()));
        painter.drawImage(QPointF(0, 0), pill);
        painter.restore();
    }

    if (scene.ringProgress && !ring.image.isNull()) {
        const double p = *scene.ringProgress;
        const double r = M * (0.012 + 0.05 * (1 - std::pow(1 - p, 3)));
        painter.save();
        painter.setOpacity(std::clamp(0.9 * std::pow(1 - p, 1.6), 0.0, 1.0));
        painter.drawImage(QRectF(cx - r, down(cy + r), 2 * r, 2 * r), ring.image);
        painter.restore();
    }

    if (scene.pointerOpacity > 0.004 && !pointer.image.isNull() && pointer.pixelsPerPoint > 0) {
        const QPointF start(cx + 0.4 * M, cy - 0.28 * M);
        const QPointF at = start + (QPointF(cx, cy) - start) * scene.pointerTravel;
        const double s = 0.0016 * M * (1 - 0.16 * scene.pressDepth) / pointer.pixelsPerPoint;
        const QImage arrow = image::lanczosScale(pointer.image, s);
        if (!arrow.isNull()) {
            // The hot spot, scaled, lands on the position.
            const double left = at.x() - pointer.hotSpot.x() * s;
            const double top = down(at.y()) - (pointer.image.height() - pointer.hotSpot.y()) * s;
            painter.save();
            if (scene.pointerOpacity < 0.996) painter.setOpacity(scene.pointerOpacity);
            painter.drawImage(QRectF(left, top, pointer.image.width() * s, pointer.image.height() * s),
                              arrow);
            painter.restore();
        }
    }
    painter.end();
    return result;
}

std::size_t ActionButton::KeyHash::operator()(const Key& key) const noexcept {
    std::size_t h = qHash(key.words);
    const auto mix = [&h](std::size_t part) { h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<RGBA>{}(key.color));
    mix(key.fontFamily ? qHash(*key.fontFamily) + 1 : 0);
    mix(std::hash<int>{}(key.width));
    mix(std::hash<int>{}(key.height));
    return h;
}

ActionButton::Cache& ActionButton::cache() {
    static Cache pills(cacheBound);
    return pills;
}

} // namespace nembor
