#include "guides/StepTextSuggestion.h"

#include "platform/image/Crop.h"
#include "platform/ocr/TextRecognizer.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <expected>
#include <limits>
#include <vector>

namespace nembor {

namespace {

Q_LOGGING_CATEGORY(suggestionLog, "nembor.guides")

constexpr double areaWidth = 640;
constexpr double areaHeight = 140;
constexpr qsizetype longestText = 40;
constexpr double nearEnough = 24; // pixels of the picture
constexpr double labelGap = 0.9;  // times a line's height
constexpr QSize smallestControl(12, 10);
constexpr int controlMargin = 10;      // pixels of ground around a control read alone
constexpr double leastConfidence = 40; // of the recogniser's 0 to 100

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

// The ground under the click: the lightness most of the pixels of a window centred on it have
// (thin letters barely move the median of their ground), and the bounds of the pixels of about that
// lightness joined to the click (a button, a bar, a dark window; the letters on it lie inside).
// `alone` is that part of the picture with what lies around the ground (the screen beyond a
// rounded button's corners) painted over in the ground's lightness, so only the ground and what
// it encloses is left.
struct Ground {
    int lightness = 255;
    QRect bounds;
    QImage alone;
};

Ground groundUnder(const QImage& grey, QPoint click, QSize window) {
    const QRect picture(QPoint(0, 0), grey.size());
    const QRect around =
        QRect(click - QPoint(window.width() / 2, window.height() / 2), window).intersected(picture);
    Ground ground;
    if (around.isEmpty()) return ground;
    std::vector<uchar> values;
    values.reserve(std::size_t(around.width() * around.height()));
    for (int y = around.top(); y <= around.bottom(); ++y)
        for (int x = around.left(); x <= around.right(); ++x)
            values.push_back(grey.constScanLine(y)[x]);
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    ground.lightness = values[values.size() / 2];

    // Filled from the pixel of the ground's lightness nearest to the click. A part too small to be
    // a control (the inside of a letter the click fell on) is passed over for the next nearest,
    // unless no larger one lies within 40 pixels.
    constexpr int tolerance = 24;
    const auto isGround = [&](QPoint at) {
        return std::abs(int(grey.constScanLine(at.y())[at.x()]) - ground.lightness) <= tolerance;
    };
    const auto index = [&](QPoint at) { return std::size_t(at.y() * grey.width() + at.x()); };
    std::vector<int> part(std::size_t(grey.width() * grey.height()), 0); // 0: not filled yet
    const auto fill = [&](QPoint seed, int number) {
        std::vector<QPoint> pending{seed};
        part[index(seed)] = number;
        QRect bounds(seed, seed);
        while (!pending.empty()) {
            const QPoint at = pending.back();
            pending.pop_back();
            bounds |= QRect(at, at);
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint next = at + step;
                if (!picture.contains(next) || part[index(next)] != 0 || !isGround(next)) continue;
                part[index(next)] = number;
                pending.push_back(next);
            }
        }
        return bounds;
    };
    const auto holdsALabel = [](QRect bounds) {
        return bounds.width() >= smallestControl.width() && bounds.height() >= smallestControl.height();
    };
    // The number of the part taken, 0 when no pixel of the ground lies near.
    const auto choose = [&] {
        int first = 0, parts = 0;
        for (int r = 0; r < 40; ++r)
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const QPoint at = click + QPoint(dx, dy);
                    if ((std::abs(dx) != r && std::abs(dy) != r) || !picture.contains(at) ||
                        part[index(at)] != 0 || !isGround(at))
                        continue;
                    const QRect bounds = fill(at, ++parts);
                    if (first == 0 || holdsALabel(bounds)) ground.bounds = bounds;
                    if (holdsALabel(bounds)) return parts;
                    if (first == 0) first = parts;
                }
        return first;
    };
    const int chosen = choose();
    if (chosen == 0) return ground;
    const auto seenAt = [&](QPoint at) { return part[index(at)] == chosen; };

    // What lies outside the ground is reached from the edges of its bounds without crossing it.
    ground.alone = grey.copy(ground.bounds);
    const QRect& b = ground.bounds;
    std::vector<QPoint> pending;
    std::vector<bool> outside(part.size(), false);
    for (int x = b.left(); x <= b.right(); ++x)
        for (const int y : {b.top(), b.bottom()})
            pending.emplace_back(x, y);
    for (int y = b.top(); y <= b.bottom(); ++y)
        for (const int x : {b.left(), b.right()})
            pending.emplace_back(x, y);
    while (!pending.empty()) {
        const QPoint at = pending.back();
        pending.pop_back();
        if (!b.contains(at) || seenAt(at) || outside[index(at)]) continue;
        outside[index(at)] = true;
        ground.alone.scanLine(at.y() - b.top())[at.x() - b.left()] = uchar(ground.lightness);
        for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            pending.push_back(at + step);
    }
    return ground;
}

// Words read together as one label (a button's title, a menu item), the box in pixels of the area
// read around the click (y downward).
struct Label {
    QString text;
    QRectF box;
};

// The labels of the recognised lines of a part of the area: the pixels `part` of the area, read
// from a picture `margin` pixels larger on every side. A line splits into labels where its words
// lie further apart than labelGap times its height: neighbouring controls whose titles line up are
// read as one line, but their titles are further apart than the words of one title.
std::vector<Label> labelsOf(const std::vector<RecognizedText>& lines, QRect part, int margin) {
    const QRectF read = QRectF(part).adjusted(-margin, -margin, margin, margin);
    const auto inArea = [&](const QRectF& box) {
        return QRectF(read.x() + box.x() * read.width(),
                      read.y() + (1 - box.y() - box.height()) * read.height(), box.width() * read.width(),
                      box.height() * read.height());
    };
    std::vector<Label> labels;
    for (const RecognizedText& line : lines) {
        const QRectF lineBox = inArea(line.box);
        if (line.words.empty()) {
            labels.push_back({line.text.trimmed(), lineBox});
            continue;
        }
        std::optional<Label> label;
        for (const RecognizedWord& word : line.words) {
            const QString text = word.text.trimmed();
            if (text.isEmpty()) continue;
            const QRectF box = inArea(word.box);
            if (label && box.left() - label->box.right() > labelGap * lineBox.height()) {
                labels.push_back(*label);
                label.reset();
            }
            if (label) {
                label->text += QLatin1Char(' ') + text;
                label->box |= box;
            } else {
                label = Label{text, box};
            }
        }
        if (label) labels.push_back(*label);
    }
    return labels;
}

// The text of the label nearest to the click (pixels of the area) closer than `within`; labels
// longer than longestText are skipped. Among labels at the same distance the first wins.
std::optional<QString> nearestLabel(const std::vector<Label>& labels, QPointF click, double within) {
    std::optional<QString> nearest;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const Label& label : labels) {
        if (label.text.isEmpty() || label.text.size() > longestText) continue;
        const double dx = std::max({label.box.left() - click.x(), click.x() - label.box.right(), 0.0});
        const double dy = std::max({label.box.top() - click.y(), click.y() - label.box.bottom(), 0.0});
        const double distance = std::hypot(dx, dy);
        if (distance < within && distance < nearestDistance) {
            nearest = label.text;
            nearestDistance = distance;
        }
    }
    return nearest;
}

// The control under the click: the ground under it when that ground is enclosed (a key, a button,
// a field: something bordered or filled apart from what lies around it, so it reaches none of the
// area's edges) and large enough to hold a label.
std::optional<QRect> controlUnder(const Ground& ground, QSize area) {
    const QRect& b = ground.bounds;
    if (b.width() < smallestControl.width() || b.height() < smallestControl.height()) return std::nullopt;
    if (b.left() <= 0 || b.top() <= 0 || b.right() >= area.width() - 1 || b.bottom() >= area.height() - 1)
        return std::nullopt;
    return b;
}

// The words on the control under the click: the control alone (what lies around it painted over in
// its ground), on a margin of its ground, read as one line. Letters of the other lightness than the
// ground are read first. Nothing when the control holds no text the recogniser is sure of.
std::expected<std::optional<QString>, QString> readControl(const Ground& ground, QPointF click) {
    QImage padded(ground.alone.size() + QSize(2 * controlMargin, 2 * controlMargin),
                  QImage::Format_Grayscale8);
    padded.fill(QColor(ground.lightness, ground.lightness, ground.lightness));
    for (int y = 0; y < ground.alone.height(); ++y)
        std::copy_n(ground.alone.constScanLine(y), ground.alone.width(),
                    padded.scanLine(y + controlMargin) + controlMargin);
    const bool darkGround = ground.lightness < 128;
    for (const TextPolarity polarity : {darkGround ? TextPolarity::lightOnDark : TextPolarity::darkOnLight,
                                        darkGround ? TextPolarity::darkOnLight : TextPolarity::lightOnDark}) {
        auto lines = recognizeText(padded, polarity, TextLayout::line);
        if (!lines) return std::unexpected(lines.error());
        // Marks the recogniser is unsure of (a border's remains, an icon) are no words.
        for (RecognizedText& line : *lines)
            std::erase_if(line.words, [](const RecognizedWord& w) { return w.confidence < leastConfidence; });
        std::erase_if(*lines, [](const RecognizedText& line) { return line.words.empty(); });
        const auto labels = labelsOf(*lines, ground.bounds, controlMargin);
        if (auto text = nearestLabel(labels, click, std::numeric_limits<double>::infinity())) return text;
    }
    return std::nullopt;
}

// The labels read on the whole area near the click: dark letters on the whole area, light letters
// on the ground under the click only, inverted (around a coloured button the screen is often as
// light as its letters). The ground under the click is read first; the other kind only when it
// gave no text near it.
std::expected<std::optional<QString>, QString> readAround(const QImage& crop, const Ground& ground,
                                                          QPointF click) {
    const bool lightPartReadable = ground.bounds.width() > 8 && ground.bounds.height() > 8;
    const bool darkGround = ground.lightness < 128;
    for (const TextPolarity polarity : {darkGround ? TextPolarity::lightOnDark : TextPolarity::darkOnLight,
                                        darkGround ? TextPolarity::darkOnLight : TextPolarity::lightOnDark}) {
        const bool onGround = polarity == TextPolarity::lightOnDark && lightPartReadable;
        const auto lines = recognizeText(onGround ? ground.alone : crop, polarity);
        if (!lines) return std::unexpected(lines.error());
        const auto labels = labelsOf(*lines, onGround ? ground.bounds : crop.rect(), 0);
        if (auto text = nearestLabel(labels, click, nearEnough)) return text;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> recognizeTextNearClick(const QImage& picture, double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    const QRect area = textAreaAroundClick(picture.size(), x, y);
    if (area.isEmpty()) return std::nullopt;
    const QImage crop = image::cropped(picture, area);
    if (crop.isNull()) return std::nullopt;

    // The click inside the area, in its pixels.
    const QPointF click(x * picture.width() - area.x(), y * picture.height() - area.y());
    // The ground is looked for over 80 x 24 pixels around the click; a control smaller than half of
    // that (a calculator's key in a row of keys, dark on a light window) is found by a closer look.
    const QImage grey = crop.convertToFormat(QImage::Format_Grayscale8);
    Ground ground = groundUnder(grey, click.toPoint(), QSize(80, 24));
    if (!controlUnder(ground, crop.size()))
        if (Ground closer = groundUnder(grey, click.toPoint(), QSize(24, 12));
            controlUnder(closer, crop.size()))
            ground = std::move(closer);

    // On a control only its own words count, never the titles of its neighbours: a control without
    // words (an icon) gets no suggestion.
    if (controlUnder(ground, crop.size())) {
        auto text = readControl(ground, click);
        if (!text) qCInfo(suggestionLog) << "no suggestion:" << text.error();
        return text.value_or(std::nullopt);
    }
    auto text = readAround(crop, ground, click);
    if (!text) {
        qCInfo(suggestionLog) << "no suggestion:" << text.error();
        return std::nullopt;
    }
    return *text;
}

std::optional<QString> suggestStepDescription(const GuideStep& step, const QImage& picture) {
    if (!step.click) return std::nullopt;
    const auto text = recognizeTextNearClick(picture, step.click->x, step.click->y);
    if (!text) return std::nullopt;
    //: A suggested description of a guide step; %1 is the text that was under the click
    return QCoreApplication::translate("StepTextSuggestion", "Click “%1”.").arg(*text);
}

} // namespace nembor
