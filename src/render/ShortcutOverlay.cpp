#include "render/ShortcutOverlay.h"

#include "render/CaptionDrawing.h"
#include "model/Easing.h"
#include "render/TextRenderer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStringList>
#include <QUuid>

#include <algorithm>

namespace nembor {

namespace {

constexpr double popLength = 0.14; // seconds of the pop-in
constexpr double fadeOutLength = 0.25;

// Overshoots past 1 and settles at 1.
double easeOutBack(double x) {
    const double u = x - 1;
    return 1 + 2.70158 * u * u * u + 1.70158 * u * u;
}

bool isTall(double width, double height) {
    return width * 1.2 < height;
}

// The namespace of the labels' name-based identities.
const QUuid labelNamespace(0x6c1b3f0a, 0x52d4, 0x4e8e, 0x9a, 0x31, 0x0f, 0x7d, 0x2c, 0x84, 0xb6, 0x5e);

// The name a viewer's desktop gives the modifier that the pointer log writes as `symbol`, or
// nothing when the character is no modifier.
std::optional<QString> modifierName(QChar symbol) {
    switch (symbol.unicode()) {
    case 0x2303:
        //: Name of the Ctrl key in the keyboard shortcut shown in a video
        return QCoreApplication::translate("ShortcutOverlay", "Ctrl");
    case 0x2325:
        //: Name of the Alt key in the keyboard shortcut shown in a video
        return QCoreApplication::translate("ShortcutOverlay", "Alt");
    case 0x21E7:
        //: Name of the Shift key in the keyboard shortcut shown in a video
        return QCoreApplication::translate("ShortcutOverlay", "Shift");
    case 0x2318:
        //: Name of the Super (logo) key in the keyboard shortcut shown in a video
        return QCoreApplication::translate("ShortcutOverlay", "Super");
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<ShortcutOverlay::Active> ShortcutOverlay::active(std::span<const ShortcutPress> presses,
                                                               double t) {
    std::size_t i = presses.size();
    while (i > 0 && !(presses[i - 1].time <= t))
        --i;
    if (i == 0) return std::nullopt;
    const ShortcutPress& press = presses[--i];

    double end = press.time + showLength;
    bool cutOff = false;
    if (i + 1 < presses.size() && presses[i + 1].time < end) {
        end = presses[i + 1].time;
        cutOff = true;
    }
    if (t >= end) return std::nullopt;

    const double q = (t - press.time) / popLength;
    const double fadeIn = std::clamp(q * 1.6, 0.0, 1.0);
    const double fadeOut = cutOff ? 1.0 : std::clamp((end - t) / fadeOutLength, 0.0, 1.0);
    return Active{i, press.time, press.keys, smootherstep(fadeOut) * smootherstep(fadeIn),
                  0.86 + 0.14 * easeOutBack(std::clamp(q, 0.0, 1.0))};
}

QString ShortcutOverlay::label(const QString& keys) {
    QStringList pieces;
    qsizetype i = 0;
    for (; i < keys.size(); ++i) {
        const auto name = modifierName(keys[i]);
        if (!name) break;
        pieces.append(*name);
    }
    if (i < keys.size()) pieces.append(keys.mid(i));
    return pieces.join(QLatin1Char('+'));
}

double ShortcutOverlay::sizeFactor(double width, double height) {
    return isTall(width, height) ? 1.25 : 1.0;
}

TextOverlay ShortcutOverlay::labelOverlay(const ShortcutPress& press, double width, double height) {
    TextOverlay overlay;
    // Every press names its label by its time and keys: the same id on every frame.
    overlay.id =
        QUuid::createUuidV5(labelNamespace, QString::number(press.time, 'g', 17) + u'\n' + press.keys);
    overlay.text = label(press.keys);
    overlay.style = TextOverlay::Style::label;
    overlay.animation = TextOverlay::Animation::fade;
    overlay.horizontal = TextOverlay::Horizontal::center;
    overlay.vertical = TextOverlay::Vertical::bottom;
    overlay.color = RGBA{0.07, 0.07, 0.08, 0.82};
    overlay.size = 1.7 * sizeFactor(width, height);
    overlay.start = press.time;
    overlay.end = press.time + showLength;
    return overlay;
}

QPointF ShortcutOverlay::labelOrigin(double pictureWidth, double width, double height, bool captionShowing) {
    double y = height * (isTall(width, height) ? 0.24 : 0.07);
    if (captionShowing) y += sizeFactor(width, height) * std::min(width, height) * 0.11;
    return {(width - pictureWidth) / 2, y};
}

bool ShortcutOverlay::drawOver(QImage& frame, std::span<const ShortcutPress> presses,
                               const ProjectStyle& style, double t, double width, double height) {
    const std::optional<Active> shown = active(presses, t);
    if (!shown || shown->opacity <= 0.004) return false;
    const std::optional<TextRenderer::Drawn> drawn = TextRenderer::draw(
        labelOverlay(presses[shown->index], width, height), std::nullopt, {}, width, height);
    if (!drawn || drawn->image.isNull()) return false;
    if (!TextRenderer::readyFrame(frame, width, height)) return false;

    const bool captionShowing = style.showCaptions && CaptionDrawing::activeCue(style.captions, t);
    const QSizeF picture = drawn->image.size();
    const QPointF origin = labelOrigin(picture.width(), width, height, captionShowing);
    // In the frame's top-left grid: the picture's top-left corner, and its centre for the pop.
    const QPointF corner(origin.x(), frame.height() - origin.y() - picture.height());
    const QPointF centre = corner + QPointF(picture.width() / 2, picture.height() / 2);

    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (shown->opacity < 0.999) painter.setOpacity(shown->opacity);
    painter.translate(centre);
    painter.scale(shown->scale, shown->scale);
    painter.translate(-centre);
    painter.drawImage(corner, drawn->image);
    return true;
}

QImage ShortcutOverlay::composite(std::span<const ShortcutPress> presses, const ProjectStyle& style,
                                  const QImage& image, double t, double width, double height) {
    QImage result = image;
    if (!drawOver(result, presses, style, t, width, height)) return image;
    return result;
}

} // namespace nembor
