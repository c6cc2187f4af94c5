#include "guides/GuidePdf.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace nembor {

namespace {

constexpr double margin = 54;
constexpr double footer = 14; // room kept above the bottom margin for the page number
constexpr double badgeSize = 24;
constexpr double titleIndent = 34; // the badge and the gap after it
constexpr double paragraphSpacing = 6;

struct PdfTextStyle {
    bool emphasized = false;
    double size = 12;
    double grey = 0;
    double lineSpacing = 0;
    QColor color() const { return QColor::fromRgbF(float(grey), float(grey), float(grey), 1); }
};

const PdfTextStyle guideTitleStyle{true, 24, 0.1, 2};
const PdfTextStyle guideIntroductionStyle{false, 12, 0.27, 3};
const PdfTextStyle stepTitleStyle{true, 14.5, 0.1, 1};
const PdfTextStyle stepTextStyle{false, 11.5, 0.16, 3};
const PdfTextStyle pageNumberStyle{false, 9, 0.5, 0};
const PdfTextStyle badgeNumberStyle{true, 11.5, 1, 0};

QFont interfaceFont(const PdfTextStyle& style) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (font.family().isEmpty()) font = QFont(QStringLiteral("Helvetica"));
    font.setPointSizeF(style.size);
    font.setBold(style.emphasized);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// A text laid out at one width in one style: its lines, each with the room it takes (its height,
// the line spacing after it inside a paragraph, the paragraph spacing after a paragraph's end).
class PdfText {
public:
    PdfText(const QString& text, const PdfTextStyle& style, double width, QPaintDevice* device,
            Qt::Alignment alignment = Qt::AlignLeft)
        : style_(style) {
        const QFont font(interfaceFont(style), device);
        QTextOption option(alignment);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setUseDesignMetrics(true);
        const QStringList paragraphs = guideParagraphs(text);
        for (qsizetype p = 0; p < paragraphs.size(); ++p) {
            QString paragraph = paragraphs[p];
            paragraph.replace(QLatin1Char('\n'), QChar::LineSeparator);
            auto layout = std::make_unique<QTextLayout>(paragraph, font, device);
            layout->setTextOption(option);
            layout->setCacheEnabled(true);
            layout->beginLayout();
            for (;;) {
                QTextLine line = layout->createLine();
                if (!line.isValid()) break;
                line.setLeadingIncluded(true);
                line.setLineWidth(width);
                lines_.push_back({layout.get(), line.lineNumber(), line.height(), style.lineSpacing});
            }
            layout->endLayout();
            if (!lines_.empty() && lines_.back().layout == layout.get())
                lines_.back().after = p + 1 < paragraphs.size() ? paragraphSpacing : 0;
            layouts_.push_back(std::move(layout));
        }
        if (!lines_.empty()) lines_.back().after = 0;
    }

    bool isEmpty() const { return lines_.empty(); }
    qsizetype lineCount() const { return qsizetype(lines_.size()); }

    // The height of the lines from `first` on.
    double height(qsizetype first = 0) const {
        double h = 0;
        for (auto i = size_t(first); i < lines_.size(); ++i)
            h += lines_[i].height + (i + 1 < lines_.size() ? lines_[i].after : 0);
        return h;
    }
    // A block's height as the layout reserves it: rounded up to a whole point, plus one.
    double blockHeight(qsizetype first = 0) const { return std::ceil(height(first)) + 1; }

    // How many lines from `first` on fit into `room`.
    qsizetype linesFitting(qsizetype first, double room) const {
        double h = 0;
        qsizetype count = 0;
        for (auto i = size_t(first); i < lines_.size(); ++i) {
            h += lines_[i].height;
            if (h > room) break;
            ++count;
            h += lines_[i].after;
        }
        return count;
    }

    // Draws `count` lines from `first` on with the top of the first at `origin`.
    void draw(QPainter& painter, QPointF origin, qsizetype first, qsizetype count) const {
        painter.save();
        painter.setPen(style_.color());
        double y = origin.y();
        for (auto i = size_t(first); i < size_t(first + count) && i < lines_.size(); ++i) {
            const Line& l = lines_[i];
            const QTextLine line = l.layout->lineAt(l.number);
            line.draw(&painter, QPointF(origin.x(), y - line.y()));
            y += l.height + l.after;
        }
        painter.restore();
    }
    void drawAll(QPainter& painter, QPointF origin) const { draw(painter, origin, 0, lineCount()); }

private:
    struct Line {
        QTextLayout* layout;
        int number;
        double height;
        double after;
    };
    PdfTextStyle style_;
    std::vector<std::unique_ptr<QTextLayout>> layouts_;
    std::vector<Line> lines_;
};

bool isOpaque(const QImage& picture) {
    if (!picture.hasAlphaChannel()) return true;
    const QImage argb =
        picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_ARGB32
            ? picture
            : picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255) return false;
    }
    return true;
}

// Opaque pictures go into the document without a transparency mask.
QImage forDocument(const QImage& picture) {
    return isOpaque(picture) ? picture.convertToFormat(QImage::Format_RGB32) : picture;
}

// The layout cursor of one document: `y` is the distance from the top edge of the page to the top
// of the free space, in points.
class PdfPageWriter {
public:
    PdfPageWriter(QPdfWriter& writer, QPainter& painter, QSizeF pageSize, const RGBA& accent)
        : writer_(writer), painter_(painter), pageSize_(pageSize), accent_(accent) {}

    double y = margin;

    double width() const { return pageSize_.width() - 2 * margin; }
    double bottom() const { return pageSize_.height() - margin - footer; }

    void drawLogo(const QImage& logo) {
        const double factor = std::min({160.0 / logo.width(), 44.0 / logo.height(), 1.0});
        const QRectF box(margin, margin, factor * logo.width(), factor * logo.height());
        painter_.save();
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        painter_.drawImage(box, forDocument(logo));
        painter_.restore();
        y = margin + box.height() + 22;
    }

    void flowText(const QString& text, const PdfTextStyle& style) {
        const PdfText laid(text, style, width(), &writer_);
        qsizetype next = 0;
        while (next < laid.lineCount()) {
            if (bottom() - y < 30 && y > margin + 0.5) pageBreak();
            const double block = laid.blockHeight(next);
            if (block <= bottom() - y) {
                laid.draw(painter_, QPointF(margin, y), next, laid.lineCount() - next);
                y += block;
                return;
            }
            const qsizetype fitting = laid.linesFitting(next, bottom() - y);
            if (fitting == 0 && y <= margin + 0.5) return; // not even an empty page can take it
            laid.draw(painter_, QPointF(margin, y), next, fitting);
            next += fitting;
            pageBreak();
        }
    }

    void drawStep(const PreparedGuide::Step& step) {
        const PdfText title(step.title, stepTitleStyle, width() - titleIndent, &writer_);
        const double e = title.blockHeight();
        const double head = std::max(e, badgeSize);
        const double textBlock =
            step.text.isEmpty() ? 0 : PdfText(step.text, stepTextStyle, width(), &writer_).blockHeight() + 8;
        const QSizeF picture =
            step.image ? pdfPictureSize(step.pixelWidth, step.pixelHeight, pageSize_) : QSizeF();
        const double pictureBlock = step.image ? picture.height() + 12 : 0;

        const double whole = head + textBlock + pictureBlock;
        const bool fitsEmptyPage = whole <= bottom() - margin;
        const bool startsHere = bottom() - y >= head + std::min(textBlock, 60.0) + 40;
        if (whole > bottom() - y && y > margin + 0.5 && (fitsEmptyPage || !startsHere)) pageBreak();

        drawBadge(step.number);
        const double t = std::max((badgeSize - e) / 2, 0.0);
        title.drawAll(painter_, QPointF(margin + titleIndent, y + t));
        y += head + 8;

        if (!step.text.isEmpty()) {
            flowText(step.text, stepTextStyle);
            y += 8;
        }
        if (step.image) {
            if (picture.height() > bottom() - y) pageBreak();
            drawPicture(*step.image, QRectF(QPointF(margin, y), picture));
            y += picture.height() + 12;
        }
        y += 22;
    }

    void finishPage() {
        if (!open_) return;
        const PdfText number(QString::number(page_), pageNumberStyle, width(), &writer_, Qt::AlignHCenter);
        number.drawAll(painter_, QPointF(margin, pageSize_.height() - margin / 2 - 7));
        open_ = false;
    }

    void pageBreak() {
        finishPage();
        writer_.newPage();
        ++page_;
        open_ = true;
        y = margin;
    }

private:
    void drawBadge(qint64 number) {
        const QRectF circle(margin, y, badgeSize, badgeSize);
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setPen(Qt::NoPen);
        painter_.setBrush(accent_.toQColor());
        painter_.drawEllipse(circle);
        painter_.restore();
        const PdfText digits(QString::number(number), badgeNumberStyle, badgeSize, &writer_,
                             Qt::AlignHCenter);
        const double n = digits.blockHeight();
        digits.drawAll(painter_, QPointF(circle.left(), circle.center().y() - (n + 1) / 2));
    }

    void drawPicture(const QImage& picture, const QRectF& box) {
        QPainterPath rounded;
        rounded.addRoundedRect(box, 6, 6);
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::SmoothPixmapTransform);
        painter_.setClipPath(rounded);
        painter_.drawImage(box, forDocument(picture));
        painter_.setClipping(false);
        QPainterPath frame;
        frame.addRoundedRect(box.adjusted(0.25, 0.25, -0.25, -0.25), 6, 6);
        painter_.strokePath(frame, QPen(QColor::fromRgbF(0, 0, 0, 0.18f), 0.5));
        painter_.restore();
    }

    QPdfWriter& writer_;
    QPainter& painter_;
    QSizeF pageSize_;
    RGBA accent_;
    int page_ = 1;
    bool open_ = true;
};

} // namespace

QSizeF guidePageSize() {
    return QLocale().measurementSystem() == QLocale::ImperialUSSystem ? usLetterPage : a4Page;
}

QSizeF pdfPictureSize(int pixelWidth, int pixelHeight, QSizeF page) {
    const double w = pixelWidth / 2.0;
    const double h = pixelHeight / 2.0;
    if (w <= 0 || h <= 0) return {};
    const double factor =
        std::min({1.0, (page.width() - 2 * margin) / w, 0.6 * (page.height() - 2 * margin - footer) / h});
    return {w * factor, h * factor};
}

QByteArray writeGuidePDF(const PreparedGuide& prepared, double pageWidth, double pageHeight) {
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly)) return {};
    const QSizeF pageSize(pageWidth, pageHeight);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(72); // one device unit per point
        writer.setPageLayout(
            QPageLayout(QPageSize(pageSize, QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(prepared.title);
        writer.setCreator(QStringLiteral("Kavrel Nembor"));
        QPainter painter;
        if (!painter.begin(&writer)) return {};
        PdfPageWriter page(writer, painter, pageSize, prepared.accent);
        if (prepared.logo && !prepared.logo->isNull()) page.drawLogo(*prepared.logo);
        page.flowText(prepared.title, guideTitleStyle);
        if (!prepared.introduction.isEmpty()) {
            page.y += 10;
            page.flowText(prepared.introduction, guideIntroductionStyle);
        }
        page.y += 26;
        for (const auto& step : prepared.steps)
            page.drawStep(step);
        page.finishPage();
        if (!painter.end()) return {};
    }
    return data;
}

} // namespace nembor
