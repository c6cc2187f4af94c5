#include "render/TextLayout.h"

#include "model/TextAppearance.h"
#include "platform/text/TextCharacters.h"
#include "render/BrandFonts.h"

#include <QPen>
#include <QTextCharFormat>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

using Style = TextOverlay::Style;
using Attributes = TextLayout::Attributes;

constexpr int largestSide = 16384;

// On a plate the text is near-black or white, whichever stands out from the plate's colour;
// otherwise the overlay's own colour.
RGBA textColorOf(const TextOverlay& overlay, bool plate) {
    return plate ? (overlay.color.luma() > 0.6 ? RGBA{0.08, 0.08, 0.08, 1} : RGBA{1, 1, 1, 1})
                 : overlay.color;
}

// Every UTF-16 position's line, highlight and whether it is still hidden (at or past the first
// character not revealed).
std::vector<Attributes> attributesOf(const QString& text,
                                     const std::optional<TextRenderer::CharacterRange>& highlight,
                                     std::optional<int> revealed) {
    const qsizetype length = text.size();
    std::vector<Attributes> attributes(static_cast<std::size_t>(length));
    int line = 0;
    for (qsizetype i = 0; i < length; ++i) {
        attributes[std::size_t(i)].line = line;
        if (text[i] == QLatin1Char('\n')) ++line;
    }
    const std::vector<TextRange> characters = characterRanges(text);
    const int characterTotal = static_cast<int>(characters.size());
    if (highlight) {
        const TextRenderer::CharacterRange range = *highlight;
        if (range.lowerBound >= 0 && range.lowerBound < range.upperBound &&
            range.upperBound <= characterTotal) {
            const qsizetype from = characters[std::size_t(range.lowerBound)].start;
            const qsizetype to = characters[std::size_t(range.upperBound - 1)].end();
            for (qsizetype i = from; i < to; ++i)
                attributes[std::size_t(i)].highlighted = true;
        }
    }
    if (revealed) {
        const qsizetype shown = *revealed < 0                ? 0
                                : *revealed < characterTotal ? characters[std::size_t(*revealed)].start
                                                             : length;
        for (qsizetype i = shown; i < length; ++i)
            attributes[std::size_t(i)].hidden = true;
    }
    return attributes;
}

// One format for every run of positions with the same attributes.
QList<QTextLayout::FormatRange> formatsOf(const TextLayout& laid, const TextRenderer::Extra& extra) {
    const std::vector<Attributes>& attributes = laid.attributes;
    const qsizetype length = qsizetype(attributes.size());
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i < length;) {
        qsizetype j = i + 1;
        while (j < length && attributes[std::size_t(j)] == attributes[std::size_t(i)])
            ++j;
        const Attributes& a = attributes[std::size_t(i)];
        QTextCharFormat format;
        const QFont font = laid.lineFont(a.line);
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        QColor color = a.highlighted ? extra.highlightColor.toQColor() : laid.lineColor(a.line).toQColor();
        if (a.hidden) color = Qt::transparent;
        format.setForeground(color);
        if (extra.outlined && !a.hidden)
            format.setTextOutline(QPen(QColor::fromRgbF(0, 0, 0, 0.85f), 0.07 * font.pointSizeF()));
        formats.append({static_cast<int>(i), static_cast<int>(j - i), format});
        i = j;
    }
    return formats;
}

// The text layout on the point canvas, its line breaks made forced breaks (the same length, so
// offsets keep), wrapping at words and aligned by the overlay's horizontal placement.
std::unique_ptr<QTextLayout> newLayout(const QString& text, const QFont& font,
                                       const QList<QTextLayout::FormatRange>& formats,
                                       TextOverlay::Horizontal horizontal) {
    QString laidText = text;
    laidText.replace(QLatin1Char('\n'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(laidText, font, const_cast<QPaintDevice*>(&pointCanvas()));
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    switch (horizontal) {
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
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    return layout;
}

// Lays the lines out `lineWidth` wide, one under the other; the widest line's width and the
// lines' height.
QSizeF layOut(QTextLayout& layout, double lineWidth) {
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
}

// Every laid line with the rectangles of the words (of `wordRanges`) on it.
std::vector<TextLayout::Line> linesOf(const TextLayout& laid, const std::vector<TextRange>& wordRanges) {
    std::vector<TextLayout::Line> lines;
    const std::size_t length = laid.attributes.size();
    const QTextLayout& layout = *laid.layout;
    for (int i = 0; i < layout.lineCount(); ++i) {
        TextLayout::Line line;
        line.line = layout.lineAt(i);
        const QTextLine& text = line.line;
        const int lineStart = text.textStart();
        const int lineEnd = lineStart + text.textLength();
        const double baselineTop = laid.layoutAt.y() + text.y() + text.ascent();
        line.origin = QPointF(laid.layoutAt.x() + text.x(), laid.pictureHeight - baselineTop);
        const int paragraph =
            std::size_t(lineStart) < length ? laid.attributes[std::size_t(lineStart)].line : 0;
        line.fontSize = laid.lineSize(paragraph);
        for (std::size_t w = 0; w < wordRanges.size(); ++w) {
            const int from = std::max<int>(lineStart, int(wordRanges[w].start));
            const int to = std::min<int>(lineEnd, int(wordRanges[w].end()));
            if (from >= to) continue;
            const double x0 = text.cursorToX(from), x1 = text.cursorToX(to);
            const QRectF rect(laid.layoutAt.x() + std::min(x0, x1), line.origin.y() - text.descent(),
                              std::abs(x1 - x0), text.ascent() + text.descent());
            line.words.push_back({int(w), TextRange{from, to - from}, rect});
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// The underline under the words of the last line that has any, spanning every word, and the
// mark that sweeps it in.
void layUnderline(TextLayout& laid) {
    double left = 0, right = 0;
    const TextLayout::Line* lastWithWords = nullptr;
    for (const TextLayout::Line& line : laid.lines) {
        for (const TextLayout::Word& word : line.words) {
            if (!lastWithWords) {
                left = word.rect.left();
                right = word.rect.right();
            }
            left = std::min(left, word.rect.left());
            right = std::max(right, word.rect.right());
            lastWithWords = &line;
        }
    }
    if (!lastWithWords) return;
    const double f = lastWithWords->fontSize;
    const double t = std::max(0.075 * f, 1.5);
    laid.underline = QRectF(left, lastWithWords->origin.y() - 0.2 * f - t, right - left, t);
    const double grow = laid.plate ? 1 : std::ceil(0.45 * laid.unit);
    laid.marks.push_back(laid.underline->adjusted(-grow, -grow, grow, grow));
}

// A marker bar behind the words of every line, each its own mark.
void layMarkerBars(TextLayout& laid) {
    for (const TextLayout::Line& line : laid.lines) {
        if (line.words.empty()) continue;
        double left = line.words.front().rect.left(), right = line.words.front().rect.right();
        for (const TextLayout::Word& word : line.words) {
            left = std::min(left, word.rect.left());
            right = std::max(right, word.rect.right());
        }
        const double f = line.fontSize;
        const QRectF marker(left - 0.12 * f, line.origin.y() - 0.16 * f, right - left + 0.24 * f, 0.94 * f);
        laid.markerBars.push_back(marker);
        laid.marks.push_back(marker.adjusted(-1, -1, 1, 1));
    }
}

} // namespace

TextLayout::StyleMetrics TextLayout::metricsOf(TextOverlay::Style of) {
    switch (of) {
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

double TextLayout::lineSize(int line) const {
    return shorterSide * (line == 0 ? metrics.firstFactor : metrics.laterFactor) * size;
}

QFont TextLayout::lineFont(int line) const {
    QFont font =
        fontForFamily(fontFamily, lineSize(line), line == 0 ? metrics.firstWeight : metrics.laterWeight);
    if (style == Style::title) font.setLetterSpacing(QFont::AbsoluteSpacing, -0.01 * unit);
    return font;
}

RGBA TextLayout::lineColor(int line) const {
    RGBA c = textColor;
    if (style == Style::lowerThird && line > 0) c.alpha *= 0.8;
    return c;
}

std::optional<TextLayout> TextLayout::make(const TextOverlay& overlay, std::optional<int> revealed,
                                           const TextRenderer::Extra& extra, double width, double height) {
    if (!std::isfinite(width) || !std::isfinite(height)) return std::nullopt;
    TextLayout laid;
    laid.style = overlay.style;
    laid.metrics = metricsOf(overlay.style);
    laid.shorterSide = std::min(width, height);
    laid.size = overlay.size;
    laid.fontFamily = extra.fontFamily;
    const double H = laid.shorterSide * laid.metrics.firstFactor * overlay.size;
    if (!std::isfinite(H) || H < 0) return std::nullopt;
    laid.unit = H;
    laid.plate = TextOverlay::hasPlate(overlay.style);
    laid.textColor = textColorOf(overlay, laid.plate);
    laid.lightText = laid.textColor.luma() > 0.5;
    laid.attributes = attributesOf(overlay.text, extra.highlight, revealed);
    laid.layout = newLayout(overlay.text, laid.lineFont(0), formatsOf(laid, extra), overlay.horizontal);

    // Measured within 0.6 (lower third) or 0.84 of the frame's width, then laid out as wide as
    // the widest line.
    const QSizeF suggested =
        layOut(*laid.layout, std::max(1.0, width * (laid.style == Style::lowerThird ? 0.6 : 0.84)));
    const double textWidth = std::ceil(suggested.width()) + 2;
    laid.textHeight = std::ceil(suggested.height());
    layOut(*laid.layout, textWidth);

    // The block with its plate's margins, inside a picture with room for the shadow or halo.
    laid.innerX = laid.plate ? 0.6 * H : 0;
    laid.innerY = laid.style == Style::label ? 0.32 * H : laid.style == Style::lowerThird ? 0.42 * H : 0;
    laid.bar = laid.style == Style::lowerThird ? 0.14 * H : 0;
    const double gap = laid.style == Style::lowerThird ? 0.4 * H : 0;
    const double blockWidth = gap + laid.bar + 2 * laid.innerX + textWidth;
    const double blockHeight = 2 * laid.innerY + laid.textHeight;
    const double margin = std::ceil(H * (laid.plate ? 0.7 : 1.4));
    const double widthWanted = std::ceil(2 * margin + blockWidth);
    const double heightWanted = std::ceil(2 * margin + blockHeight);
    if (!(widthWanted < largestSide) || !(heightWanted < largestSide) || widthWanted < 1 || heightWanted < 1)
        return std::nullopt;
    laid.pictureWidth = static_cast<int>(widthWanted);
    laid.pictureHeight = static_cast<int>(heightWanted);
    laid.block = QRectF(margin, margin, blockWidth, blockHeight);
    laid.textFrame =
        QRectF(margin + laid.innerX + laid.bar + gap, margin + laid.innerY, textWidth, laid.textHeight);
    laid.layoutAt =
        QPointF(laid.textFrame.x(), laid.pictureHeight - laid.textFrame.y() - laid.textFrame.height());

    if (!extra.kinetic) return laid;
    laid.wordRanges = TextAppearance::wordPieces(overlay.text);
    laid.lines = linesOf(laid, laid.wordRanges);
    switch (*extra.kinetic) {
    case TextRenderer::Kinetic::underline:
        layUnderline(laid);
        break;
    case TextRenderer::Kinetic::marker:
        layMarkerBars(laid);
        break;
    case TextRenderer::Kinetic::panel: {
        const double grow = 0.65 * H;
        laid.marks.push_back(laid.block.adjusted(-grow, -grow, grow, grow)
                                 .intersected(QRectF(0, 0, laid.pictureWidth, laid.pictureHeight)));
        break;
    }
    case TextRenderer::Kinetic::words:
        break;
    }
    return laid;
}

} // namespace nembor
