#include "model/SampleProject.h"

#include "model/PackageLayout.h"
#include "model/ProjectLibrary.h"
#include "model/RGBA.h"
#include "model/StorageLocations.h"
#include "platform/core/Files.h"
#include "platform/media/MovieWriter.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <thread>

namespace nembor {

namespace {

constexpr double kScreenFrameRate = 60;
constexpr double kCameraFrameRate = 30;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
double smootherstep(double x) {
    x = clamp01(x);
    return x * x * x * (x * (6 * x - 15) + 10);
}

QColor hex(const char* text) {
    const QString s = QString::fromLatin1(text).mid(1);
    return QColor(QRgb(0xFF000000u | s.toUInt(nullptr, 16)));
}
QColor grey(double g, double alpha = 1) { return QColor::fromRgbF(float(g), float(g), float(g), float(alpha)); }
QColor accent() { return hex("#F28522"); }

QFont systemFont(double size, bool bold = false) {
    QFont font = QGuiApplication::font();
    font.setPixelSize(int(std::lround(size)));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double textWidth(const QString& text, const QFont& font) { return QFontMetricsF(font).horizontalAdvance(text); }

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

// A blurred shadow of a shape: the shape is drawn at a quarter of the pixel size, box-blurred
// three times (close to a Gaussian) and laid back under the painter's transform.
void drawShadow(QPainter& p, const QPainterPath& shape, QPointF offset, double blur, const QColor& colour,
                double pixelsPerPoint) {
    const double margin = blur * 1.5;
    const QRectF area = shape.boundingRect().translated(offset).adjusted(-margin, -margin, margin, margin);
    const double scale = std::max(0.25, pixelsPerPoint / 4);
    const QSize size(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    QImage mask(size, QImage::Format_Alpha8);
    if (mask.isNull()) return;
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.scale(scale, scale);
        mp.translate(-area.topLeft() + offset);
        mp.fillPath(shape, Qt::black);
    }
    const int radius = std::max(1, int(std::lround(blur * scale / 3)));
    std::vector<int> line;
    auto boxPass = [&](bool horizontal) {
        const int outer = horizontal ? size.height() : size.width();
        const int inner = horizontal ? size.width() : size.height();
        line.assign(inner, 0);
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> uchar& {
                return horizontal ? mask.scanLine(o)[i] : mask.scanLine(i)[o];
            };
            for (int i = 0; i < inner; ++i) line[i] = at(i);
            int sum = 0;
            for (int i = -radius; i <= radius; ++i) sum += line[std::clamp(i, 0, inner - 1)];
            for (int i = 0; i < inner; ++i) {
                at(i) = uchar(sum / (2 * radius + 1));
                sum += line[std::min(i + radius + 1, inner - 1)] - line[std::max(i - radius, 0)];
            }
        }
    };
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(true);
        boxPass(false);
    }
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(colour);
    {
        QPainter sp(&shadow);
        sp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        sp.drawImage(0, 0, mask);
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(area, shadow);
    p.restore();
}

void drawButton(QPainter& p, const QString& label, const QRectF& rect, bool primary) {
    fillRounded(p, rect, 8, primary ? accent() : grey(0.9));
    const QFont font = systemFont(14, true);
    drawText(p, label, QPointF(rect.center().x() - textWidth(label, font) / 2, rect.center().y() + 5), font,
             primary ? QColor(Qt::white) : grey(0.15));
}

void reportProgress(const std::function<void(double)>& progress, double value) {
    if (progress) progress(std::clamp(value, 0.0, 1.0));
}

bool isCancelled(const std::atomic<bool>* flag) { return flag && flag->load(); }

SampleError cancelledError() {
    //: Error when the making of the sample project was stopped
    return SampleError{QCoreApplication::translate("SampleProject", "The sample was cancelled.")};
}

SampleError couldNotBeWritten() {
    //: Error when a movie of the sample project could not be written
    return SampleError{QCoreApplication::translate("SampleProject", "The sample could not be written.")};
}

std::expected<void, SampleError> writeMovie(const QString& path, const MovieWriterSettings& settings, int frames,
                                            const std::function<QImage(int)>& draw, const std::atomic<bool>* cancelled,
                                            const std::function<void(double)>& progress) {
    auto writer = MovieWriter::create(path, settings);
    if (!writer) return std::unexpected(SampleError{writer.error().message});
    for (int n = 0; n < frames; ++n) {
        if (isCancelled(cancelled)) {
            (*writer)->cancel();
            return std::unexpected(cancelledError());
        }
        const QImage frame = draw(n);
        if (frame.isNull()) continue; // a buffer that cannot be made leaves out that frame
        if (auto appended = (*writer)->appendPicture(frame, MediaTime::ofFrame(n, settings.video.frameRate));
            !appended) {
            (*writer)->cancel();
            return std::unexpected(SampleError{appended.error().message});
        }
        reportProgress(progress, double(n + 1) / frames);
    }
    if (auto finished = (*writer)->finish(); !finished) {
        return std::unexpected(finished.error().message.isEmpty() ? couldNotBeWritten()
                                                                  : SampleError{finished.error().message});
    }
    return {};
}

// The sub-range [from, to] of the whole build's progress.
std::function<void(double)> part(const std::function<void(double)>& progress, double from, double to) {
    if (!progress) return {};
    return [progress, from, to](double f) { progress(from + (to - from) * f); };
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image)) return {};
    return bytes;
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

// ---- the script ----

const std::vector<SampleProject::Stop>& SampleProject::stops() {
    static const std::vector<Stop> script{
        {0.0, {720, 520}, std::nullopt, std::nullopt},
        {1.2, {1112, 130}, 1.45, QRectF(1070, 113, 84, 34)},
        {3.1, {470, 330}, 3.35, QRectF(400, 250, 240, 150)},
        {5.0, {1010, 640}, 5.25, QRectF(940, 590, 240, 150)},
        {6.7, {1212, 130}, 6.95, QRectF(1166, 113, 94, 34)},
        {9.0, {1180, 300}, std::nullopt, std::nullopt},
    };
    return script;
}

QString SampleProject::typedName() { return QStringLiteral("Launch plan"); }

QPointF SampleProject::pointerPosition(double t) {
    const auto& s = stops();
    if (t <= 0) return s.front().point;
    std::size_t next = 1;
    while (next + 1 < s.size() && s[next].time < t) ++next;
    const Stop& to = s[next];
    const Stop& from = s[next - 1];
    const double rest = from.click ? 0.6 : 0.0;
    const double u = smootherstep(clamp01((t - from.time - rest) / (to.time - from.time - rest)));
    return from.point + (to.point - from.point) * u;
}

std::pair<std::vector<PointerSample>, std::vector<Click>> SampleProject::pointerTrack() {
    std::vector<PointerSample> samples;
    samples.reserve(1081);
    for (int i = 0; i <= 1080; ++i) {
        const double t = i / 120.0;
        const QPointF p = pointerPosition(t);
        samples.push_back({t, p.x() / screenWidth, p.y() / screenHeight});
    }
    std::vector<Click> clicks;
    for (const Stop& stop : stops()) {
        if (!stop.click) continue;
        const QPointF p = pointerPosition(*stop.click);
        clicks.push_back({*stop.click, p.x() / screenWidth, p.y() / screenHeight, Click::Button::left});
    }
    return {std::move(samples), std::move(clicks)};
}

std::vector<CursorShapeChange> SampleProject::shapeChanges(const std::vector<PointerSample>& samples) {
    auto inside = [](const QRectF& r, QPointF p) {
        return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
    };
    const QRectF newButton(1070, 113, 84, 34), exportButton(1166, 113, 94, 34), textBand(400, 426, 780, 70);
    std::vector<CursorShapeChange> changes;
    int last = -1;
    for (const PointerSample& s : samples) {
        const QPointF p(s.x * screenWidth, s.y * screenHeight);
        const int wanted = inside(newButton, p) || inside(exportButton, p) ? 0 : inside(textBand, p) ? 1 : -1;
        if (wanted != last) {
            changes.push_back({s.time, wanted});
            last = wanted;
        }
    }
    return changes;
}

std::vector<double> SampleProject::typingTimes() {
    std::vector<double> times;
    for (int i = 0; i < typedName().size(); ++i) times.push_back(1.75 + 0.11 * i + (i % 3 == 0 ? 0.03 : 0.0));
    return times;
}

std::vector<KeyPress> SampleProject::keyPresses() {
    std::vector<KeyPress> keys;
    const QString name = typedName();
    const auto times = typingTimes();
    for (qsizetype i = 0; i < name.size(); ++i)
        keys.push_back({times[std::size_t(i)], name[i] == QLatin1Char(' ') ? KeyPress::Kind::space : KeyPress::Kind::letter});
    keys.push_back({1.75 + 0.25 + 0.11 * double(name.size()), KeyPress::Kind::returnKey});
    return keys;
}

std::vector<SampleProject::CursorPicture> SampleProject::cursorPictures() {
    constexpr double pixelsPerPoint = 2;
    // The pointing hand: a white glove with a dark outline, the index finger up; the hot spot is
    // the fingertip.
    const QImage hand = drawCursor(QSizeF(32, 32), pixelsPerPoint, [](QPainter& p) {
        QPainterPath glove;
        glove.addRoundedRect(QRectF(10, 2, 6, 17), 3, 3);    // index finger
        glove.addRoundedRect(QRectF(15.5, 11, 5.5, 10), 2.75, 2.75); // middle finger
        glove.addRoundedRect(QRectF(20.5, 12, 5, 9.5), 2.5, 2.5);    // ring finger
        glove.addRoundedRect(QRectF(25, 13.5, 4.5, 8.5), 2.25, 2.25); // little finger
        glove.addRoundedRect(QRectF(10, 16, 19.5, 13), 5, 5); // palm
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
        for (double x : {15.75, 20.75, 25.25}) p.drawLine(QPointF(x, 16), QPointF(x, 21));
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
    if (!hand.isNull()) pictures.push_back({CursorShape{QStringLiteral("cursor-0.png"), 32, 32, 13, 2.5}, hand});
    if (!beam.isNull()) pictures.push_back({CursorShape{QStringLiteral("cursor-1.png"), 16, 24, 8, 12}, beam});
    return pictures;
}

PointerLog SampleProject::pointerLog(const std::vector<CursorPicture>& taken) {
    PointerLog log;
    auto [samples, clicks] = pointerTrack();
    const bool bothTaken = taken.size() == 2 && taken[0].shape.file == QLatin1String("cursor-0.png") &&
                           taken[1].shape.file == QLatin1String("cursor-1.png");
    if (bothTaken) {
        log.shapes = {taken[0].shape, taken[1].shape};
        log.shapeChanges = shapeChanges(samples);
    }
    log.samples = std::move(samples);
    log.clicks = std::move(clicks);
    log.keys = keyPresses();
    return log;
}

Project SampleProject::projectRecord(const Options& options) {
    Project project;
    project.id = QUuid::createUuid();
    //: Name of the sample project made from the welcome window
    project.name = QCoreApplication::translate("SampleProject", "Sample Project");
    project.created = wholeSecondUtc(QDateTime::currentDateTimeUtc());
    project.sourceKind = Project::SourceKind::window;
    project.sourceName = QStringLiteral("Sample");
    project.duration = options.screenFrames / kScreenFrameRate;
    project.pixelWidth = std::lround(screenWidth * options.pixelsPerPoint);
    project.pixelHeight = std::lround(screenHeight * options.pixelsPerPoint);
    project.scale = options.pixelsPerPoint;
    project.cameraLead = 0.5;
    project.framesPerSecond = std::int64_t(kScreenFrameRate);
    return project;
}

// ---- the screen picture ----

QImage SampleProject::makeScreenBase(double pixelsPerPoint) {
    QImage base(int(std::lround(screenWidth * pixelsPerPoint)), int(std::lround(screenHeight * pixelsPerPoint)),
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
    drawText(p, QStringLiteral("Nembor Sample   File   Edit   View   Window   Help"), {20, 19}, systemFont(13),
             Qt::white);
    drawText(p, QStringLiteral("Fri 3 Oct  20:41"), {1300, 19}, systemFont(13), Qt::white);

    const QRectF window(150, 90, 1140, 740);
    QPainterPath windowShape;
    windowShape.addRoundedRect(window, 16, 16);
    drawShadow(p, windowShape, {0, 18}, 50, QColor::fromRgbF(0, 0, 0, 0.5f), pixelsPerPoint);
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
            drawText(p, QStringLiteral("Project %1").arg(number), {x + 14, y + 120}, systemFont(15, true), grey(0.12));
            drawText(p, QStringLiteral("Edited today"), {x + 14, y + 140}, systemFont(12), grey(0.5));
        }

    for (const QRectF& line : {QRectF(400, 432, 780, 9), QRectF(400, 454, 780, 9), QRectF(400, 476, 420, 9)})
        p.fillRect(line, grey(0.88));
    return base;
}

void SampleProject::drawScreenOverlay(QPainter& p, double t, double pixelsPerPoint) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const auto times = typingTimes();
    const int typed = int(std::count_if(times.begin(), times.end(), [t](double time) { return time <= t; }));

    if (t >= returnTime) {
        p.fillRect(QRectF(408, 352, 224, 44), Qt::white);
        drawText(p, typedName(), {414, 370}, systemFont(15, true), grey(0.12));
        drawText(p, QStringLiteral("Edited just now"), {414, 390}, systemFont(12), grey(0.5));
    }

    if (t >= 1.6 && t < returnTime + 0.12) {
        const double opacity = std::min({(t - 1.6) / 0.12, (returnTime + 0.12 - t) / 0.12, 1.0});
        // The popover is one transparency layer: drawn whole, then laid down at its opacity.
        const QRectF area(860, 110, 344, 200);
        QImage layer(int(std::ceil(area.width() * pixelsPerPoint)), int(std::ceil(area.height() * pixelsPerPoint)),
                     QImage::Format_ARGB32_Premultiplied);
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
            drawShadow(lp, panel, {0, 8}, 24, QColor::fromRgbF(0, 0, 0, 0.28f), pixelsPerPoint);
            lp.fillPath(panel, Qt::white);
            drawText(lp, QStringLiteral("New Project"), {920, 184}, systemFont(13, true), grey(0.12));
            const QRectF field(920, 198, 224, 36);
            fillRounded(lp, field, 7, grey(0.97));
            QPainterPath ring;
            ring.addRoundedRect(field.adjusted(-1, -1, 1, 1), 8, 8);
            lp.strokePath(ring, QPen(accent(), 2.5));
            const QFont font = systemFont(15);
            const QString text = typedName().left(typed);
            if (typed > 0)
                drawText(lp, text, {930, 221}, font, grey(0.1));
            else
                drawText(lp, QStringLiteral("Name"), {930, 221}, font, grey(0.65));
            double last = 1.6;
            for (double time : times)
                if (time <= t) last = time;
            const bool caret = t - last < 0.5 || int(std::floor(2 * (t - last))) % 2 == 0;
            if (caret) lp.fillRect(QRectF(931 + (typed > 0 ? textWidth(text, font) : 0), 207, 2, 18), accent());
        }
        p.save();
        p.setOpacity(opacity);
        p.drawImage(area, layer);
        p.restore();
    }

    for (const Stop& stop : stops()) {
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

QImage SampleProject::screenFrame(const QImage& base, double t, double pixelsPerPoint) {
    QImage frame = base.copy();
    if (frame.isNull()) return {};
    QPainter p(&frame);
    p.scale(pixelsPerPoint, pixelsPerPoint);
    drawScreenOverlay(p, t, pixelsPerPoint);
    return frame;
}

QImage SampleProject::cameraFrame(double t, double scale) {
    QImage frame(int(std::lround(1280 * scale)), int(std::lround(720 * scale)), QImage::Format_ARGB32_Premultiplied);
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
    drawText(p, QStringLiteral("CAM"), {40, 720 - 630}, systemFont(72, true), QColor::fromRgbF(1, 1, 1, 0.9f));
    return frame;
}

// ---- the movies ----

std::expected<void, SampleError> SampleProject::writeScreenMovie(const QString& path, const Options& options,
                                                                 const std::function<void(double)>& progress) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.codec = VideoEncoding::Codec::hevc;
    settings.video.width = int(std::lround(screenWidth * options.pixelsPerPoint));
    settings.video.height = int(std::lround(screenHeight * options.pixelsPerPoint));
    settings.video.frameRate = kScreenFrameRate;
    settings.video.averageBitRate = 20'000'000;
    settings.video.allowFrameReordering = false;
    const QImage base = makeScreenBase(options.pixelsPerPoint);
    if (base.isNull()) {
        //: Error when the still picture of the sample's screen could not be made
        return std::unexpected(SampleError{QCoreApplication::translate("SampleProject", "Could not draw the sample.")});
    }
    return writeMovie(
        path, settings, options.screenFrames,
        [&](int n) { return screenFrame(base, n / kScreenFrameRate, options.pixelsPerPoint); }, options.cancelled,
        progress);
}

std::expected<void, SampleError> SampleProject::writeCameraMovie(const QString& path, double length,
                                                                 const Options& options,
                                                                 const std::function<void(double)>& progress) {
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.codec = VideoEncoding::Codec::h264;
    settings.video.width = int(std::lround(1280 * options.cameraScale)) & ~1;
    settings.video.height = int(std::lround(720 * options.cameraScale)) & ~1;
    settings.video.frameRate = kCameraFrameRate;
    const int frames = int(std::floor(length * kCameraFrameRate + 1e-9));
    // A camera movie without frames is no movie: the writer then fails, and so does the sample.
    return writeMovie(
        path, settings, frames, [&](int n) { return cameraFrame(n / kCameraFrameRate, options.cameraScale); },
        options.cancelled, progress);
}

// ---- building ----

SampleProject::Options SampleProject::Options::current() {
    Options options;
    const StorageLocations& locations = StorageLocations::shared();
    options.stagingFolder = locations.stagingFolder();
    options.projectsFolder = locations.projectsFolder();
    options.fallbackProjectsFolder = locations.defaultProjectsFolder();
    return options;
}

std::expected<QString, SampleError> SampleProject::create(const Options& options) {
    auto staged = ProjectLibrary::newStagingPackage(options.stagingFolder);
    if (!staged) return std::unexpected(SampleError{staged.error().message});
    const QString package = *staged;
    const QDir dir(package);
    auto fail = [&](SampleError error) -> std::expected<QString, SampleError> {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(package).toStdString(), ignored);
        return std::unexpected(std::move(error));
    };
    reportProgress(options.progress, 0);

    if (auto written = writeScreenMovie(dir.filePath(QLatin1String(PackageLayout::recordingFile)), options,
                                        part(options.progress, 0.0, 0.85));
        !written)
        return fail(written.error());
    if (auto written = writeCameraMovie(dir.filePath(QLatin1String(PackageLayout::cameraFile)), options.cameraLength,
                                        options, part(options.progress, 0.85, 0.97));
        !written)
        return fail(written.error());

    const Project project = projectRecord(options);
    const auto pictures = cursorPictures();
    for (const CursorPicture& picture : pictures) {
        const QByteArray png = pngBytes(picture.image);
        if (png.isEmpty() || !writeFileAtomically(dir.filePath(picture.shape.file), png)) {
            //: Error when a file of the sample project could not be saved; %1 is the file's name
            return fail(SampleError{
                QCoreApplication::translate("SampleProject", "The file \"%1\" could not be saved.").arg(picture.shape.file)});
        }
    }

    const PointerLog log = pointerLog(pictures);
    if (auto written = writeFileAtomically(dir.filePath(QLatin1String(PackageLayout::pointerFile)),
                                           ProjectLibrary::encode(log));
        !written)
        return fail(SampleError{written.error().message});
    if (auto written = writeFileAtomically(dir.filePath(QLatin1String(PackageLayout::projectFile)),
                                           ProjectLibrary::encode(project));
        !written)
        return fail(SampleError{written.error().message});

    ProjectLibrary::makeThumbnail(package, project.duration);
    reportProgress(options.progress, 0.99);
    if (isCancelled(options.cancelled)) return fail(cancelledError());

    const QString extension = QLatin1String(PackageLayout::extension);
    auto moved = ProjectLibrary::movePackage(package, options.projectsFolder, project.name, extension);
    if (!moved && !options.fallbackProjectsFolder.isEmpty() &&
        QDir::cleanPath(options.fallbackProjectsFolder) != QDir::cleanPath(options.projectsFolder))
        moved = ProjectLibrary::movePackage(package, options.fallbackProjectsFolder, project.name, extension);
    if (!moved) return fail(SampleError{moved.error().message});
    reportProgress(options.progress, 1);
    return *moved;
}

void SampleProject::start(QObject* context, Options options, std::function<void(double)> progress,
                          std::function<void(std::expected<QString, SampleError>)> completion) {
    QPointer<QObject> target(context);
    options.progress = [target, progress](double value) {
        if (!progress) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [target, progress, value] { if (target) progress(value); },
            Qt::QueuedConnection);
    };
    std::thread([target, options = std::move(options), completion = std::move(completion)] {
        auto result = create(options);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, completion, result = std::move(result)] {
                if (target && completion) completion(result);
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace nembor
