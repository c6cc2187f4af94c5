#include "render/TextRenderer.h"

#include "model/Easing.h"
#include "model/TextAppearance.h"
#include "platform/image/Compositing.h"
#include "platform/image/DropShadow.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/PictureBuffer.h"
#include "platform/text/TextCharacters.h"
#include "render/BrandFonts.h"
#include "render/TextLayout.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

using Style = TextOverlay::Style;

constexpr int largestSide = 16384;

QColor qColor(const RGBA& c) {
    return c.toQColor();
}

double relativeLuminance(const RGBA& c) {
    const auto linear = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Rounds a rectangle outward to whole pixels.
QRectF integral(const QRectF& r) {
    const double left = std::floor(r.left()), bottom = std::floor(r.top());
    return QRectF(left, bottom, std::ceil(r.right()) - left, std::ceil(r.bottom()) - bottom);
}

class Painter {
public:
    explicit Painter(QImage& canvas) : painter(&canvas) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setPen(Qt::NoPen);
    }
    QPainter* operator->() { return &painter; }
    QPainter& get() { return painter; }

private:
    QPainter painter;
};

// ---- Painting a laid-out text ------------------------------------------------------------------

// A transparent picture the size of the layout's.
QImage newLayer(const TextLayout& laid) {
    return newTextPicture(laid.pictureWidth, laid.pictureHeight);
}

// The shadow under letters and marks: lighter for plain texts and for dark text.
image::Shadow textShadow(const TextLayout& laid, bool plain) {
    const double H = laid.unit;
    image::Shadow shadow;
    shadow.color = Qt::black;
    if (plain) {
        shadow.offset = QPointF(0, 0.03 * H);
        shadow.sigma = 0.18 * H / 2;
        shadow.opacity = laid.lightText ? 0.3 : 0.08;
    } else {
        shadow.offset = QPointF(0, 0.04 * H);
        shadow.sigma = 0.25 * H / 2;
        shadow.opacity = laid.lightText ? 0.55 : 0.2;
    }
    return shadow;
}

// `layer` with the text's shadow, except on a plate (the plate has its own).
QImage withShadowUnlessPlate(const TextLayout& laid, bool plain, const QImage& layer) {
    return laid.plate ? layer : image::withDropShadow(layer, textShadow(laid, plain));
}

// The plate in the overlay's colour with its shadow, and a lower third's accent bar.
void paintPlate(QImage& canvas, const TextLayout& laid, const TextOverlay& overlay) {
    const double H = laid.unit;
    QImage plateLayer = newLayer(laid);
    {
        Painter painter(plateLayer);
        const double radius = laid.style == Style::label && !overlay.text.contains(QLatin1Char('\n'))
                                  ? laid.block.height() / 2
                                  : 0.32 * H;
        painter->setBrush(qColor(overlay.color));
        painter->drawRoundedRect(laid.down(laid.block), radius, radius);
    }
    image::Shadow shadow;
    shadow.color = Qt::black;
    shadow.opacity = 0.3;
    shadow.sigma = 0.4 * H / 2;
    shadow.offset = QPointF(0, 0.06 * H);
    image::drawOver(canvas, image::withDropShadow(plateLayer, shadow));
    if (laid.style == Style::lowerThird) {
        Painter painter(canvas);
        painter->setBrush(qColor(laid.textColor));
        painter->drawRoundedRect(laid.down(QRectF(laid.block.x() + laid.innerX, laid.block.y() + laid.innerY,
                                                  laid.bar, laid.textHeight)),
                                 0.07 * H, 0.07 * H);
    }
}

// A soft dark capsule behind light text.
void paintHalo(QImage& canvas, const TextLayout& laid) {
    const double H = laid.unit;
    QImage halo = newLayer(laid);
    {
        Painter painter(halo);
        const QRectF capsule = laid.textFrame.adjusted(-0.25 * H, -0.1 * H, 0.25 * H, 0.1 * H);
        painter->setBrush(QColor::fromRgbF(0, 0, 0, 0.5f));
        painter->drawRoundedRect(laid.down(capsule), capsule.height() / 2, capsule.height() / 2);
    }
    image::drawOver(canvas, image::gaussianBlur(halo, 1.1 * H / 2));
}

// The plate, or the halo behind light text unless the text is plain.
void paintBackdrop(QImage& canvas, const TextLayout& laid, const TextOverlay& overlay, bool plain) {
    if (laid.plate)
        paintPlate(canvas, laid, overlay);
    else if (!plain && laid.lightText)
        paintHalo(canvas, laid);
}

void paintUnderline(QImage& canvas, const TextLayout& laid, bool plain, const QRectF& underline) {
    QImage layer = newLayer(laid);
    {
        Painter painter(layer);
        painter->setBrush(qColor(laid.textColor));
        painter->drawRoundedRect(laid.down(underline), underline.height() / 2, underline.height() / 2);
    }
    image::drawOver(canvas, withShadowUnlessPlate(laid, plain, layer));
}

// The marker bars in yellow, or near-black where dark text would not stand out on yellow.
void paintMarkerBars(QImage& canvas, const TextLayout& laid) {
    const RGBA yellow{1.0, 0.7843, 0.2392, 0.85};
    const double textLuminance = relativeLuminance(laid.textColor);
    const bool dark = textLuminance <= 0.7 && contrastRatio(textLuminance, relativeLuminance(yellow)) < 2.2;
    const RGBA barColor = dark ? RGBA{0.09, 0.09, 0.1, 0.9} : yellow;
    Painter painter(canvas);
    painter->setBrush(qColor(barColor));
    for (const QRectF& marker : laid.markerBars) {
        const double radius = 0.14 * marker.height();
        painter->drawRoundedRect(laid.down(marker), radius, radius);
    }
}

void paintLetters(QImage& canvas, const TextLayout& laid, bool plain) {
    QImage letters = newLayer(laid);
    {
        Painter painter(letters);
        laid.layout->draw(&painter.get(), laid.layoutAt);
    }
    image::drawOver(canvas, withShadowUnlessPlate(laid, plain, letters));
}

// Per word index the union of its rectangles on every line.
std::vector<QRectF> wordRectangles(const TextLayout& laid) {
    std::vector<QRectF> words(laid.wordRanges.size(), QRectF());
    for (const TextLayout::Line& line : laid.lines)
        for (const TextLayout::Word& word : line.words) {
            QRectF& united = words[std::size_t(word.word)];
            united = united.isNull() ? word.rect : united.united(word.rect);
        }
    return words;
}

// Every word on every line drawn alone with its shadow, in a picture grown by 0.7 H around it.
std::vector<TextRenderer::Piece> wordPieces(const TextLayout& laid, const TextRenderer::Extra& extra) {
    std::vector<TextRenderer::Piece> pieces;
    const double grow = std::ceil(0.7 * laid.unit);
    for (const TextLayout::Line& line : laid.lines) {
        for (const TextLayout::Word& word : line.words) {
            const QRectF area = integral(word.rect.adjusted(-grow, -grow, grow, grow));
            const QRectF areaDown = laid.down(area);
            QImage glyphs = newTextPicture(int(area.width()), int(area.height()));
            if (glyphs.isNull()) continue;
            {
                Painter painter(glyphs);
                painter->translate(-areaDown.topLeft());
                const TextLayout::Attributes& a = laid.attributes[std::size_t(word.range.start)];
                QColor color = a.highlighted ? qColor(extra.highlightColor) : qColor(laid.lineColor(a.line));
                if (a.hidden) color = Qt::transparent;
                painter->setPen(color);
                for (const QGlyphRun& run :
                     line.line.glyphRuns(int(word.range.start), int(word.range.length)))
                    painter->drawGlyphRun(laid.layoutAt, run);
            }
            pieces.push_back(
                {word.word, word.rect, withShadowUnlessPlate(laid, extra.plain, glyphs), area.topLeft()});
        }
    }
    return pieces;
}

// ---- Placing a drawn text in a frame -----------------------------------------------------------

// The bottom-left rectangle `r` in the top-left grid of a picture `height` pixels high.
QRectF downIn(int height, const QRectF& r) {
    return QRectF(r.x(), height - r.y() - r.height(), r.width(), r.height());
}

double eased(double p) {
    return smootherstep(std::clamp(p, 0.0, 1.0));
}

// The backdrop with every word piece drawn at its own opacity and scale.
QImage wordsLayer(const TextRenderer::Drawn& drawn, const TextAppearance& appearance) {
    const int pw = drawn.image.width(), ph = drawn.image.height();
    QImage layer = drawn.backdrop ? *drawn.backdrop : newTextPicture(pw, ph);
    layer.detach();
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const TextRenderer::Piece& piece : drawn.pieces) {
        double o = 1, k = 1;
        if (piece.word >= 0 && std::size_t(piece.word) < appearance.words.size()) {
            o = appearance.words[std::size_t(piece.word)].opacity;
            k = appearance.words[std::size_t(piece.word)].scale;
        }
        if (o <= 0.001) continue;
        painter.save();
        if (std::abs(k - 1) > 1e-4) {
            const QPointF centre = downIn(ph, piece.rect).center();
            painter.translate(centre);
            painter.scale(k, k);
            painter.translate(-centre);
        }
        painter.setOpacity(o < 0.999 ? o : 1);
        const QRectF area = downIn(ph, QRectF(piece.origin, QSizeF(piece.image.size())));
        painter.drawImage(area.topLeft(), piece.image);
        painter.restore();
    }
    painter.end();
    return layer;
}

// The panel swept in from the left, its letters fading in.
QImage panelLayer(const TextRenderer::Drawn& drawn, const TextAppearance& appearance) {
    const int pw = drawn.image.width(), ph = drawn.image.height();
    const QRectF mark = drawn.marks.front();
    const double edge = std::round(mark.left() + eased(appearance.sweep) * mark.width());
    const QRectF shown =
        downIn(ph, QRectF(mark.left(), mark.top(), std::max(0.0, edge - mark.left()), mark.height()));
    QImage layer = newTextPicture(pw, ph);
    QPainter painter(&layer);
    painter.setClipRect(shown);
    painter.drawImage(0, 0, *drawn.backdrop);
    if (appearance.letters > 0.001) {
        painter.setOpacity(std::min(appearance.letters, 1.0));
        painter.drawImage(0, 0, *drawn.letters);
    }
    painter.end();
    return layer;
}

// The underline or marker bars swept in mark after mark: the drawn picture up to the sweep's edge
// in the current mark's band and above it, `bare` (the text without marks) after it and below.
QImage sweepLayer(const TextRenderer::Drawn& drawn, const QImage& bare, double sweep) {
    const int pw = drawn.image.width(), ph = drawn.image.height();
    const std::vector<QRectF>& marks = drawn.marks;
    double total = 0;
    for (const QRectF& mark : marks)
        total += mark.width();
    const double distance = std::max(sweep, 0.0) * total;
    std::size_t current = marks.size() - 1;
    double before = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        if (before + marks[i].width() >= distance) {
            current = i;
            break;
        }
        before += marks[i].width();
    }
    const QRectF& mark = marks[current];
    const double fraction = mark.width() > 0 ? (distance - before) / mark.width() : 1;
    const double edge = std::round(mark.left() + eased(fraction) * mark.width());
    // The band of the current mark, bottom-left: from halfway to the next mark up to halfway
    // to the previous one.
    const double bandTop = current == 0 ? ph : std::round((marks[current - 1].top() + mark.bottom()) / 2);
    const double bandBottom =
        current + 1 == marks.size() ? 0 : std::round((mark.top() + marks[current + 1].bottom()) / 2);
    QImage layer = newTextPicture(pw, ph);
    QPainter painter(&layer);
    painter.setCompositionMode(QPainter::CompositionMode_Plus);
    const auto part = [&](const QImage& source, const QRectF& area) {
        if (area.width() <= 0 || area.height() <= 0) return;
        painter.save();
        painter.setClipRect(downIn(ph, area));
        painter.drawImage(0, 0, source);
        painter.restore();
    };
    part(drawn.image, QRectF(0, bandTop, pw, ph - bandTop));
    part(drawn.image, QRectF(0, bandBottom, edge, bandTop - bandBottom));
    part(bare, QRectF(edge, bandBottom, pw - edge, bandTop - bandBottom));
    part(bare, QRectF(0, 0, pw, bandBottom));
    painter.end();
    return layer;
}

// `layer` (in the drawn picture's grid) placed on `frame`: the block onto its place in the frame,
// scaled about its centre, shifted, blurred and faded as `appearance` has it.
void placeLayer(QImage& frame, const QImage& layer, const TextRenderer::Drawn& drawn,
                const TextOverlay& overlay, const TextAppearance& appearance, double width, double height) {
    const int ph = drawn.image.height();
    const double s = std::min(width, height);
    const QRectF place =
        TextRenderer::placement(overlay, drawn.block.width(), drawn.block.height(), width, height);
    const double k = appearance.scale;
    const QPointF shift(s * appearance.shift, s * appearance.offset);
    // Where the layer's bottom-left corner lands (bottom-left frame coordinates) before scaling.
    const QPointF corner = place.topLeft() - drawn.block.topLeft();
    const QPointF centre = place.center() + shift;
    const double sigma = s * appearance.blur;
    const int frameHeight = frame.height();

    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (appearance.opacity < 0.999) painter.setOpacity(appearance.opacity);
    // The layer's geometry in the frame's top-left grid: its corner, scaled about the centre.
    const QPointF centreDown(centre.x(), frameHeight - centre.y());
    const QPointF cornerDown(corner.x() + shift.x(), frameHeight - (corner.y() + shift.y()) - ph);
    painter.translate(centreDown);
    painter.scale(k, k);
    painter.translate(-centreDown);
    if (sigma > 0.3) {
        // Blurred as placed: the blur is in frame pixels, so it is applied at the scaled size.
        const double scaledSigma = k > 0 ? sigma / k : sigma;
        const int grow = static_cast<int>(std::ceil(3 * scaledSigma));
        const QImage blurred = image::gaussianBlur(layer, scaledSigma, image::BlurEdges::transparent, grow);
        painter.drawImage(cornerDown - QPointF(grow, grow), blurred);
    } else {
        painter.drawImage(cornerDown, layer);
    }
    painter.end();
}

} // namespace

double TextRenderer::unit(TextOverlay::Style style, double size, double frameWidth, double frameHeight) {
    return std::min(frameWidth, frameHeight) * TextLayout::metricsOf(style).firstFactor * size;
}

std::optional<TextRenderer::Kinetic> TextRenderer::kinetic(const TextOverlay& overlay) {
    switch (overlay.animation) {
    case TextOverlay::Animation::words:
        return Kinetic::words;
    case TextOverlay::Animation::underline:
        return Kinetic::underline;
    case TextOverlay::Animation::marker:
        return TextOverlay::hasPlate(overlay.style) ? Kinetic::panel : Kinetic::marker;
    default:
        return std::nullopt;
    }
}

QRectF TextRenderer::placement(const TextOverlay& overlay, double blockWidth, double blockHeight,
                               double frameWidth, double frameHeight) {
    const double g = 0.06 * std::min(frameWidth, frameHeight);
    double x = 0, y = 0;
    switch (overlay.horizontal) {
    case TextOverlay::Horizontal::leading:
        x = g;
        break;
    case TextOverlay::Horizontal::center:
        x = (frameWidth - blockWidth) / 2;
        break;
    case TextOverlay::Horizontal::trailing:
        x = frameWidth - g - blockWidth;
        break;
    }
    switch (overlay.vertical) {
    case TextOverlay::Vertical::top:
        y = frameHeight - g - blockHeight;
        break;
    case TextOverlay::Vertical::middle:
        y = (frameHeight - blockHeight) / 2;
        break;
    case TextOverlay::Vertical::bottom:
        y = 1.25 * g;
        break;
    }
    return QRectF(x, y, blockWidth, blockHeight);
}

std::optional<TextRenderer::Drawn> TextRenderer::draw(const TextOverlay& overlay, std::optional<int> revealed,
                                                      const Extra& extra, double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    Key key;
    key.id = overlay.id;
    key.text = overlay.text;
    key.style = overlay.style;
    key.color = overlay.color;
    key.size = overlay.size;
    key.horizontal = overlay.horizontal;
    key.width = static_cast<int>(width);
    key.height = static_cast<int>(height);
    key.revealed = revealed ? *revealed : -1;
    key.extra = extra;

    return cache().lookupOrMake(key, [&] { return render(overlay, revealed, extra, width, height); });
}

std::optional<TextRenderer::Drawn> TextRenderer::render(const TextOverlay& overlay,
                                                        std::optional<int> revealed, const Extra& extra,
                                                        double width, double height) {
    const std::optional<TextLayout> laid = TextLayout::make(overlay, revealed, extra, width, height);
    if (!laid) return std::nullopt;

    QImage picture = newLayer(*laid);
    if (picture.isNull()) return std::nullopt;
    paintBackdrop(picture, *laid, overlay, extra.plain);
    if (laid->underline) paintUnderline(picture, *laid, extra.plain, *laid->underline);
    if (!laid->markerBars.empty()) paintMarkerBars(picture, *laid);
    paintLetters(picture, *laid, extra.plain);

    Drawn drawn;
    drawn.image = picture;
    drawn.block = laid->block;
    if (!extra.kinetic) return drawn;

    drawn.marks = laid->marks;
    drawn.words = wordRectangles(*laid);
    if (extra.kinetic == Kinetic::words || extra.kinetic == Kinetic::panel) {
        QImage backdrop = newLayer(*laid);
        paintBackdrop(backdrop, *laid, overlay, extra.plain);
        drawn.backdrop = backdrop;
    }
    if (extra.kinetic == Kinetic::panel) {
        QImage letters = newLayer(*laid);
        paintLetters(letters, *laid, extra.plain);
        drawn.letters = letters;
    }
    if (extra.kinetic == Kinetic::words) drawn.pieces = wordPieces(*laid, extra);
    return drawn;
}

QImage TextRenderer::composite(const TextOverlay& overlay, const TextAppearance& appearance,
                               const QImage& background, const std::optional<QString>& fontFamily,
                               double width, double height) {
    QImage result = background;
    if (!drawOver(result, overlay, appearance, fontFamily, width, height)) return background;
    return result;
}

bool TextRenderer::readyFrame(QImage& frame, double width, double height) {
    if (frame.isNull()) {
        if (!(width >= 0.5 && height >= 0.5 && width < largestSide && height < largestSide)) return false;
        frame = image::transparentPicture(QSize(int(std::lround(width)), int(std::lround(height))));
    } else if (frame.format() != image::pictureFormat) {
        frame = image::toPictureFormat(frame);
    }
    return !frame.isNull();
}

bool TextRenderer::drawOver(QImage& frame, const TextOverlay& overlay, const TextAppearance& appearance,
                            const std::optional<QString>& fontFamily, double width, double height) {
    if (appearance.opacity <= 0.001) return false;
    std::optional<int> revealed;
    if (overlay.animation == TextOverlay::Animation::typewriter && appearance.reveal < 1)
        revealed = static_cast<int>(
            std::floor(std::max(appearance.reveal, 0.0) * double(characterCount(overlay.text))));
    Extra extra;
    extra.fontFamily = fontFamily;
    extra.kinetic = kinetic(overlay);
    const std::optional<Drawn> drawn = draw(overlay, revealed, extra, width, height);
    if (!drawn) return false;

    // The layer to place, in the drawn picture's grid.
    QImage layer = drawn->image;
    if (extra.kinetic == Kinetic::words && !appearance.words.empty()) {
        layer = wordsLayer(*drawn, appearance);
    } else if (extra.kinetic == Kinetic::panel && (appearance.sweep < 1 || appearance.letters < 1) &&
               drawn->backdrop && drawn->letters && !drawn->marks.empty()) {
        layer = panelLayer(*drawn, appearance);
    } else if ((extra.kinetic == Kinetic::underline || extra.kinetic == Kinetic::marker) &&
               appearance.sweep < 1 && !drawn->marks.empty()) {
        Extra bareExtra = extra;
        bareExtra.kinetic.reset();
        const std::optional<Drawn> bare = draw(overlay, revealed, bareExtra, width, height);
        layer = sweepLayer(*drawn, bare ? bare->image : drawn->image, appearance.sweep);
    }

    if (!readyFrame(frame, width, height)) return false;
    placeLayer(frame, layer, *drawn, overlay, appearance, width, height);
    return true;
}

std::size_t TextRenderer::KeyHash::operator()(const Key& key) const noexcept {
    std::size_t h = qHash(key.id);
    const auto mix = [&h](std::size_t part) { h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(qHash(key.text));
    mix(std::size_t(key.style));
    mix(std::hash<RGBA>{}(key.color));
    mix(std::hash<double>{}(key.size));
    mix(std::size_t(key.horizontal));
    mix(std::hash<int>{}(key.width));
    mix(std::hash<int>{}(key.height));
    mix(std::hash<int>{}(key.revealed));
    const Extra& e = key.extra;
    if (e.highlight) {
        mix(std::hash<int>{}(e.highlight->lowerBound));
        mix(std::hash<int>{}(e.highlight->upperBound));
    }
    mix(std::hash<RGBA>{}(e.highlightColor));
    mix(std::size_t(e.outlined) | std::size_t(e.plain) << 1);
    if (e.fontFamily) mix(qHash(*e.fontFamily));
    mix(e.kinetic ? std::size_t(*e.kinetic) + 1 : 0);
    return h;
}

TextRenderer::Cache& TextRenderer::cache() {
    static Cache pictures(cacheBound);
    return pictures;
}

} // namespace nembor
