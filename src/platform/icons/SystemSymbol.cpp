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
        // A ring with a dot: the theme's record icon is a filled disc, which is record.circle.fill.
        {QStringLiteral("record.circle"),
         {"", NEMBOR_SVG("<circle cx='8' cy='8' r='6.2'/><circle cx='8' cy='8' r='2.8' fill='black'/>")}},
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
        {QStringLiteral("wand.and.stars"),
         {"", NEMBOR_SVG("<path d='M2.5 13.5l7.5-7.5M9 4.5l2.5 2.5'/><path d='M12 1.8v2.4M10.8 3h2.4M13.6 "
                         "8.2v2M12.6 9.2h2'/>")}},
        {QStringLiteral("seal"),
         {"", NEMBOR_SVG("<path d='M8 1.6l1.7 1.2 2.1-.1.6 2 1.7 1.3-.7 2 .7 2-1.7 1.3-.6 2-2.1-.1L8 "
                         "14.4l-1.7-1.2-2.1.1-.6-2"
                         "-1.7-1.3.7-2-.7-2 1.7-1.3.6-2 2.1.1z'/>")}},
        {QStringLiteral("hand.raised"),
         {"", NEMBOR_SVG("<path d='M5 8V3.4a1 1 0 0 1 2 0V7M7 7V2.6a1 1 0 0 1 2 0V7M9 7V3.2a1 1 0 0 1 2 "
                         "0V8M11 8V5.2a1 1 "
                         "0 0 1 2 0V10a4.5 4.5 0 0 1-8.2 2.5L2.9 9.6a1 1 0 0 1 1.6-1.2L5 9'/>")}},
        {QStringLiteral("star"),
         {"non-starred-symbolic",
          NEMBOR_SVG("<path d='M8 1.8l1.9 3.9 4.3.6-3.1 3 .7 4.3L8 11.6l-3.8 2 .7-4.3-3.1-3 "
                     "4.3-.6z'/>")}},
        {QStringLiteral("star.fill"),
         {"starred-symbolic",
          NEMBOR_SVG("<path fill='black' d='M8 1.8l1.9 3.9 4.3.6-3.1 3 .7 4.3L8 11.6l-3.8 2 .7-4.3"
                     "-3.1-3 4.3-.6z'/>")}},
        {QStringLiteral("heart.fill"),
         {"emblem-favorite-symbolic",
          NEMBOR_SVG("<path fill='black' d='M8 13.8S2 10.2 2 6a3 3 0 0 1 6-1 3 3 0 0 1 6 1c0 "
                     "4.2-6 7.8-6 7.8z'/>")}},
        {QStringLiteral("play.fill"),
         {"media-playback-start-symbolic", NEMBOR_SVG("<path fill='black' d='M4.5 2.5v11l9-5.5z'/>")}},
        {QStringLiteral("exclamationmark.triangle.fill"),
         {"dialog-warning-symbolic", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path "
                                     "fill='black' fill-rule='evenodd' "
                                     "d='M8 1.5l7 12.5H1zM7.2 6v4.2h1.6V6zM7.2 11.2v1.6h1.6v-1.6z'/></svg>"}},
        {QStringLiteral("checkmark.circle.fill"),
         {"emblem-ok-symbolic", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path "
                                "fill='black' fill-rule='evenodd' "
                                "d='M8 1.6a6.4 6.4 0 1 1 0 12.8A6.4 6.4 0 0 1 8 1.6zM4.6 8.2l2.4 2.4 "
                                "4.4-4.6-1-1-3.4 3.5-1.4-1.4z'/></svg>"}},
        {QStringLiteral("camera"),
         {"camera-web-symbolic",
          NEMBOR_SVG(
              "<rect x='1.8' y='4' width='9' height='8' rx='1.5'/><path d='M10.8 7l3.4-2v6l-3.4-2'/>")}},
        {QStringLiteral("mic"),
         {"audio-input-microphone-symbolic",
          NEMBOR_SVG("<rect x='5.8' y='1.8' width='4.4' height='7.6' rx='2.2'/><path d='M3.6 7.6a4.4 4.4 0 0 "
                     "0 8.8 0M8 12v2.2'/>")}},
        {QStringLiteral("keyboard"),
         {"input-keyboard-symbolic",
          NEMBOR_SVG("<rect x='1.6' y='4' width='12.8' height='8' rx='1.4'/><path d='M4 6.6h.1M6.6 "
                     "6.6h.1M9.3 6.6h.1M12 6.6h.1M5 9.6h6'/>")}},
        {QStringLiteral("captions.bubble"),
         {"media-view-subtitles-symbolic",
          NEMBOR_SVG("<path d='M2 3h12v8H7l-3 2.5V11H2z'/><path d='M4.5 6.2h3M9 6.2h2.5M4.5 "
                     "8.4h5'/>")}},
        {QStringLiteral("rectangle.dashed.badge.record"),
         {"", NEMBOR_SVG("<path d='M1.8 4.5V2.8h2.4M6.5 2.8h3M11.8 2.8h1.4v1.7M13.2 7v1.2M1.8 7v2.5M1.8 "
                         "11.8v1.4h2.4M6.5 "
                         "13.2h2'/><circle cx='12' cy='12' r='2.2' fill='black'/>")}},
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
        {QStringLiteral("display"),
         {"video-display-symbolic",
          NEMBOR_SVG("<rect x='1.8' y='2.5' width='12.4' height='8.5' rx='1'/><path d='M6 14h4M8 11v3'/>")}},
        {QStringLiteral("macwindow"),
         {"",
          NEMBOR_SVG("<rect x='1.8' y='2.5' width='12.4' height='11' rx='1.2'/><path d='M1.8 5.5h12.4'/>")}},
        {QStringLiteral("film.stack"),
         {"", NEMBOR_SVG("<rect x='1.8' y='5' width='12.4' height='9' rx='1'/><path d='M3.5 3h9M5 1.5h6'/>"
                         "<path d='M7 7.5v4l3-2z' fill='black'/>")}},
        {QStringLiteral("list.number"),
         {"view-list-ordered-symbolic",
          NEMBOR_SVG("<path d='M7 4h7M7 8h7M7 12h7'/><path d='M2.5 2.8l1-.6v3.4M1.9 9.8c.2-1.4 2.4-1.4 2.2 "
                     "0-.1.7-2.2 1.6-2.2 2.2h2.2' stroke-width='1.2'/>")}},
        {QStringLiteral("icloud.and.arrow.down"),
         {"", NEMBOR_SVG("<path d='M4.5 12.5H4a3 3 0 0 1-.2-6A4.2 4.2 0 0 1 12 6a3.2 3.2 0 0 1 .3 6.5h-.8'/>"
                         "<path d='M8 7.5v7M5.8 12.3 8 14.5l2.2-2.2'/>")}},
        {QStringLiteral("plus.magnifyingglass"),
         {"zoom-in-symbolic",
          NEMBOR_SVG("<circle cx='6.8' cy='6.8' r='4.8'/><path d='M10.3 10.3 14.2 14.2M6.8 "
                     "4.6v4.4M4.6 6.8h4.4'/>")}},
        {QStringLiteral("cursorarrow"),
         {"", NEMBOR_SVG("<path d='M3.5 1.8v11l3-2.8 2 4.4 1.8-.8-2-4.3 4.1-.2z'/>")}},
        {QStringLiteral("person.crop.rectangle"),
         {"camera-web-symbolic",
          NEMBOR_SVG("<rect x='1.8' y='2.5' width='12.4' height='11' rx='1.4'/><circle "
                     "cx='8' cy='6.6' r='2'/><path d='M4.5 13.2a3.6 3.6 0 0 1 7 0'/>")}},
        {QStringLiteral("waveform"),
         {"", NEMBOR_SVG("<path d='M2 7v2M4.4 5v6M6.8 2.5v11M9.2 4.5v7M11.6 6v4M14 7.2v1.6'/>")}},
        {QStringLiteral("photo"),
         {"image-x-generic-symbolic",
          NEMBOR_SVG(
              "<rect x='1.8' y='2.5' width='12.4' height='11' rx='1.2'/><circle cx='5.5' cy='6' r='1.2'/>"
              "<path d='M2 12l3.8-3.6 2.6 2.4 2.2-2 3.6 3.2'/>")}},
        {QStringLiteral("textformat"),
         {"",
          NEMBOR_SVG("<path d='M1.8 13 5 3.5h.6L8.8 13M2.9 10h4.8'/><path d='M13.8 8.2v4.8M13.8 10.6a2 2 0 1 "
                     "0 0 .1'/>")}},
        {QStringLiteral("rectangle.dashed"),
         {"",
          NEMBOR_SVG("<rect x='1.8' y='3' width='12.4' height='10' rx='1' stroke-dasharray='2.2 1.8'/>")}},
        {QStringLiteral("scissors"),
         {"edit-cut-symbolic",
          NEMBOR_SVG("<circle cx='4' cy='12' r='2'/><circle cx='12' cy='12' r='2'/><path "
                     "d='M5.4 10.6 12 2M10.6 10.6 4 2'/>")}},
        {QStringLiteral("eye.slash"),
         {"view-conceal-symbolic",
          NEMBOR_SVG(
              "<path d='M1.5 8s2.4-4.2 6.5-4.2S14.5 8 14.5 8s-2.4 4.2-6.5 4.2S1.5 8 1.5 8z'/><circle cx='8' "
              "cy='8' r='2'/><path d='M2.5 14 13.5 2'/>")}},
        {QStringLiteral("square.and.arrow.up"),
         {"document-send-symbolic",
          NEMBOR_SVG("<path d='M5.5 6.5H3.5v7.7h9V6.5h-2M8 1.5v8.5M5.5 4 8 1.5 10.5 "
                     "4'/>")}},
        {QStringLiteral("command"),
         {"",
          NEMBOR_SVG("<path d='M6 6h4v4H6zM6 6H4.5A1.5 1.5 0 1 1 6 4.5zM10 6V4.5A1.5 1.5 0 1 1 11.5 6zM10 "
                     "10h1.5a1.5 1.5 0 1 1-1.5 1.5zM6 10v1.5A1.5 1.5 0 1 1 4.5 10z'/>")}},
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
        {QStringLiteral("scope"),
         {"", NEMBOR_SVG("<circle cx='8' cy='8' r='5.2'/><circle cx='8' cy='8' r='1.4'/><path d='M8 "
                         "1v3.4M8 11.6V15M1 8h3.4M11.6 8H15'/>")}},
        {QStringLiteral("diamond.fill"),
         {"", NEMBOR_SVG("<path d='M8 1.8 14.2 8 8 14.2 1.8 8z' fill='black'/>")}},
        {QStringLiteral("drop.fill"),
         {"", NEMBOR_SVG("<path d='M8 1.6C8 1.6 3.4 7.2 3.4 10a4.6 4.6 0 0 0 9.2 0C12.6 7.2 8 1.6 8 1.6z' "
                         "fill='black'/>")}},
        {QStringLiteral("square.grid.3x3.fill"),
         {"",
          NEMBOR_SVG("<path d='M2 2h3.6v3.6H2zM6.2 2h3.6v3.6H6.2zM10.4 2H14v3.6h-3.6zM2 6.2h3.6v3.6H2zM6.2 "
                     "6.2h3.6v3.6H6.2zM10.4 6.2H14v3.6h-3.6zM2 10.4h3.6V14H2zM6.2 10.4h3.6V14H6.2zM10.4 "
                     "10.4H14V14h-3.6z' fill='black' stroke='none'/>")}},
        {QStringLiteral("diamond"), {"", NEMBOR_SVG("<path d='M8 1.8 14.2 8 8 14.2 1.8 8z'/>")}},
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
        {QStringLiteral("rectangle.fill"),
         {"", NEMBOR_SVG("<rect x='2' y='3.5' width='12' height='9' rx='1.2' fill='black'/>")}},
        {QStringLiteral("crop"), {"", NEMBOR_SVG("<path d='M4.5 1.5v10h10M1.5 4.5h10v10'/>")}},
        {QStringLiteral("circle.circle"),
         {"", NEMBOR_SVG("<circle cx='8' cy='8' r='6'/><circle cx='8' cy='8' r='3'/>")}},
        {QStringLiteral("doc.text"),
         {"text-x-generic-symbolic",
          NEMBOR_SVG("<path d='M3.5 1.8h6l3 3v9.4h-9z'/><path d='M9.5 1.8v3h3M5.6 8h4.8M5.6 10.6h4.8'/>")}},
        {QStringLiteral("minus"), {"list-remove-symbolic", NEMBOR_SVG("<path d='M2.5 8h11'/>")}},
        {QStringLiteral("film"),
         {"",
          NEMBOR_SVG("<rect x='2' y='2.5' width='12' height='11' rx='1.2'/><path d='M5 2.5v11M11 2.5v11M2 "
                     "5.5h3M2 8h3M2 10.5h3M11 5.5h3M11 8h3M11 10.5h3'/>")}},
        {QStringLiteral("photo.badge.exclamationmark"),
         {"image-missing-symbolic",
          NEMBOR_SVG("<rect x='1.8' y='3' width='9.4' height='8.4' rx='1.2'/><path d='M2.5 10l3-3 2.5 2.5'/>"
                     "<path d='M13.4 4.5v5'/><circle cx='13.4' cy='12.4' r='.5' fill='black'/>")}},
        {QStringLiteral("cup.and.saucer"),
         {"", NEMBOR_SVG("<path d='M2.5 5h8v4.2a3.4 3.4 0 0 1-3.4 3.4h-1.2a3.4 3.4 0 0 1-3.4-3.4z'/>"
                         "<path d='M10.5 6h1.2a1.6 1.6 0 0 1 0 3.2h-1.4M2 14.2h9'/>")}},
        // The inspector's rows: hidden areas, the background picker, music and camera moments.
        {QStringLiteral("pencil"),
         {"document-edit-symbolic", NEMBOR_SVG("<path d='M10.8 2.6l2.6 2.6-7.9 7.9-3.3.7.7-3.3z'/>")}},
        {QStringLiteral("drop.fill"),
         {"", NEMBOR_SVG("<path d='M8 1.8C6 5 3.8 7.4 3.8 10a4.2 4.2 0 0 0 8.4 0C12.2 7.4 10 5 8 1.8z' "
                         "fill='black'/>")}},
        {QStringLiteral("square.grid.3x3.fill"),
         {"", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 16 16'><path fill='black' "
              "d='M2 2h3.4v3.4H2zM6.3 2h3.4v3.4H6.3zM10.6 2H14v3.4h-3.4zM2 6.3h3.4v3.4H2zM6.3 "
              "6.3h3.4v3.4H6.3zM10.6 "
              "6.3H14v3.4h-3.4zM2 10.6h3.4V14H2zM6.3 10.6h3.4V14H6.3zM10.6 10.6H14V14h-3.4z'/></svg>"}},
        {QStringLiteral("scope"),
         {"", NEMBOR_SVG("<circle cx='8' cy='8' r='5'/><path d='M8 1.5v3M8 11.5v3M1.5 8h3M11.5 8h3'/>")}},
        {QStringLiteral("eyedropper"),
         {"color-select-symbolic",
          NEMBOR_SVG(
              "<path d='M9.2 4.4l2.4 2.4M3 13l.4-2.2 6.6-6.6 1.8 1.8-6.6 6.6zM10.4 3.2l1-1a1.6 1.6 0 0 1 2.4 "
              "2.4l-1 1'/>")}},
        {QStringLiteral("music.note"),
         {"audio-x-generic-symbolic",
          NEMBOR_SVG("<path d='M6 12.2V3.2l6.5-1.4v8.4'/><circle cx='4.4' cy='12.2' r='1.6' fill='black'/>"
                     "<circle cx='10.9' cy='10.2' r='1.6' fill='black'/>")}},
        {QStringLiteral("ellipsis.circle"),
         {"view-more-symbolic",
          NEMBOR_SVG(
              "<circle cx='8' cy='8' r='6.2'/><circle cx='5' cy='8' r='.7' fill='black'/><circle cx='8' "
              "cy='8' r='.7' fill='black'/><circle cx='11' cy='8' r='.7' fill='black'/>")}},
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

void useAdwaitaIconTheme() {
    const QString adwaita = QStringLiteral("Adwaita");
    QIcon::setFallbackThemeName(adwaita);
    const QString current = QIcon::themeName();
    if (current.isEmpty() || current == QLatin1String("hicolor")) QIcon::setThemeName(adwaita);
}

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
