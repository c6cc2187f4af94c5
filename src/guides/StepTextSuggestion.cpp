#include "guides/StepTextSuggestion.h"

#include "platform/image/Crop.h"
#include "platform/ocr/TextRecognizer.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <limits>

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

std::optional<QString> recognizeTextNearClick(const QImage& picture, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const QRect area = textAreaAroundClick(picture.size(), x, y);
    if (area.isEmpty()) return std::nullopt;
    const QImage crop = image::cropped(picture, area);
    if (crop.isNull()) return std::nullopt;
    const auto lines = recognizeText(crop);
    if (!lines) {
        qCInfo(suggestionLog) << "no suggestion:" << lines.error();
        return std::nullopt;
    }

    // The click inside the area, with the origin at the area's bottom-left corner, like the boxes.
    const double cx = (x * picture.width() - area.x()) / area.width();
    const double cy = 1 - (y * picture.height() - area.y()) / area.height();
    std::optional<QString> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const auto& line : *lines) {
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

std::optional<QString> suggestStepDescription(const GuideStep& step, const QImage& picture) {
    if (!step.click) return std::nullopt;
    const auto text = recognizeTextNearClick(picture, step.click->x, step.click->y);
    if (!text) return std::nullopt;
    //: A suggested description of a guide step; %1 is the text that was under the click
    return QCoreApplication::translate("StepTextSuggestion", "Click “%1”.").arg(*text);
}

} // namespace nembor
