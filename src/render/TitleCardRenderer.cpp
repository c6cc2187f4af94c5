#include "render/TitleCardRenderer.h"

#include "model/BackgroundGradient.h"
#include "platform/image/ColorMatrix.h"
#include "platform/image/Compositing.h"
#include "platform/image/Coordinates.h"
#include "platform/image/Crop.h"
#include "platform/image/PictureBuffer.h"
#include "model/Easing.h"
#include "render/TextRenderer.h"
#include "render/TransitionLayers.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <utility>

namespace nembor {

namespace {

double clamp01(double x) {
    return std::clamp(x, 0.0, 1.0);
}

// The entrances that carry the backdrop behind the pieces along with them; the others carry the
// pieces alone over the backdrop.
bool carriesBackdrop(Entrance entrance) {
    return entrance == Entrance::card || entrance == Entrance::polaroid;
}

// A picture with its lower-left corner at `at` (bottom-left frame coordinates), faded to `opacity`.
void placeOver(QImage& canvas, const QImage& picture, QPointF at, double opacity, double scale = 1) {
    if (picture.isNull() || opacity <= 0) return;
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (opacity < 0.999) painter.setOpacity(opacity);
    const double top = canvas.height() - at.y() - picture.height() * scale;
    painter.drawImage(QRectF(at.x(), top, picture.width() * scale, picture.height() * scale), picture);
}

} // namespace

const TitleCardRenderer::OverlayIDs& TitleCardRenderer::overlayIDs(TitleCard::Role role) {
    static const OverlayIDs intro{QUuid(QStringLiteral("5C1D0001-0000-4000-8000-0000000000A1")),
                                  QUuid(QStringLiteral("5C1D0001-0000-4000-8000-0000000000A2"))};
    static const OverlayIDs outro{QUuid(QStringLiteral("5C1D0001-0000-4000-8000-0000000000B1")),
                                  QUuid(QStringLiteral("5C1D0001-0000-4000-8000-0000000000B2"))};
    return role == TitleCard::Role::intro ? intro : outro;
}

RGBA TitleCardRenderer::textColor(const WallpaperRenderer::Style& background) {
    const BackgroundGradient& preset = BackgroundGradient::preset(background.gradient);
    const double gradientMean = (preset.start.luma() + preset.end.luma()) / 2;
    double value = gradientMean;
    switch (background.backgroundKind) {
    case BackgroundKind::gradient:
        break;
    case BackgroundKind::color:
        value = background.color.luma();
        break;
    case BackgroundKind::wallpaper:
        if (background.wallpaper)
            value = WallpaperRenderer::lightness(*background.wallpaper).value_or(gradientMean);
        break;
    }
    return value > 0.62 ? RGBA{0.08, 0.08, 0.1, 1} : RGBA{1, 1, 1, 1};
}

TextOverlay TitleCardRenderer::titleOverlay(const TitleCardContent& content, const RGBA& color, double width,
                                            double height) {
    TextOverlay overlay;
    overlay.id = overlayIDs(content.role).title;
    overlay.text = content.title;
    overlay.style = TextOverlay::Style::title;
    overlay.animation = TextOverlay::Animation::fade;
    overlay.horizontal = TextOverlay::Horizontal::center;
    overlay.vertical = TextOverlay::Vertical::middle;
    overlay.color = color;
    overlay.size = width * 1.2 < height ? 1.05 : 1.2;
    overlay.start = 0;
    overlay.end = content.length;
    return overlay;
}

TextOverlay TitleCardRenderer::subtitleOverlay(const TitleCardContent& content, const RGBA& color) {
    TextOverlay overlay;
    overlay.id = overlayIDs(content.role).subtitle;
    overlay.text = content.subtitle;
    overlay.style = TextOverlay::Style::subtitle;
    overlay.animation = TextOverlay::Animation::fade;
    overlay.horizontal = TextOverlay::Horizontal::center;
    overlay.vertical = TextOverlay::Vertical::middle;
    overlay.color = color;
    overlay.color.alpha = 0.78;
    overlay.size = 0.9;
    overlay.start = 0;
    overlay.end = content.length;
    return overlay;
}

double TitleCardRenderer::entranceLength(const TitleCardContent& content) {
    if (content.length <= 0) return 0;
    double length = 0;
    switch (content.entrance) {
    case Entrance::none:
        return 0;
    case Entrance::lift:
        length = 0.8;
        break;
    case Entrance::card:
    case Entrance::flip:
        length = 0.85;
        break;
    case Entrance::polaroid:
        length = 1.0;
        break;
    case Entrance::hologram:
        length = 1.2;
        break;
    }
    return std::min(length, content.length / 2);
}

QImage TitleCardRenderer::draw(const TitleCardContent& content, const Look& look,
                               const std::optional<QImage>& logo, const std::optional<QImage>& background,
                               double time, double width, double height) {
    const int w = std::isfinite(width) ? static_cast<int>(std::lround(std::max(width, 0.0))) : 0;
    const int h = std::isfinite(height) ? static_cast<int>(std::lround(std::max(height, 0.0))) : 0;
    if (w < 1 || h < 1) return {};
    const double W = width, H = height, N = std::min(W, H);

    // 1-2. The backdrop with its glow.
    QImage backdrop = background ? image::cropped(*background, QRect(0, 0, w, h))
                                 : WallpaperRenderer::background(look.background, std::nullopt, W, H, time);
    {
        QRadialGradient glow(QPointF(0.5 * W, H - 0.58 * H), static_cast<float>(0.6 * std::max(W, H)));
        glow.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.14f));
        glow.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        QPainter painter(&backdrop);
        painter.fillRect(backdrop.rect(), glow);
    }

    // 3. The pieces.
    const RGBA color = textColor(look.background);
    TextRenderer::Extra extra;
    extra.plain = true;
    extra.fontFamily = look.fontFamily;
    const std::optional<TextRenderer::Drawn> title =
        TextRenderer::draw(titleOverlay(content, color, W, H), std::nullopt, extra, W, H);
    std::optional<TextRenderer::Drawn> subtitle;
    if (!content.subtitle.isEmpty())
        subtitle = TextRenderer::draw(subtitleOverlay(content, color), std::nullopt, extra, W, H);
    std::optional<ActionButton::Drawn> button;
    if (!content.action.isEmpty())
        button = ActionButton::drawn(content.action, content.actionColor, look.fontFamily, W, H);

    // 4. The stack, centred vertically.
    const double gap = 0.025 * N;
    const double titleH = title ? title->block.height() : 0;
    const double subH = subtitle ? subtitle->block.height() : 0;
    const double textBlock = titleH + (subtitle ? gap + subH : 0);
    const double pillH = button ? button->pill.height() : 0;
    const double buttonBlock = button ? 0.05 * N + pillH : 0;
    const double logoBlock = logo ? 0.12 * N + 0.04 * N : 0;
    double top = (H + logoBlock + textBlock + buttonBlock) / 2;

    // 5. Rise and fade, unless an entrance brings the card in.
    const bool rises = content.entrance == Entrance::none;
    const double logoP = rises ? smootherstep(clamp01(time / 0.7)) : 1;
    const double titleP = rises ? smootherstep(clamp01((time - 0.15) / 0.7)) : 1;
    const double subtitleP = rises ? smootherstep(clamp01((time - 0.4) / 0.7)) : 1;

    // 6. The card layer, top down; `united` collects the final rectangles.
    QImage card = image::transparentPicture(QSize(w, h));
    QRectF united;
    const auto unite = [&united](const QRectF& r) { united = united.isNull() ? r : united.united(r); };

    if (logo && logo->height() > 0 && logo->width() > 0) {
        const double scale = 0.12 * N / logo->height();
        const double scaledWidth = logo->width() * scale;
        const QPointF at((W - scaledWidth) / 2, top - 0.12 * N);
        unite(QRectF(at, QSizeF(scaledWidth, 0.12 * N)));
        placeOver(card, *logo, at - QPointF(0, 0.03 * N * (1 - logoP)), logoP, scale);
        top -= logoBlock;
    }
    const auto placeText = [&](const TextRenderer::Drawn& drawn, double blockTop, double p) {
        const QRectF& block = drawn.block;
        const QPointF blockAt((W - block.width()) / 2, blockTop - block.height());
        unite(QRectF(blockAt, block.size()));
        if (p <= 0.001) return;
        const QPointF imageAt = blockAt - block.topLeft() - QPointF(0, 0.035 * N * (1 - p));
        placeOver(card, drawn.image, imageAt, p < 0.999 ? p : 1);
    };
    if (title) placeText(*title, top, titleP);
    if (subtitle) placeText(*subtitle, top - titleH - gap, subtitleP);
    if (button) {
        const double centreY = top - textBlock - 0.05 * N - pillH / 2;
        unite(QRectF(W / 2 - button->pill.width() / 2, centreY - pillH / 2, button->pill.width(), pillH));
        card = ActionButton::composite(*button, std::move(card), W / 2, centreY, time, content.length, W, H);
    }

    // 7-8. The result: while the entrance plays, its layers carry the pieces in over the backdrop.
    const double entrance = entranceLength(content);
    if (entrance > 0 && time < entrance && !united.isNull()) {
        // The pieces' rectangle with some room around it, in whole pixels inside the frame, so that
        // the entrance ends on the very pixels of the settled card.
        const QRectF grown = united.adjusted(-0.04 * N, -0.04 * N, 0.04 * N, 0.04 * N);
        const QRect box = image::outwardRect(image::flipRect(grown, h)).intersected(QRect(0, 0, w, h));
        if (!box.isEmpty()) {
            QImage carried;
            if (carriesBackdrop(content.entrance)) {
                carried = image::cropped(backdrop, box);
                image::drawOver(carried, image::cropped(card, box));
            } else {
                carried = image::cropped(card, box);
            }
            const QRectF pictureRect = image::flipRect(QRectF(box), h); // bottom-left
            const double progress = std::max(time, 0.0) / entrance;
            for (const AnimationLayer& layer : entranceLayers(content.entrance, QRectF(box), W, H, progress))
                if (const auto placed = AnimationLayer::image(layer, carried, pictureRect, H))
                    placed->drawOver(backdrop);
            return backdrop;
        }
    }
    image::drawOver(backdrop, card);
    return backdrop;
}

} // namespace nembor
