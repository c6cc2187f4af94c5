#include "render/SpeedBadge.h"

#include "platform/core/BoundedCache.h"
#include "render/BrandFonts.h"
#include "model/Easing.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nembor {

namespace {

constexpr double fastAbove = 1.01;
constexpr double fadeLength = 0.2;

// The speed of a range, or nothing for a range without output length.
std::optional<double> speedOf(const EditMap::Range& range) {
    if (!(range.outputLength > 0)) return std::nullopt;
    return (range.end - range.start) / range.outputLength;
}

// Pictures are kept until more than this many are held; then the cache starts over.
constexpr std::size_t cachedBadges = 40;
constexpr int smallestHeight = 12; // pixels: lower badges are drawn this high

BoundedCache<QString, QImage>& badgeCache() {
    static BoundedCache<QString, QImage> cache(cachedBadges);
    return cache;
}

bool isFast(const EditMap::Range& range) {
    const auto speed = speedOf(range);
    return speed && *speed > fastAbove;
}

} // namespace

std::optional<SpeedBadge::Reading> SpeedBadge::speedAt(const EditMap& edits, double t) {
    if (!(edits.intro <= t && t < edits.duration - edits.outro) || edits.ranges.empty()) return std::nullopt;

    std::size_t i = 0;
    while (i + 1 < edits.ranges.size() && !(t < edits.ranges[i].outputStart + edits.ranges[i].outputLength))
        ++i;
    const EditMap::Range& range = edits.ranges[i];

    const auto speed = speedOf(range);
    if (!speed || *speed <= fastAbove) return std::nullopt;

    const bool previousFast = i > 0 && range.continuesPrevious && isFast(edits.ranges[i - 1]);
    const bool nextFast =
        i + 1 < edits.ranges.size() && edits.ranges[i + 1].continuesPrevious && isFast(edits.ranges[i + 1]);
    const double in = previousFast ? 1 : (t - range.outputStart) / fadeLength;
    const double out = nextFast ? 1 : (range.outputStart + range.outputLength - t) / fadeLength;
    return Reading{*speed, smootherstep(in) * smootherstep(out)};
}

QString SpeedBadge::text(double speed) {
    const double r = std::round(speed * 10) / 10;
    const QString number = r == std::trunc(r) && std::abs(r) < 1e15 ? QString::number(static_cast<qint64>(r))
                                                                    : QString::asprintf("%.1f", r);
    return number + QChar(0x00D7);
}

QImage SpeedBadge::image(const QString& label, int height) {
    const QString key = label + QLatin1Char('-') + QString::number(height);
    BoundedCache<QString, QImage>& cache = badgeCache();
    if (std::optional<QImage> hit = cache.lookup(key)) return *hit;
    QImage drawn = draw(label, std::max(height, smallestHeight));
    if (drawn.isNull()) return drawn;
    cache.store(key, drawn);
    return drawn;
}

QImage SpeedBadge::draw(const QString& label, int height) {
    if (height < 1 || height > 16384) return {};
    const double h = height;
    const QFont font = fontForFamily(std::nullopt, 0.52 * h, fontWeightBold);
    const QFontMetricsF metrics(font, &pointCanvas());
    const double textWidth = metrics.horizontalAdvance(label);
    const double ascent = metrics.ascent(), descent = metrics.descent();

    const double gap = 0.18 * h, pad = 0.36 * h, triangle = 0.28 * h, icon = 1.7 * triangle;
    const double width = std::ceil(gap + 2 * pad + icon + textWidth);
    if (!(width >= 1 && width <= 16384)) return {};
    QImage picture = newTextPicture(static_cast<int>(width), height);
    if (picture.isNull()) return picture;

    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.07f, 0.07f, 0.08f, 0.8f));
    painter.drawRoundedRect(QRectF(0, 0, width, h), 0.5 * h, 0.5 * h);

    // Two triangles pointing right, centred vertically (the same either way up).
    painter.setBrush(Qt::white);
    for (const double x : {pad, pad + 0.7 * triangle}) {
        QPainterPath path;
        path.moveTo(x, h / 2 - triangle / 2);
        path.lineTo(x + triangle, h / 2);
        path.lineTo(x, h / 2 + triangle / 2);
        path.closeSubpath();
        painter.drawPath(path);
    }

    // The baseline lies `descent + (h − ascent − descent) / 2` above the bottom edge.
    const double baselineFromBottom = descent + (h - ascent - descent) * 0.5;
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(gap + pad + icon, h - baselineFromBottom), label);
    painter.end();
    return picture;
}

} // namespace nembor
