#include "guides/StepTextSuggestion.h"

#include "platform/image/Crop.h"
#include "platform/ocr/TextRecognizer.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <vector>

namespace nembor {

namespace {

Q_LOGGING_CATEGORY(suggestionLog, "nembor.guides")

constexpr double areaWidth = 640;
constexpr double areaHeight = 140;
constexpr qsizetype longestText = 40;
constexpr double nearEnough = 24; // pixels of the picture

} // namespace

QRect textAreaAroundClick(QSize picture, double x, double y) {
    const double cx = x * picture.width();
    const double cy = y * picture.height();
    const QRectF wanted(cx - areaWidth / 2, cy - areaHeight / 2, areaWidth, areaHeight);
    // Made integral outward, then kept inside the picture.
    const int left = int(std::floor(wanted.left()));
    const int top = int(std::floor(wanted.top()));
    const QRect area =
        QRect(left, top, int(std::ceil(wanted.right())) - left, int(std::ceil(wanted.bottom())) - top)
            .intersected(QRect(QPoint(0, 0), picture));
    if (area.width() <= 8 || area.height() <= 8) return {};
    return area;
}

namespace {

// The ground under the click: the lightness most of the 80 x 24 pixels centred on it have (thin
// letters barely move the median of their ground), and the bounds of the pixels of about that
// lightness joined to the click (a button, a bar, a dark window; the letters on it lie inside).
// `alone` is that part of the picture with what lies around the ground (the screen beyond a
// rounded button's corners) painted over in the ground's lightness, so only the ground and what
// it encloses is left.
struct Ground {
    int lightness = 255;
    QRect bounds;
    QImage alone;
};

Ground groundUnder(const QImage& grey, QPoint click) {
    const QRect picture(QPoint(0, 0), grey.size());
    const QRect around = QRect(click.x() - 40, click.y() - 12, 80, 24).intersected(picture);
    Ground ground;
    if (around.isEmpty()) return ground;
    std::vector<uchar> values;
    values.reserve(std::size_t(around.width() * around.height()));
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            values.push_back(grey.constScanLine(y)[x]);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    ground.lightness = values[values.size() / 2];

    // Filled from the pixel of the ground's lightness nearest to the click.
    constexpr int tolerance = 24;
    const auto isGround = [&](int x, int y) {
        return std::abs(int(grey.constScanLine(y)[x]) - ground.lightness) <= tolerance;
    };
    std::optional<QPoint> seed;
    for (int r = 0; r < 40 && !seed; ++r)
        for (int dy = -r; dy <= r && !seed; ++dy)
            for (int dx = -r; dx <= r && !seed; ++dx) {
                const QPoint at = click + QPoint(dx, dy);
                if ((std::abs(dx) == r || std::abs(dy) == r) && picture.contains(at) &&
                    isGround(at.x(), at.y()))
                    seed = at;
            }
    if (!seed) return ground;
    std::vector<bool> seen(std::size_t(grey.width() * grey.height()), false);
    std::vector<QPoint> pending{*seed};
    seen[std::size_t(seed->y() * grey.width() + seed->x())] = true;
    int left = seed->x(), right = seed->x(), top = seed->y(), bottom = seed->y();
    while (!pending.empty()) {
        const QPoint at = pending.back();
        pending.pop_back();
        left = std::min(left, at.x());
        right = std::max(right, at.x());
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint next = at + step;
            if (!picture.contains(next)) continue;
            const std::size_t index = std::size_t(next.y() * grey.width() + next.x());
            if (seen[index] || !isGround(next.x(), next.y())) continue;
            seen[index] = true;
            pending.push_back(next);
        }
    }
    ground.bounds = QRect(QPoint(left, top), QPoint(right, bottom));

    // What lies outside the ground is reached from the edges of its bounds without crossing it.
    ground.alone = grey.copy(ground.bounds);
    const QRect& b = ground.bounds;
    const auto index = [&](QPoint at) { return std::size_t(at.y() * grey.width() + at.x()); };
    std::vector<bool> outside(seen.size(), false);
    for (int x = b.left(); x <= b.right(); ++x)
        for (const int y : {b.top(), b.bottom()})
            pending.emplace_back(x, y);
    for (int y = b.top(); y <= b.bottom(); ++y)
        for (const int x : {b.left(), b.right()})
            pending.emplace_back(x, y);
    while (!pending.empty()) {
        const QPoint at = pending.back();
        pending.pop_back();
        if (!b.contains(at) || seen[index(at)] || outside[index(at)]) continue;
        outside[index(at)] = true;
        ground.alone.scanLine(at.y() - b.top())[at.x() - b.left()] = uchar(ground.lightness);
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            pending.push_back(at + step);
    }
    return ground;
}

// The text of the line nearest to the click (in fractions of the area, origin at its bottom-left
// corner) within nearEnough pixels; lines longer than longestText are skipped. Among lines at the
// same distance the first wins.
std::optional<QString> nearestLine(const std::vector<RecognizedText>& lines, QSize area, double cx,
                                   double cy) {
    std::optional<QString> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const auto& line : lines) {
        const QString text = line.text.trimmed();
        if (text.isEmpty() || text.size() > longestText) continue;
        const double lower = line.box.y();
        const double upper = line.box.y() + line.box.height();
        const double dx = area.width() * std::max({line.box.left() - cx, cx - line.box.right(), 0.0});
        const double dy = area.height() * std::max({lower - cy, cy - upper, 0.0});
        const double distance = std::hypot(dx, dy);
        if (distance < nearEnough && distance < nearestDistance) {
            nearest = text;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace

std::optional<QString> recognizeTextNearClick(const QImage& picture, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const QRect area = textAreaAroundClick(picture.size(), x, y);
    if (area.isEmpty()) return std::nullopt;
    const QImage crop = image::cropped(picture, area);
    if (crop.isNull()) return std::nullopt;

    // The click inside the area, in its pixels and, like the boxes, in fractions with the origin
    // at the area's bottom-left corner.
    const QPointF click(x * picture.width() - area.x(), y * picture.height() - area.y());
    const double cx = click.x() / area.width();
    const double cy = 1 - click.y() / area.height();

    // Dark letters are read on the whole area. Light letters are read on the ground under the
    // click only, inverted: around a coloured button the screen is often as light as its letters.
    // The ground under the click is read first; the other kind only when it gave no text near it.
    const Ground ground = groundUnder(crop.convertToFormat(QImage::Format_Grayscale8), click.toPoint());
    const bool lightPartReadable = ground.bounds.width() > 8 && ground.bounds.height() > 8;
    const bool darkGround = ground.lightness < 128;
    for (const TextPolarity polarity : {darkGround ? TextPolarity::lightOnDark : TextPolarity::darkOnLight,
                                        darkGround ? TextPolarity::darkOnLight : TextPolarity::lightOnDark}) {
        const bool onGround = polarity == TextPolarity::lightOnDark && lightPartReadable;
        const QRect part = onGround ? ground.bounds : crop.rect();
        const auto lines = recognizeText(onGround ? ground.alone : crop, polarity);
        if (!lines) {
            qCInfo(suggestionLog) << "no suggestion:" << lines.error();
            return std::nullopt;
        }
        // The boxes of a part are brought into fractions of the whole area.
        std::vector<RecognizedText> inArea;
        for (const RecognizedText& line : *lines) {
            const double left = (part.x() + line.box.x() * part.width()) / area.width();
            const double lower =
                (area.height() - (part.y() + part.height()) + line.box.y() * part.height()) / area.height();
            inArea.push_back({line.text, QRectF(left, lower, line.box.width() * part.width() / area.width(),
                                                line.box.height() * part.height() / area.height())});
        }
        if (auto text = nearestLine(inArea, area.size(), cx, cy)) return text;
    }
    return std::nullopt;
}

std::optional<QString> suggestStepDescription(const GuideStep& step, const QImage& picture) {
    if (!step.click) return std::nullopt;
    const auto text = recognizeTextNearClick(picture, step.click->x, step.click->y);
    if (!text) return std::nullopt;
    //: A suggested description of a guide step; %1 is the text that was under the click
    return QCoreApplication::translate("StepTextSuggestion", "Click “%1”.").arg(*text);
}

} // namespace nembor
