#include "guides/GuideHtml.h"

#include <QCoreApplication>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace nembor {

namespace {

int colorByte(double component) {
    if (!(component > 0)) return 0;
    return int(std::lround(std::min(component, 1.0) * 255));
}

QString pageLanguage() {
    const QLocale::Language language = QLocale().language();
    if (language == QLocale::C || language == QLocale::AnyLanguage) return QStringLiteral("en");
    const QString code = QLocale::languageToCode(language);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QString dataUri(const QByteArray& png) {
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

const char* const styleSheet[] = {
    ":root { color-scheme: light dark; --accent: %1; }",
    "body { margin: 0; font: 17px/1.55 -apple-system, BlinkMacSystemFont, \"Helvetica Neue\", \"Segoe UI\", "
    "Arial, "
    "sans-serif; color: #1d1d1f; background: #fff; }",
    "main { max-width: 880px; margin: 0 auto; padding: 56px 28px 72px; }",
    ".logo { display: block; max-height: 52px; max-width: 220px; margin: 0 0 28px; }",
    "h1 { font-size: 2.1em; line-height: 1.15; margin: 0 0 .5em; letter-spacing: -0.01em; }",
    ".intro { color: #424245; margin: 0 0 .8em; }",
    ".steps { list-style: none; margin: 48px 0 0; padding: 0; }",
    ".step { margin: 0 0 56px; }",
    ".head { display: flex; align-items: center; gap: 12px; margin: 0 0 10px; }",
    ".badge { flex: none; width: 30px; height: 30px; border-radius: 50%; background: var(--accent); color: "
    "#fff; "
    "font-weight: 700; font-size: 15px; display: flex; align-items: center; justify-content: center; }",
    "h2 { font-size: 1.3em; line-height: 1.25; margin: 0; }",
    ".step p { margin: 0 0 14px; }",
    ".shot { display: block; max-width: 100%; height: auto; border-radius: 10px; border: 1px solid rgba(0, "
    "0, 0, "
    ".14); }",
    "@media (prefers-color-scheme: dark) {",
    "  body { background: #1c1c1e; color: #f5f5f7; }",
    "  .intro { color: #c7c7cc; }",
    "  .shot { border-color: rgba(255, 255, 255, .18); }",
    "}",
    "@media print { main { padding: 0; } .step { break-inside: avoid; } }",
};

} // namespace

QString escapeHTML(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString htmlParagraphs(const QString& text, const QString& className) {
    const QString start = className.isEmpty() ? QStringLiteral("<p>")
                                              : QStringLiteral("<p class=\"%1\">").arg(escapeHTML(className));
    QStringList paragraphs;
    for (const QString& paragraph : guideParagraphs(text)) {
        QStringList lines;
        for (const QString& line : paragraph.split(QLatin1Char('\n')))
            lines << escapeHTML(line);
        paragraphs << start + lines.join(QStringLiteral("<br>")) + QStringLiteral("</p>");
    }
    return paragraphs.join(QLatin1Char('\n'));
}

QString htmlColor(const RGBA& color) {
    return QStringLiteral("#%1%2%3")
        .arg(colorByte(color.red), 2, 16, QLatin1Char('0'))
        .arg(colorByte(color.green), 2, 16, QLatin1Char('0'))
        .arg(colorByte(color.blue), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString guideHTML(const PreparedGuide& prepared) {
    QString page;
    const auto line = [&page](const QString& text) {
        page += text;
        page += QLatin1Char('\n');
    };
    line(QStringLiteral("<!DOCTYPE html>"));
    line(QStringLiteral("<html lang=\"%1\">").arg(escapeHTML(pageLanguage())));
    line(QStringLiteral("<head>"));
    line(QStringLiteral("<meta charset=\"utf-8\">"));
    line(QStringLiteral("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    line(QStringLiteral(
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
        "style-src 'unsafe-inline'\">"));
    line(QStringLiteral("<meta name=\"generator\" content=\"Kavrel Nembor\">"));
    line(QStringLiteral("<title>%1</title>").arg(escapeHTML(prepared.title)));
    line(QStringLiteral("<style>"));
    for (const char* rule : styleSheet) {
        const QString text = QString::fromUtf8(rule);
        line(text.contains(QLatin1String("%1")) ? text.arg(htmlColor(prepared.accent)) : text);
    }
    line(QStringLiteral("</style>"));
    line(QStringLiteral("</head>"));
    line(QStringLiteral("<body>"));
    line(QStringLiteral("<main>"));

    if (prepared.logoPNG)
        line(QStringLiteral("<img class=\"logo\" src=\"%1\" alt=\"\">").arg(dataUri(*prepared.logoPNG)));
    line(QStringLiteral("<h1>%1</h1>").arg(escapeHTML(prepared.title)));
    if (!prepared.introduction.isEmpty()) {
        const QString intro = htmlParagraphs(prepared.introduction, QStringLiteral("intro"));
        if (!intro.isEmpty()) line(intro);
    }
    line(QStringLiteral("<ol class=\"steps\">"));
    for (const auto& step : prepared.steps) {
        line(QStringLiteral("<li class=\"step\" id=\"step-%1\">").arg(step.number));
        line(QStringLiteral(
                 "<div class=\"head\"><span class=\"badge\" aria-hidden=\"true\">%1</span><h2>%2</h2></div>")
                 .arg(step.number)
                 .arg(escapeHTML(step.title)));
        if (!step.text.isEmpty()) {
            const QString text = htmlParagraphs(step.text);
            if (!text.isEmpty()) line(text);
        }
        if (step.png) {
            //: Description of a step's picture for readers that cannot see it; %1 is the step number
            const QString alt =
                QCoreApplication::translate("GuideExport", "Picture for step %1").arg(step.number);
            // Two picture pixels per CSS pixel, but never a size of 0 for a picture one pixel across.
            line(QStringLiteral("<img class=\"shot\" src=\"%1\" width=\"%2\" height=\"%3\" alt=\"%4\">")
                     .arg(dataUri(*step.png))
                     .arg(std::max(step.pixelWidth / 2, 1))
                     .arg(std::max(step.pixelHeight / 2, 1))
                     .arg(escapeHTML(alt)));
        }
        line(QStringLiteral("</li>"));
    }
    line(QStringLiteral("</ol>"));
    line(QStringLiteral("</main>"));
    line(QStringLiteral("</body>"));
    line(QStringLiteral("</html>"));
    return page;
}

} // namespace nembor
