#include "platform/icons/SystemSymbol.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace nembor {

namespace {

struct SymbolEntry {
    const char* freedesktop;
    const char* svg; // a 16 × 16 drawing in black on transparent; empty when we have none
};

// Strokes drawn at 16 × 16 so that they stay crisp at the sizes the settings use.
#define NEMBOR_SVG(body)                                                                                     \
    "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16' fill='none' stroke='black' "                \
    "stroke-width='1.6' stroke-linecap='round' stroke-linejoin='round'>" body "</svg>"

const QHash<QString, SymbolEntry>& symbolTable() {
    static const QHash<QString, SymbolEntry> table = {
        {QStringLiteral("chevron.left"), {"go-previous-symbolic", NEMBOR_SVG("<path d='M10 3 5 8l5 5'/>")}},
        {QStringLiteral("chevron.right"), {"go-next-symbolic", NEMBOR_SVG("<path d='M6 3l5 5-5 5'/>")}},
        {QStringLiteral("arrow.up.right"),
         {"adw-external-link-symbolic", NEMBOR_SVG("<path d='M5 11 11 5M6 5h5v5'/>")}},
        {QStringLiteral("gearshape"),
         {"preferences-system-symbolic",
          NEMBOR_SVG("<circle cx='8' cy='8' r='2.2'/><path d='M8 1.5v2M8 12.5v2M1.5 8h2M12.5 8h2M3.4 3.4l1.4 "
                     "1.4M11.2 11.2l1.4 1.4M3.4 12.6l1.4-1.4M11.2 4.8l1.4-1.4'/>")}},
        {QStringLiteral("record.circle"),
         {"media-record-symbolic",
          NEMBOR_SVG("<circle cx='8' cy='8' r='6.2'/><circle cx='8' cy='8' r='2.8' fill='black'/>")}},
        {QStringLiteral("record.circle.fill"),
         {"media-record-symbolic", NEMBOR_SVG("<circle cx='8' cy='8' r='6.4' fill='black' stroke='none'/>")}},
        {QStringLiteral("pause.circle.fill"),
         {"media-playback-pause-symbolic",
          "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path fill='black' "
          "fill-rule='evenodd' "
          "d='M8 1.6a6.4 6.4 0 1 1 0 12.8A6.4 6.4 0 0 1 8 1.6zM5.6 5h1.6v6H5.6zM8.8 5h1.6v6H8.8z'/></svg>"}},
        {QStringLiteral("pause.fill"),
         {"media-playback-pause-symbolic",
          NEMBOR_SVG("<rect x='3.5' y='2.5' width='3' height='11' rx='.6' fill='black' stroke='none'/>"
                     "<rect x='9.5' y='2.5' width='3' height='11' rx='.6' fill='black' stroke='none'/>")}},
        {QStringLiteral("stop.fill"),
         {"media-playback-stop-symbolic",
          NEMBOR_SVG("<rect x='3' y='3' width='10' height='10' rx='1.6' fill='black' stroke='none'/>")}},
        {QStringLiteral("plus.viewfinder"),
         {"", NEMBOR_SVG(
                  "<path d='M1.8 5V1.8H5M11 1.8h3.2V5M14.2 11v3.2H11M5 14.2H1.8V11M8 5.2v5.6M5.2 8h5.6'/>")}},
        {QStringLiteral("sparkles"),
         {"starred-symbolic", NEMBOR_SVG("<path d='M7 2l1.4 3.6L12 7l-3.6 1.4L7 12 5.6 8.4 2 7l3.6-1.4z'/>"
                                         "<path d='M12.5 10.5v3M11 12h3'/>")}},
        {QStringLiteral("doc.badge.plus"),
         {"document-new-symbolic",
          NEMBOR_SVG("<path d='M9 1.8H4v12.4h8V4.8z'/><path d='M8 7v5M5.5 9.5h5'/>")}},
        {QStringLiteral("paintpalette"),
         {"applications-graphics-symbolic",
          NEMBOR_SVG("<path d='M8 1.8a6.2 6.2 0 1 0 0 12.4c1 0 1.4-.8 1-1.6-.5-1 .2-2 1.3-2H12a2.2 2.2 0 0 0 "
                     "2.2-2.2C14.2 4.6 11.4 1.8 8 1.8z'/><circle cx='5' cy='7' r='.6' fill='black'/>"
                     "<circle cx='8' cy='4.6' r='.6' fill='black'/><circle cx='11' cy='6.4' r='.6' "
                     "fill='black'/>")}},
        {QStringLiteral("speaker.wave.2"),
         {"audio-volume-medium-symbolic",
          NEMBOR_SVG(
              "<path d='M2 6h2.5L8 3v10L4.5 10H2z'/><path d='M10.5 6a3 3 0 0 1 0 4M12.3 4a5.6 5.6 0 0 1 0 "
              "8'/>")}},
        {QStringLiteral("folder"),
         {"folder-symbolic", NEMBOR_SVG("<path d='M1.8 3.5h4.4l1.5 1.6h6.5v7.4H1.8z'/>")}},
        {QStringLiteral("lock.shield"),
         {"security-high-symbolic",
          NEMBOR_SVG(
              "<path d='M8 1.6 2.8 3.6v4c0 3.2 2.4 5.6 5.2 6.8 2.8-1.2 5.2-3.6 5.2-6.8v-4z'/>"
              "<rect x='5.8' y='7.4' width='4.4' height='3.4' rx='.6'/><path d='M6.8 7.4V6.2a1.2 1.2 0 0 1 "
              "2.4 0v1.2'/>")}},
        {QStringLiteral("info.circle"),
         {"help-about-symbolic",
          NEMBOR_SVG("<circle cx='8' cy='8' r='6.2'/><path d='M8 7.2v4'/><circle cx='8' cy='4.9' r='.5' "
                     "fill='black'/>")}},
        {QStringLiteral("play.fill"),
         {"media-playback-start-symbolic",
          NEMBOR_SVG("<path d='M4.5 2.6v10.8L13 8z' fill='black' stroke='none'/>")}},
        {QStringLiteral("scissors"),
         {"edit-cut-symbolic",
          NEMBOR_SVG("<circle cx='4.2' cy='11.8' r='2'/><circle cx='11.8' cy='11.8' r='2'/>"
                     "<path d='M5.6 10.4 12 2M10.4 10.4 4 2'/>")}},
        {QStringLiteral("trash"),
         {"user-trash-symbolic",
          NEMBOR_SVG("<path d='M2.5 4h11M6 4V2.4h4V4M4 4l.7 9.6h6.6L12 4M6.6 6.6v4.6M9.4 6.6v4.6'/>")}},
        {QStringLiteral("arrow.uturn.backward"),
         {"edit-undo-symbolic",
          NEMBOR_SVG("<path d='M5.5 3 2.5 6l3 3'/><path d='M2.5 6h7a4 4 0 0 1 0 8H7'/>")}},
        {QStringLiteral("plus"), {"list-add-symbolic", NEMBOR_SVG("<path d='M8 2.5v11M2.5 8h11'/>")}},
        {QStringLiteral("gauge.with.dots.needle.67percent"),
         {"power-profile-performance-symbolic",
          NEMBOR_SVG(
              "<path d='M2.2 12a6.2 6.2 0 1 1 11.6 0'/><path d='M8 10l3-4'/><circle cx='8' cy='10' r='.9' "
              "fill='black'/>")}},
        {QStringLiteral("waveform"),
         {"audio-input-microphone-symbolic", NEMBOR_SVG("<path d='M2 8h1M5 5v6M8 2.5v11M11 5v6M14 8h-1'/>")}},
        {QStringLiteral("textformat"),
         {"format-text-bold-symbolic",
          NEMBOR_SVG("<path d='M2 13 5.5 3h1L10 13M3.4 9.5h5.2M11 13V8.5a2 2 0 0 1 "
                     "3.4-1.4M11 10.8a1.8 1.8 0 1 0 3.4 0v-2'/>")}},
        {QStringLiteral("rectangle.dashed"),
         {"", NEMBOR_SVG("<rect x='2' y='3.5' width='12' height='9' rx='1.2' stroke-dasharray='2 1.6'/>")}},
        {QStringLiteral("rectangle"),
         {"", NEMBOR_SVG("<rect x='2' y='3.5' width='12' height='9' rx='1.2'/>")}},
        {QStringLiteral("circle"), {"", NEMBOR_SVG("<circle cx='8' cy='8' r='5.8'/>")}},
        {QStringLiteral("light.max"),
         {"",
          NEMBOR_SVG("<circle cx='8' cy='8' r='2.6'/><path d='M8 1.6v1.6M8 12.8v1.6M1.6 8h1.6M12.8 8h1.6M3.5 "
                     "3.5l1.1 1.1M11.4 11.4l1.1 1.1M3.5 12.5l1.1-1.1M11.4 4.6l1.1-1.1'/>")}},
        {QStringLiteral("1.circle.fill"),
         {"", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path fill='black' "
              "fill-rule='evenodd' "
              "d='M8 1.6a6.4 6.4 0 1 1 0 12.8A6.4 6.4 0 0 1 8 1.6zM8.6 4.4H7.6L6 "
              "5.6v1.2l1.3-.9V11.6h1.3z'/></svg>"}},
        {QStringLiteral("text.bubble"),
         {"", NEMBOR_SVG("<path d='M2 3h12v8H7l-3 2.6V11H2z'/><path d='M4.6 6h6.8M4.6 8.4h4.4'/>")}},
        {QStringLiteral("bookmark"), {"", NEMBOR_SVG("<path d='M4 2h8v12l-4-3-4 3z'/>")}},
        {QStringLiteral("bookmark.fill"), {"", NEMBOR_SVG("<path d='M4 2h8v12l-4-3-4 3z' fill='black'/>")}},
        {QStringLiteral("plus.magnifyingglass"),
         {"zoom-in-symbolic",
          NEMBOR_SVG("<circle cx='6.8' cy='6.8' r='4.6'/><path d='M10.2 10.2 14 14M6.8 4.6v4.4M4.6 "
                     "6.8H9'/>")}},
        {QStringLiteral("diamond"), {"", NEMBOR_SVG("<path d='M8 1.8 14.2 8 8 14.2 1.8 8z'/>")}},
        {QStringLiteral("person.crop.rectangle"),
         {"",
          NEMBOR_SVG(
              "<rect x='1.8' y='2.8' width='12.4' height='10.4' rx='1.4'/><circle cx='8' cy='6.6' r='1.9'/>"
              "<path d='M4.6 13.2a3.6 3.6 0 0 1 6.8 0'/>")}},
        {QStringLiteral("person.crop.rectangle.fill"),
         {"", NEMBOR_SVG("<rect x='1.8' y='2.8' width='12.4' height='10.4' rx='1.4' fill='black'/>")}},
        {QStringLiteral("rectangle.split.2x1"),
         {"", NEMBOR_SVG("<rect x='1.8' y='3.5' width='12.4' height='9' rx='1.2'/><path d='M8 3.5v9'/>")}},
        {QStringLiteral("rectangle.on.rectangle.slash"),
         {"", NEMBOR_SVG("<rect x='3.5' y='4.5' width='10' height='8' rx='1'/><path d='M2 2l12 12'/>")}},
        {QStringLiteral("exclamationmark.triangle"),
         {"dialog-warning-symbolic",
          NEMBOR_SVG("<path d='M8 2 14.5 13.5h-13z'/><path d='M8 6.2v3.6'/><circle "
                     "cx='8' cy='11.6' r='.4' fill='black'/>")}},
        {QStringLiteral("exclamationmark.triangle.fill"),
         {"dialog-warning-symbolic", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path "
                                     "fill='black' fill-rule='evenodd' "
                                     "d='M8 1.4 15 14H1zM7.3 6h1.4v4.2H7.3zM7.3 11.2h1.4v1.4H7.3z'/></svg>"}},
        {QStringLiteral("square.and.arrow.up"),
         {"document-send-symbolic", NEMBOR_SVG("<path d='M8 1.8v8.4M5 4.6l3-2.8 3 2.8M5 7H3v7h10V7h-2'/>")}},
        {QStringLiteral("ellipsis"),
         {"view-more-horizontal-symbolic",
          NEMBOR_SVG(
              "<circle cx='3.5' cy='8' r='.9' fill='black'/><circle cx='8' cy='8' r='.9' fill='black'/>"
              "<circle cx='12.5' cy='8' r='.9' fill='black'/>")}},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"),
         {"view-fullscreen-symbolic",
          NEMBOR_SVG("<path d='M2.5 6.5v-4h4M2.5 2.5l4 4M13.5 9.5v4h-4M13.5 13.5l-4-4'/>")}},
        {QStringLiteral("forward.fill"),
         {"media-seek-forward-symbolic",
          NEMBOR_SVG("<path d='M1.8 3.5v9L8 8zM8 3.5v9L14.2 8z' fill='black' stroke='none'/>")}},
        {QStringLiteral("rectangle.inset.filled"),
         {"",
          NEMBOR_SVG("<rect x='1.8' y='3' width='12.4' height='10' rx='1.4'/><rect x='4' y='5.2' width='8' "
                     "height='5.6' rx='.6' fill='black' stroke='none'/>")}},
        {QStringLiteral("cup.and.saucer"),
         {"", NEMBOR_SVG("<path d='M2.5 5h8v4.2a3.4 3.4 0 0 1-3.4 3.4h-1.2a3.4 3.4 0 0 1-3.4-3.4z'/>"
                         "<path d='M10.5 6h1.2a1.6 1.6 0 0 1 0 3.2h-1.4M2 14.2h9'/>")}},
    };
    return table;
}

#undef NEMBOR_SVG

QImage ownDrawing(const QString& symbol, int pixels) {
    const auto it = symbolTable().constFind(symbol);
    if (it == symbolTable().constEnd() || !*it->svg) return {};
    QSvgRenderer renderer(QByteArray(it->svg));
    if (!renderer.isValid()) return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}

QImage themeDrawing(const QString& symbol, int pixels) {
    const QString name = freedesktopIconName(symbol);
    if (name.isEmpty() || !QIcon::hasThemeIcon(name)) return {};
    const QPixmap pixmap = QIcon::fromTheme(name).pixmap(QSize(pixels, pixels), 1.0);
    if (pixmap.isNull()) return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QImage drawn = pixmap.toImage();
    painter.drawImage(QRect(0, 0, pixels, pixels), drawn);
    return image;
}

} // namespace

QString freedesktopIconName(const QString& symbol) {
    const auto it = symbolTable().constFind(symbol);
    if (it == symbolTable().constEnd()) return symbol;
    return QString::fromLatin1(it->freedesktop);
}

bool hasOwnSymbolDrawing(const QString& symbol) {
    const auto it = symbolTable().constFind(symbol);
    return it != symbolTable().constEnd() && *it->svg;
}

QPixmap symbolPixmap(const QString& symbol, int size, const QColor& color, qreal devicePixelRatio) {
    if (size <= 0 || symbol.isEmpty()) return {};
    const int pixels = std::max(1, qRound(size * devicePixelRatio));
    QImage image = themeDrawing(symbol, pixels);
    if (image.isNull()) image = ownDrawing(symbol, pixels);
    if (image.isNull()) return {};
    // One colour: keep the drawing's coverage, replace its colour.
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace nembor
