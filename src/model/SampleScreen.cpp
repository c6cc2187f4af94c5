#include "model/SampleScreen.h"

#include "model/SampleScript.h"
#include "platform/image/DropShadow.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

QColor hex(const char* text) {
    const QString s = QString::fromLatin1(text).mid(1);
    return QColor(QRgb(0xFF000000u | s.toUInt(nullptr, 16)));
}
QColor grey(double g, double alpha = 1) {
    return QColor::fromRgbF(float(g), float(g), float(g), float(alpha));
}
QColor accent() {
    return hex("#F28522");
}

QFont systemFont(double size, bool bold = false) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double textWidth(const QString& text, const QFont& font) {
    return QFontMetricsF(font).horizontalAdvance(text);
}

void drawText(QPainter& p, const QString& text, QPointF baseline, const QFont& font, const QColor& colour) {
    p.setFont(font);
    p.setPen(colour);
    p.drawText(baseline, text);
}

void fillRounded(QPainter& p, const QRectF& rect, double radius, const QColor& colour) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    p.fillPath(path, colour);
}

// A soft shadow of a shape, in the painter's point space: the shape's silhouette at the pixel
// size, blurred by the picture toolkit with a spread of a third of `blur` points.
void drawShadow(QPainter& p, const QPainterPath& shape, QPointF offset, double blur, double opacity,
                double pixelsPerPoint) {
    const double margin = blur * 1.5;
    const QRectF bounds = shape.boundingRect();
    const QSize size(int(std::ceil(bounds.width() * pixelsPerPoint)),
                     int(std::ceil(bounds.height() * pixelsPerPoint)));
    QImage silhouette(size, QImage::Format_ARGB32_Premultiplied);
    if (silhouette.isNull()) return;
    silhouette.fill(Qt::transparent);
    {
        QPainter sp(&silhouette);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.scale(pixelsPerPoint, pixelsPerPoint);
        sp.translate(-bounds.topLeft());
        sp.fillPath(shape, Qt::black);
    }
    image::Shadow shadow;
    shadow.color = Qt::black;
    shadow.opacity = opacity;
    shadow.sigma = blur / 3 * pixelsPerPoint;
    shadow.offset = offset * pixelsPerPoint;
    const int grow = int(std::ceil(margin * pixelsPerPoint));
    const QImage cast = image::dropShadow(silhouette, shadow, grow);
    if (cast.isNull()) return;
    const double growPoints = grow / pixelsPerPoint;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(bounds.topLeft() - QPointF(growPoints, growPoints),
                       QSizeF(cast.width() / pixelsPerPoint, cast.height() / pixelsPerPoint)),
                cast);
    p.restore();
}

void drawButton(QPainter& p, const QString& label, const QRectF& rect, bool primary) {
    fillRounded(p, rect, 8, primary ? accent() : grey(0.9));
    const QFont font = systemFont(14, true);
    drawText(p, label, QPointF(rect.center().x() - textWidth(label, font) / 2, rect.center().y() + 5), font,
             primary ? QColor(Qt::white) : grey(0.15));
}

QImage drawCursor(QSizeF points, double pixelsPerPoint, const std::function<void(QPainter&)>& draw) {
    QImage image(int(points.width() * pixelsPerPoint), int(points.height() * pixelsPerPoint),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(pixelsPerPoint, pixelsPerPoint);
    draw(p);
    return image;
}

} // namespace

std::vector<SampleScreen::CursorPicture> SampleScreen::cursorPictures() {
    constexpr double pixelsPerPoint = 2;
    // The pointing hand: a white glove with a dark outline, the index finger up; the hot spot is
    // the fingertip.
    const QImage hand = drawCursor(QSizeF(32, 32), pixelsPerPoint, [](QPainter& p) {
        QPainterPath glove;
        glove.addRoundedRect(QRectF(10, 2, 6, 17), 3, 3);             // index finger
        glove.addRoundedRect(QRectF(15.5, 11, 5.5, 10), 2.75, 2.75);  // middle finger
        glove.addRoundedRect(QRectF(20.5, 12, 5, 9.5), 2.5, 2.5);     // ring finger
        glove.addRoundedRect(QRectF(25, 13.5, 4.5, 8.5), 2.25, 2.25); // little finger
        glove.addRoundedRect(QRectF(10, 16, 19.5, 13), 5, 5);         // palm
        QPainterPath thumb;
        thumb.moveTo(11, 25);
        thumb.lineTo(5, 18.5);
        thumb.cubicTo(3.5, 17, 5.5, 14.5, 7.5, 16);
        thumb.lineTo(12, 20);
        thumb.closeSubpath();
        glove = glove.united(thumb).simplified();
        p.setPen(QPen(QColor(20, 20, 20), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        p.drawPath(glove);
        p.setPen(QPen(QColor(20, 20, 20), 0.9, Qt::SolidLine, Qt::RoundCap));
        for (double x : {15.75, 20.75, 25.25})
            p.drawLine(QPointF(x, 16), QPointF(x, 21));
    });
    // The I-beam: a dark bar with serifs, edged in white so that it shows on dark ground too.
    const QImage beam = drawCursor(QSizeF(16, 24), pixelsPerPoint, [](QPainter& p) {
        QPainterPath bar;
        bar.moveTo(4, 2);
        bar.quadTo(8, 2, 8, 5);
        bar.quadTo(8, 2, 12, 2);
        bar.moveTo(8, 5);
        bar.lineTo(8, 19);
        bar.moveTo(4, 22);
        bar.quadTo(8, 22, 8, 19);
        bar.quadTo(8, 22, 12, 22);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(bar);
        p.setPen(QPen(QColor(20, 20, 20), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(bar);
    });
    std::vector<CursorPicture> pictures;
    if (!hand.isNull())
        pictures.push_back({CursorShape{QStringLiteral("cursor-0.png"), 32, 32, 13, 2.5}, hand});
    if (!beam.isNull())
        pictures.push_back({CursorShape{QStringLiteral("cursor-1.png"), 16, 24, 8, 12}, beam});
    return pictures;
}

QImage SampleScreen::makeScreenBase(double pixelsPerPoint) {
    QImage base(int(std::lround(SampleScript::screenWidth * pixelsPerPoint)),
                int(std::lround(SampleScript::screenHeight * pixelsPerPoint)),
                QImage::Format_ARGB32_Premultiplied);
    if (base.isNull()) return {};
    QPainter p(&base);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(pixelsPerPoint, pixelsPerPoint);

    QLinearGradient desktop(QPointF(0, 0), QPointF(0, 900));
    desktop.setColorAt(0, hex("#28407A"));
    desktop.setColorAt(1, hex("#0E1630"));
    p.fillRect(QRectF(0, 0, 1440, 900), desktop);

    p.fillRect(QRectF(0, 0, 1440, 28), QColor::fromRgbF(1, 1, 1, 0.18f));
    drawText(p, QStringLiteral("Nembor Sample   File   Edit   View   Window   Help"), {20, 19},
             systemFont(13), Qt::white);
    drawText(p, QStringLiteral("Fri 3 Oct  20:41"), {1300, 19}, systemFont(13), Qt::white);

    const QRectF window(150, 90, 1140, 740);
    QPainterPath windowShape;
    windowShape.addRoundedRect(window, 16, 16);
    drawShadow(p, windowShape, {0, 18}, 50, 0.5, pixelsPerPoint);
    p.fillPath(windowShape, grey(0.98));
    p.save();
    p.setClipPath(windowShape);
    p.fillRect(QRectF(150, 90, 230, 740), grey(0.93));
    p.setPen(Qt::NoPen);
    const char* buttonColours[] = {"#FF5F57", "#FEBC2E", "#28C840"};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(hex(buttonColours[i]));
        p.drawEllipse(QRectF(170 + 22 * i, 110, 13, 13));
    }
    p.restore();

    const QStringList rows{QStringLiteral("Home"),    QStringLiteral("Projects"),   QStringLiteral("Shared"),
                           QStringLiteral("Recents"), QStringLiteral("Favourites"), QStringLiteral("Archive"),
                           QStringLiteral("Trash")};
    for (int i = 0; i < rows.size(); ++i) {
        const double y = 160 + 34 * i;
        const bool selected = i == 1;
        if (selected) fillRounded(p, QRectF(160, y - 6, 210, 30), 7, QColor::fromRgbF(0, 0, 0, 0.08f));
        p.setPen(Qt::NoPen);
        p.setBrush(accent());
        p.drawEllipse(QRectF(174, y + 3, 12, 12));
        drawText(p, rows[i], {196, y + 14}, systemFont(14, selected), grey(0.15));
    }

    drawText(p, QStringLiteral("Projects"), {410, 130}, systemFont(22, true), grey(0.1));
    drawButton(p, QStringLiteral("New"), QRectF(1070, 113, 84, 34), true);
    drawButton(p, QStringLiteral("Export"), QRectF(1166, 113, 94, 34), false);

    const char* cardColours[] = {"#7FB3FF", "#FFB36B", "#8BD9A8", "#E79BD8", "#F7D774", "#9EA8FF"};
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 3; ++k) {
            const double x = 400 + 270 * k;
            const double y = row == 0 ? 250 : 590;
            const int number = row * 3 + k + 1;
            QPainterPath card;
            card.addRoundedRect(QRectF(x, y, 240, 150), 12, 12);
            p.fillPath(card, Qt::white);
            p.strokePath(card, QPen(grey(0.85), 1));
            fillRounded(p, QRectF(x + 12, y + 12, 216, 84), 8, hex(cardColours[number - 1]));
            drawText(p, QStringLiteral("Project %1").arg(number), {x + 14, y + 120}, systemFont(15, true),
                     grey(0.12));
            drawText(p, QStringLiteral("Edited today"), {x + 14, y + 140}, systemFont(12), grey(0.5));
        }

    for (const QRectF& line : {QRectF(400, 432, 780, 9), QRectF(400, 454, 780, 9), QRectF(400, 476, 420, 9)})
        p.fillRect(line, grey(0.88));
    return base;
}

void SampleScreen::drawScreenOverlay(QPainter& p, double t, double pixelsPerPoint) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto times = SampleScript::typingTimes();
    const int typed = int(std::count_if(times.begin(), times.end(), [t](double time) { return time <= t; }));

    if (t >= SampleScript::returnTime) {
        p.fillRect(QRectF(408, 352, 224, 44), Qt::white);
        drawText(p, SampleScript::typedName(), {414, 370}, systemFont(15, true), grey(0.12));
        drawText(p, QStringLiteral("Edited just now"), {414, 390}, systemFont(12), grey(0.5));
    }

    if (t >= 1.6 && t < SampleScript::returnTime + 0.12) {
        const double opacity =
            std::min({(t - 1.6) / 0.12, (SampleScript::returnTime + 0.12 - t) / 0.12, 1.0});
        // The popover is one transparency layer: drawn whole, then laid down at its opacity.
        const QRectF area(860, 110, 344, 200);
        QImage layer(int(std::ceil(area.width() * pixelsPerPoint)),
                     int(std::ceil(area.height() * pixelsPerPoint)), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.setRenderHint(QPainter::TextAntialiasing);
            lp.scale(pixelsPerPoint, pixelsPerPoint);
            lp.translate(-area.topLeft());
            QPainterPath panel;
            panel.addRoundedRect(QRectF(904, 158, 256, 96), 12, 12);
            QPainterPath arrow;
            arrow.moveTo(1102, 159);
            arrow.lineTo(1112, 149);
            arrow.lineTo(1122, 159);
            arrow.closeSubpath();
            panel = panel.united(arrow);
            drawShadow(lp, panel, {0, 8}, 24, 0.28, pixelsPerPoint);
            lp.fillPath(panel, Qt::white);
            drawText(lp, QStringLiteral("New Project"), {920, 184}, systemFont(13, true), grey(0.12));
            const QRectF field(920, 198, 224, 36);
            fillRounded(lp, field, 7, grey(0.97));
            QPainterPath ring;
            ring.addRoundedRect(field.adjusted(-1, -1, 1, 1), 8, 8);
            lp.strokePath(ring, QPen(accent(), 2.5));
            const QFont font = systemFont(15);
            const QString text = SampleScript::typedName().left(typed);
            if (typed > 0)
                drawText(lp, text, {930, 221}, font, grey(0.1));
            else
                drawText(lp, QStringLiteral("Name"), {930, 221}, font, grey(0.65));
            double last = 1.6;
            for (double time : times)
                if (time <= t) last = time;
            const bool caret = t - last < 0.5 || int(std::floor(2 * (t - last))) % 2 == 0;
            if (caret)
                lp.fillRect(QRectF(931 + (typed > 0 ? textWidth(text, font) : 0), 207, 2, 18), accent());
        }
        p.save();
        p.setOpacity(opacity);
        p.drawImage(area, layer);
        p.restore();
    }

    for (const SampleScript::Stop& stop : SampleScript::stops()) {
        if (!stop.click || !stop.target || t < *stop.click) continue;
        const QRectF target = *stop.target;
        if (target.height() >= 40) {
            QPainterPath ring;
            ring.addRoundedRect(target.adjusted(2, 2, -2, -2), 12, 12);
            p.strokePath(ring, QPen(QColor::fromRgbF(0.95f, 0.52f, 0.13f, 1), 4));
        } else if (t < *stop.click + 0.25) {
            fillRounded(p, target, 8, QColor::fromRgbF(0, 0, 0, 0.18f));
        }
    }
}

QImage SampleScreen::screenFrame(const QImage& base, double t, double pixelsPerPoint) {
    QImage frame = base.copy();
    if (frame.isNull()) return {};
    QPainter p(&frame);
    p.scale(pixelsPerPoint, pixelsPerPoint);
    drawScreenOverlay(p, t, pixelsPerPoint);
    return frame;
}

QImage SampleScreen::cameraFrame(double t, double scale) {
    QImage frame(int(std::lround(1280 * scale)), int(std::lround(720 * scale)),
                 QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull()) return {};
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(scale, scale);
    // The picture is laid out with its origin at the bottom-left, y upward; rectangles are turned
    // into the painter's top-left space here.
    auto up = [](double x, double y, double w, double h) { return QRectF(x, 720 - y - h, w, h); };
    QLinearGradient ground(QPointF(0, 0), QPointF(0, 720));
    ground.setColorAt(0, hex("#E9C9A0"));
    ground.setColorAt(1, hex("#B98A62"));
    p.fillRect(QRectF(0, 0, 1280, 720), ground);
    const double bob = 10 * std::sin(2.4 * t);
    p.setPen(Qt::NoPen);
    p.setBrush(hex("#2F3A4F"));
    p.drawEllipse(up(390, -260, 500, 520));
    p.setBrush(hex("#E8B48F"));
    p.drawEllipse(up(520, 250 + bob, 240, 290));
    p.setBrush(hex("#3B2A20"));
    p.drawEllipse(up(510, 430 + bob, 260, 140));
    drawText(p, QStringLiteral("CAM"), {40, 720 - 630}, systemFont(72, true),
             QColor::fromRgbF(1, 1, 1, 0.9f));
    return frame;
}

} // namespace nembor
