#include "render/TextRenderer.h"

#include "model/TextAppearance.h"
#include "platform/image/Compositing.h"
#include "platform/image/DropShadow.h"
#include "platform/image/GaussianBlur.h"
#include "platform/image/PictureBuffer.h"
#include "platform/text/TextCharacters.h"
#include "render/BrandFonts.h"
#include "model/Easing.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

using Style = TextOverlay::Style;

constexpr int largestSide = 16384;

struct StyleMetrics {
    double firstFactor;
    double laterFactor;
    double firstWeight;
    double laterWeight;
};

StyleMetrics metricsOf(Style style) {
    switch (style) {
    case Style::title:
        return {0.085, 0.085, fontWeightBold, fontWeightBold};
    case Style::subtitle:
        return {0.05, 0.05, fontWeightSemibold, fontWeightSemibold};
    case Style::lowerThird:
        return {0.042, 0.03, fontWeightBold, fontWeightRegular};
    case Style::label:
        return {0.034, 0.034, fontWeightSemibold, fontWeightSemibold};
    }
    return {0.085, 0.085, fontWeightBold, fontWeightBold};
}

QColor qColor(const RGBA& c) { return c.toQColor(); }

// Light text gets a darker halo and shadow.
bool isLight(const RGBA& c) { return c.luma() > 0.5; }

double relativeLuminance(const RGBA& c) {
    const auto linear = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}

double contrastRatio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

// What every UTF-16 position of the text is drawn with.
struct Attributes {
    int line = 0; // the text's line ("\n"-separated) the position belongs to
    bool highlighted = false;
    bool hidden = false;
    bool operator==(const Attributes&) const = default;
};

struct LaidWord {
    int word = 0;
    TextRange range;
    QRectF rect; // bottom-left picture coordinates
};

struct LaidLine {
    QTextLine line;
    QPointF origin; // baseline start, bottom-left picture coordinates
    double fontSize = 0;
    std::vector<LaidWord> words;
};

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

} // namespace

double TextRenderer::unit(TextOverlay::Style style, double size, double frameWidth, double frameHeight) {
    return std::min(frameWidth, frameHeight) * metricsOf(style).firstFactor * size;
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

QRectF TextRenderer::placement(const TextOverlay& overlay, double blockWidth, double blockHeight, double frameWidth,
                               double frameHeight) {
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

std::optional<TextRenderer::Drawn> TextRenderer::render(const TextOverlay& overlay, std::optional<int> revealed,
                                                        const Extra& extra, double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    const Style style = overlay.style;
    const StyleMetrics metrics = metricsOf(style);
    const double s = std::min(width, height);
    const double H = s * metrics.firstFactor * overlay.size;
    if (!std::isfinite(H) || H < 0) return std::nullopt;
    const bool plate = TextOverlay::hasPlate(style);

    // 1. Colours.
    const RGBA textColor = plate ? (overlay.color.luma() > 0.6 ? RGBA{0.08, 0.08, 0.08, 1} : RGBA{1, 1, 1, 1})
                                 : overlay.color;
    const bool lightText = isLight(textColor);

    // 2-5. The attributed text: per line font and colour, highlight, outline, reveal.
    const QString& text = overlay.text;
    const qsizetype length = text.size();
    std::vector<Attributes> attributes(static_cast<std::size_t>(length));
    {
        int line = 0;
        for (qsizetype i = 0; i < length; ++i) {
            attributes[std::size_t(i)].line = line;
            if (text[i] == QLatin1Char('\n')) ++line;
        }
    }
    const std::vector<TextRange> characters = characterRanges(text);
    const int characterTotal = static_cast<int>(characters.size());
    if (extra.highlight) {
        const CharacterRange range = *extra.highlight;
        if (range.lowerBound >= 0 && range.lowerBound < range.upperBound && range.upperBound <= characterTotal) {
            const qsizetype from = characters[std::size_t(range.lowerBound)].start;
            const qsizetype to = characters[std::size_t(range.upperBound - 1)].end();
            for (qsizetype i = from; i < to; ++i) attributes[std::size_t(i)].highlighted = true;
        }
    }
    if (revealed) {
        const qsizetype shown = *revealed < 0                 ? 0
                                : *revealed < characterTotal ? characters[std::size_t(*revealed)].start
                                                              : length;
        for (qsizetype i = shown; i < length; ++i) attributes[std::size_t(i)].hidden = true;
    }

    const auto lineSize = [&](int line) { return s * (line == 0 ? metrics.firstFactor : metrics.laterFactor) * overlay.size; };
    const auto lineFont = [&](int line) {
        QFont font = fontForFamily(extra.fontFamily, lineSize(line), line == 0 ? metrics.firstWeight : metrics.laterWeight);
        if (style == Style::title) font.setLetterSpacing(QFont::AbsoluteSpacing, -0.01 * H);
        return font;
    };
    const auto lineColor = [&](int line) {
        RGBA c = textColor;
        if (style == Style::lowerThird && line > 0) c.alpha *= 0.8;
        return c;
    };

    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < length;) {
        qsizetype j = i + 1;
        while (j < length && attributes[std::size_t(j)] == attributes[std::size_t(i)]) ++j;
        const Attributes& a = attributes[std::size_t(i)];
        QTextCharFormat format;
        const QFont font = lineFont(a.line);
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        QColor color = a.highlighted ? qColor(extra.highlightColor) : qColor(lineColor(a.line));
        if (a.hidden) color = Qt::transparent;
        format.setForeground(color);
        if (extra.outlined && !a.hidden)
            format.setTextOutline(QPen(QColor::fromRgbF(0, 0, 0, 0.85f), 0.07 * font.pointSizeF()));
        formats.append({static_cast<int>(i), static_cast<int>(j - i), format});
        i = j;
    }

    // Line breaks become the layout's forced breaks (the same length, so offsets keep).
    QString laidText = text;
    laidText.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laidText, lineFont(0), const_cast<QPaintDevice*>(&pointCanvas()));
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    switch (overlay.horizontal) {
    case TextOverlay::Horizontal::leading:
        option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case TextOverlay::Horizontal::center:
        option.setAlignment(Qt::AlignHCenter);
        break;
    case TextOverlay::Horizontal::trailing:
        option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    }
    layout.setTextOption(option);
    layout.setCacheEnabled(true);

    const auto layOut = [&](double lineWidth) {
        double y = 0, widest = 0;
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLeadingIncluded(true);
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout.endLayout();
        return QSizeF(widest, y);
    };

    // 6. Measure within 0.6 (lower third) or 0.84 of the frame's width.
    const QSizeF suggested = layOut(std::max(1.0, width * (style == Style::lowerThird ? 0.6 : 0.84)));
    const double textWidth = std::ceil(suggested.width()) + 2;
    const double textHeight = std::ceil(suggested.height());
    layOut(textWidth);

    // 7. Block and picture.
    const double innerX = plate ? 0.6 * H : 0;
    const double innerY = style == Style::label ? 0.32 * H : style == Style::lowerThird ? 0.42 * H : 0;
    const double bar = style == Style::lowerThird ? 0.14 * H : 0;
    const double gap = style == Style::lowerThird ? 0.4 * H : 0;
    const double blockWidth = gap + bar + 2 * innerX + textWidth;
    const double blockHeight = 2 * innerY + textHeight;
    const double margin = std::ceil(H * (plate ? 0.7 : 1.4));
    const double pictureWidth = std::ceil(2 * margin + blockWidth);
    const double pictureHeight = std::ceil(2 * margin + blockHeight);
    if (!(pictureWidth < largestSide) || !(pictureHeight < largestSide) || pictureWidth < 1 || pictureHeight < 1)
        return std::nullopt;
    const int pw = static_cast<int>(pictureWidth), ph = static_cast<int>(pictureHeight);

    const QRectF block(margin, margin, blockWidth, blockHeight);
    const QRectF textFrame(margin + innerX + bar + gap, margin + innerY, textWidth, textHeight);
    // Bottom-left rectangles and points into the top-left grid of the pictures.
    const auto down = [ph](const QRectF& r) { return QRectF(r.x(), ph - r.y() - r.height(), r.width(), r.height()); };
    const QPointF layoutAt(textFrame.x(), ph - textFrame.y() - textFrame.height());

    // 9. Lines and words for the kinetic styles.
    std::vector<LaidLine> lines;
    std::vector<TextRange> wordRanges;
    if (extra.kinetic) {
        wordRanges = TextAppearance::wordPieces(text);
        for (int i = 0; i < layout.lineCount(); ++i) {
            LaidLine laid;
            laid.line = layout.lineAt(i);
            const QTextLine& line = laid.line;
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const double baselineTop = layoutAt.y() + line.y() + line.ascent();
            laid.origin = QPointF(layoutAt.x() + line.x(), ph - baselineTop);
            const int paragraph = lineStart < length ? attributes[std::size_t(lineStart)].line : 0;
            laid.fontSize = lineSize(paragraph);
            for (std::size_t w = 0; w < wordRanges.size(); ++w) {
                const int from = std::max<int>(lineStart, int(wordRanges[w].start));
                const int to = std::min<int>(lineEnd, int(wordRanges[w].end()));
                if (from >= to) continue;
                const double x0 = line.cursorToX(from), x1 = line.cursorToX(to);
                const QRectF rect(layoutAt.x() + std::min(x0, x1), laid.origin.y() - line.descent(),
                                  std::abs(x1 - x0), line.ascent() + line.descent());
                laid.words.push_back({int(w), TextRange{from, to - from}, rect});
            }
            lines.push_back(std::move(laid));
        }
    }

    std::optional<QRectF> underline;
    std::vector<QRectF> markerBars;
    std::vector<QRectF> marks;
    if (extra.kinetic == Kinetic::underline) {
        double left = 0, right = 0;
        const LaidLine* lastWithWords = nullptr;
        for (const LaidLine& line : lines) {
            for (const LaidWord& word : line.words) {
                if (!lastWithWords) {
                    left = word.rect.left();
                    right = word.rect.right();
                }
                left = std::min(left, word.rect.left());
                right = std::max(right, word.rect.right());
                lastWithWords = &line;
            }
        }
        if (lastWithWords) {
            const double f = lastWithWords->fontSize;
            const double t = std::max(0.075 * f, 1.5);
            underline = QRectF(left, lastWithWords->origin.y() - 0.2 * f - t, right - left, t);
            const double grow = plate ? 1 : std::ceil(0.45 * H);
            marks.push_back(underline->adjusted(-grow, -grow, grow, grow));
        }
    } else if (extra.kinetic == Kinetic::marker) {
        for (const LaidLine& line : lines) {
            if (line.words.empty()) continue;
            double left = line.words.front().rect.left(), right = line.words.front().rect.right();
            for (const LaidWord& word : line.words) {
                left = std::min(left, word.rect.left());
                right = std::max(right, word.rect.right());
            }
            const double f = line.fontSize;
            const QRectF marker(left - 0.12 * f, line.origin.y() - 0.16 * f, right - left + 0.24 * f, 0.94 * f);
            markerBars.push_back(marker);
            marks.push_back(marker.adjusted(-1, -1, 1, 1));
        }
    } else if (extra.kinetic == Kinetic::panel) {
        const double grow = 0.65 * H;
        marks.push_back(block.adjusted(-grow, -grow, grow, grow).intersected(QRectF(0, 0, pw, ph)));
    }

    // 10. Painting.
    const auto textShadow = [&] {
        image::Shadow shadow;
        shadow.color = Qt::black;
        if (extra.plain) {
            shadow.offset = QPointF(0, 0.03 * H);
            shadow.sigma = 0.18 * H / 2;
            shadow.opacity = lightText ? 0.3 : 0.08;
        } else {
            shadow.offset = QPointF(0, 0.04 * H);
            shadow.sigma = 0.25 * H / 2;
            shadow.opacity = lightText ? 0.55 : 0.2;
        }
        return shadow;
    };
    const auto withShadowUnlessPlate = [&](const QImage& layer) {
        return plate ? layer : image::withDropShadow(layer, textShadow());
    };

    // The plate with its shadow and a lower third's accent bar, or the halo.
    const auto paintBackdrop = [&](QImage& canvas) {
        if (plate) {
            QImage plateLayer = newTextPicture(pw, ph);
            {
                Painter painter(plateLayer);
                const double radius = style == Style::label && !text.contains(QLatin1Char('\n')) ? blockHeight / 2 : 0.32 * H;
                painter->setBrush(qColor(overlay.color));
                painter->drawRoundedRect(down(block), radius, radius);
            }
            image::Shadow shadow;
            shadow.color = Qt::black;
            shadow.opacity = 0.3;
            shadow.sigma = 0.4 * H / 2;
            shadow.offset = QPointF(0, 0.06 * H);
            image::drawOver(canvas, image::withDropShadow(plateLayer, shadow));
            if (style == Style::lowerThird) {
                Painter painter(canvas);
                painter->setBrush(qColor(textColor));
                painter->drawRoundedRect(down(QRectF(block.x() + innerX, block.y() + innerY, bar, textHeight)),
                                         0.07 * H, 0.07 * H);
            }
        } else if (!extra.plain && lightText) {
            QImage halo = newTextPicture(pw, ph);
            {
                Painter painter(halo);
                const QRectF capsule = textFrame.adjusted(-0.25 * H, -0.1 * H, 0.25 * H, 0.1 * H);
                painter->setBrush(QColor::fromRgbF(0, 0, 0, 0.5f));
                painter->drawRoundedRect(down(capsule), capsule.height() / 2, capsule.height() / 2);
            }
            image::drawOver(canvas, image::gaussianBlur(halo, 1.1 * H / 2));
        }
    };
    const auto paintLetters = [&](QImage& canvas) {
        QImage letters = newTextPicture(pw, ph);
        {
            Painter painter(letters);
            layout.draw(&painter.get(), layoutAt);
        }
        image::drawOver(canvas, withShadowUnlessPlate(letters));
    };

    QImage picture = newTextPicture(pw, ph);
    if (picture.isNull()) return std::nullopt;
    paintBackdrop(picture);
    if (underline) {
        QImage layer = newTextPicture(pw, ph);
        {
            Painter painter(layer);
            painter->setBrush(qColor(textColor));
            painter->drawRoundedRect(down(*underline), underline->height() / 2, underline->height() / 2);
        }
        image::drawOver(picture, withShadowUnlessPlate(layer));
    }
    if (!markerBars.empty()) {
        const RGBA yellow{1.0, 0.7843, 0.2392, 0.85};
        const double textLuminance = relativeLuminance(textColor);
        const bool dark = textLuminance <= 0.7 && contrastRatio(textLuminance, relativeLuminance(yellow)) < 2.2;
        const RGBA barColor = dark ? RGBA{0.09, 0.09, 0.1, 0.9} : yellow;
        Painter painter(picture);
        painter->setBrush(qColor(barColor));
        for (const QRectF& marker : markerBars) {
            const double radius = 0.14 * marker.height();
            painter->drawRoundedRect(down(marker), radius, radius);
        }
    }
    paintLetters(picture);

    Drawn drawn;
    drawn.image = picture;
    drawn.block = block;
    if (!extra.kinetic) return drawn;

    drawn.marks = marks;
    drawn.words.assign(wordRanges.size(), QRectF());
    for (const LaidLine& line : lines)
        for (const LaidWord& word : line.words) {
            QRectF& united = drawn.words[std::size_t(word.word)];
            united = united.isNull() ? word.rect : united.united(word.rect);
        }

    if (extra.kinetic == Kinetic::words || extra.kinetic == Kinetic::panel) {
        QImage backdrop = newTextPicture(pw, ph);
        paintBackdrop(backdrop);
        drawn.backdrop = backdrop;
    }
    if (extra.kinetic == Kinetic::panel) {
        QImage letters = newTextPicture(pw, ph);
        paintLetters(letters);
        drawn.letters = letters;
    }
    if (extra.kinetic == Kinetic::words) {
        const double grow = std::ceil(0.7 * H);
        for (const LaidLine& line : lines) {
            for (const LaidWord& word : line.words) {
                const QRectF area = integral(word.rect.adjusted(-grow, -grow, grow, grow));
                const QRectF areaDown = down(area);
                QImage glyphs = newTextPicture(int(area.width()), int(area.height()));
                if (glyphs.isNull()) continue;
                {
                    Painter painter(glyphs);
                    painter->translate(-areaDown.topLeft());
                    const Attributes& a = attributes[std::size_t(word.range.start)];
                    QColor color = a.highlighted ? qColor(extra.highlightColor) : qColor(lineColor(a.line));
                    if (a.hidden) color = Qt::transparent;
                    painter->setPen(color);
                    for (const QGlyphRun& run : line.line.glyphRuns(int(word.range.start), int(word.range.length)))
                        painter->drawGlyphRun(layoutAt, run);
                }
                drawn.pieces.push_back({word.word, word.rect, withShadowUnlessPlate(glyphs), area.topLeft()});
            }
        }
    }
    return drawn;
}

QImage TextRenderer::composite(const TextOverlay& overlay, const TextAppearance& appearance, const QImage& background,
                               const std::optional<QString>& fontFamily, double width, double height) {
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
        revealed = static_cast<int>(std::floor(std::max(appearance.reveal, 0.0) * double(characterCount(overlay.text))));
    Extra extra;
    extra.fontFamily = fontFamily;
    extra.kinetic = kinetic(overlay);
    const std::optional<Drawn> drawn = draw(overlay, revealed, extra, width, height);
    if (!drawn) return false;

    const int pw = drawn->image.width(), ph = drawn->image.height();
    const auto down = [ph](const QRectF& r) { return QRectF(r.x(), ph - r.y() - r.height(), r.width(), r.height()); };
    const auto ease = [](double p) { return smootherstep(std::clamp(p, 0.0, 1.0)); };

    // The layer to place, in the drawn picture's grid.
    QImage layer = drawn->image;
    if (extra.kinetic == Kinetic::words && !appearance.words.empty()) {
        layer = drawn->backdrop ? *drawn->backdrop : newTextPicture(pw, ph);
        layer.detach();
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (const Piece& piece : drawn->pieces) {
            double o = 1, k = 1;
            if (piece.word >= 0 && std::size_t(piece.word) < appearance.words.size()) {
                o = appearance.words[std::size_t(piece.word)].opacity;
                k = appearance.words[std::size_t(piece.word)].scale;
            }
            if (o <= 0.001) continue;
            painter.save();
            if (std::abs(k - 1) > 1e-4) {
                const QPointF centre = down(piece.rect).center();
                painter.translate(centre);
                painter.scale(k, k);
                painter.translate(-centre);
            }
            painter.setOpacity(o < 0.999 ? o : 1);
            const QRectF area = down(QRectF(piece.origin, QSizeF(piece.image.size())));
            painter.drawImage(area.topLeft(), piece.image);
            painter.restore();
        }
    } else if (extra.kinetic == Kinetic::panel && (appearance.sweep < 1 || appearance.letters < 1) && drawn->backdrop &&
               drawn->letters && !drawn->marks.empty()) {
        const QRectF mark = drawn->marks.front();
        const double edge = std::round(mark.left() + ease(appearance.sweep) * mark.width());
        const QRectF shown = down(QRectF(mark.left(), mark.top(), std::max(0.0, edge - mark.left()), mark.height()));
        layer = newTextPicture(pw, ph);
        QPainter painter(&layer);
        painter.setClipRect(shown);
        painter.drawImage(0, 0, *drawn->backdrop);
        if (appearance.letters > 0.001) {
            painter.setOpacity(std::min(appearance.letters, 1.0));
            painter.drawImage(0, 0, *drawn->letters);
        }
    } else if ((extra.kinetic == Kinetic::underline || extra.kinetic == Kinetic::marker) && appearance.sweep < 1 &&
               !drawn->marks.empty()) {
        Extra bareExtra = extra;
        bareExtra.kinetic.reset();
        const std::optional<Drawn> bare = draw(overlay, revealed, bareExtra, width, height);
        const QImage& bareImage = bare ? bare->image : drawn->image;
        const std::vector<QRectF>& marks = drawn->marks;
        double total = 0;
        for (const QRectF& mark : marks) total += mark.width();
        const double distance = std::max(appearance.sweep, 0.0) * total;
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
        const double edge = std::round(mark.left() + ease(fraction) * mark.width());
        // The band of the current mark, bottom-left: from halfway to the next mark up to halfway
        // to the previous one.
        const double bandTop = current == 0 ? ph : std::round((marks[current - 1].top() + mark.bottom()) / 2);
        const double bandBottom =
            current + 1 == marks.size() ? 0 : std::round((mark.top() + marks[current + 1].bottom()) / 2);
        layer = newTextPicture(pw, ph);
        QPainter painter(&layer);
        painter.setCompositionMode(QPainter::CompositionMode_Plus);
        const auto part = [&](const QImage& source, const QRectF& area) {
            if (area.width() <= 0 || area.height() <= 0) return;
            painter.save();
            painter.setClipRect(down(area));
            painter.drawImage(0, 0, source);
            painter.restore();
        };
        part(drawn->image, QRectF(0, bandTop, pw, ph - bandTop));
        part(drawn->image, QRectF(0, bandBottom, edge, bandTop - bandBottom));
        part(bareImage, QRectF(edge, bandBottom, pw - edge, bandTop - bandBottom));
        part(bareImage, QRectF(0, 0, pw, bandBottom));
    }

    // Placing: the block onto its place in the frame, then scaled about its centre and shifted.
    const double s = std::min(width, height);
    const QRectF place = placement(overlay, drawn->block.width(), drawn->block.height(), width, height);
    const double k = appearance.scale;
    const QPointF shift(s * appearance.shift, s * appearance.offset);
    // Where the layer's bottom-left corner lands (bottom-left frame coordinates) before scaling.
    const QPointF corner = place.topLeft() - drawn->block.topLeft();
    const QPointF centre = place.center() + shift;
    const double sigma = s * appearance.blur;

    if (!readyFrame(frame, width, height)) return false;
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
