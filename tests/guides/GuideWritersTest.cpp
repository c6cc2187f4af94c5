#include "guides/GuideFixture.h"
#include "guides/GuideHtml.h"
#include "guides/GuideMarkdown.h"
#include "guides/GuidePdf.h"
#include "guides/PreparedGuide.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace nembor {
namespace {

PreparedGuide::Step preparedStep(qint64 number, const QString& title, const QString& text = {},
                                 QSize picture = {}) {
    PreparedGuide::Step step;
    step.number = number;
    step.title = title;
    step.text = text;
    if (!picture.isEmpty()) {
        QImage image(picture, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(90, 140, 200));
        step.image = image;
        step.png = pngData(image).value();
        step.pixelWidth = picture.width();
        step.pixelHeight = picture.height();
    }
    return step;
}

PreparedGuide preparedGuide(std::vector<PreparedGuide::Step> steps = {}) {
    PreparedGuide prepared;
    prepared.title = QStringLiteral("Guide");
    prepared.accent = GuideBranding::defaultAccent();
    prepared.steps = std::move(steps);
    return prepared;
}

TEST(GuideParagraphs, SplitAtBlankLinesAndTrim) {
    struct Case {
        const char* text;
        QStringList paragraphs;
    };
    const Case cases[] = {
        {"a\n\nb\nc", {"a", "b\nc"}}, {"one\ntwo\n\nthree", {"one\ntwo", "three"}},
        {" \n \n\n  \n", {}},         {"", {}},
        {"  solo  ", {"solo"}},       {"a\n\n\n\nb", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(guideParagraphs(QString::fromLatin1(c.text)), c.paragraphs) << c.text;
}

TEST(GuideHtml, EscapesColoursAndParagraphs) {
    EXPECT_EQ(escapeHTML(QStringLiteral("Tom & Jerry's <b>\"x\"</b> ü")),
              "Tom &amp; Jerry&#39;s &lt;b&gt;&quot;x&quot;&lt;/b&gt; ü");
    EXPECT_EQ(htmlColor(RGBA{0.95, 0.52, 0.13, 1}), "#F28521");
    EXPECT_EQ(htmlColor(RGBA{1.2, -0.1, 0.5, 0}), "#FF0080");
    EXPECT_EQ(htmlParagraphs(QStringLiteral("one\ntwo\n\nthree")), "<p>one<br>two</p>\n<p>three</p>");
    EXPECT_EQ(htmlParagraphs(QStringLiteral("a<b"), QStringLiteral("intro")),
              "<p class=\"intro\">a&lt;b</p>");
}

TEST(GuideHtml, PageStructure) {
    auto prepared = preparedGuide({preparedStep(1, QStringLiteral("No picture"), QStringLiteral("Only text")),
                                   preparedStep(2, QStringLiteral("Wide"), {}, QSize(1601, 900)),
                                   preparedStep(3, QStringLiteral("Thin"), {}, QSize(1, 1))});
    const QString page = guideHTML(prepared);
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>\n<html lang=\"")));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</ol>\n</main>\n</body>\n</html>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral(":root { color-scheme: light dark; --accent: #F28521; }\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("<main>\n<h1>Guide</h1>\n<ol class=\"steps\">\n")))
        << "no logo, no intro";
    EXPECT_TRUE(page.contains(QStringLiteral("<li class=\"step\" id=\"step-1\">\n<div class=\"head\"><span "
                                             "class=\"badge\" aria-hidden=\"true\">1</span>"
                                             "<h2>No picture</h2></div>\n<p>Only text</p>\n</li>\n")));
    EXPECT_TRUE(page.contains(QStringLiteral("width=\"800\" height=\"450\" alt=\"Picture for step 2\">")));
    EXPECT_TRUE(page.contains(QStringLiteral("width=\"1\" height=\"1\" alt=\"Picture for step 3\">")));
    EXPECT_EQ(page.count(QStringLiteral("\n<style>\n")), 1);
    const qsizetype styleLines =
        page.section(QStringLiteral("<style>\n"), 1).section(QStringLiteral("</style>"), 0, 0).count('\n');
    EXPECT_EQ(styleLines, 19);

    const QString empty = guideHTML(preparedGuide());
    EXPECT_TRUE(empty.contains(QStringLiteral("<h1>Guide</h1>\n<ol class=\"steps\">\n</ol>\n")));
}

TEST(GuideMarkdown, EscapesWhatMarkdownWouldRead) {
    struct Case {
        const char* line;
        const char* escaped;
    };
    const Case cases[] = {
        {"#1 *bold*", "\\#1 \\*bold\\*"},
        {"1. first", "1\\. first"},
        {"12) twelfth", "12\\) twelfth"},
        {"- item", "\\- item"},
        {"+ item", "\\+ item"},
        {"=====", "\\====="},
        {"a\\b", "a\\\\b"},
        {"`code` [x](y) <b> | ~ & !", "\\`code\\` \\[x\\](y) \\<b\\> \\| \\~ \\& \\!"},
        {"   - indented", "   \\- indented"},
        {"  3. indented", "  3\\. indented"},
        {"Save #", "Save \\#"},
        {"C##", "C\\##"},
        {"1.5 kg", "1\\.5 kg"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(escapeMarkdown(QString::fromUtf8(c.line)), QString::fromUtf8(c.escaped)) << c.line;
    EXPECT_EQ(escapeMarkdownBlock(QStringLiteral("# a\n\n- b")), "\\# a\n\n\\- b");
    EXPECT_EQ(markdownStepPictureName(1), "step-01.png");
    EXPECT_EQ(markdownStepPictureName(10), "step-10.png");
    EXPECT_EQ(markdownStepPictureName(101), "step-101.png");
}

TEST(GuideMarkdown, TextAndFolder) {
    auto prepared = preparedGuide({preparedStep(1, QStringLiteral("Step 1"), QStringLiteral("a\nb\n\nc")),
                                   preparedStep(2, QStringLiteral("Save"), {}, QSize(4, 3))});
    prepared.introduction = QStringLiteral("Hi");
    EXPECT_EQ(guideMarkdown(prepared), "# Guide\n\nHi\n\n## Step 1\n\na\\\nb\n\nc\n\n## Step 2: Save\n\n"
                                       "![Picture for step 2](images/step-02.png)\n\n");

    QTemporaryDir temporary;
    const QString folder = temporary.filePath(QStringLiteral("deep/Export"));
    ASSERT_TRUE(writeGuideMarkdown(preparedGuide(), folder, QStringLiteral("My: guide")).has_value());
    EXPECT_EQ(test::entriesIn(folder), (QStringList{"My. guide.md", "images"}));
    EXPECT_TRUE(QDir(folder + QStringLiteral("/images")).isEmpty());
    EXPECT_EQ(test::fileBytes(folder + QStringLiteral("/My. guide.md")), "# Guide\n\n");
}

TEST(GuidePdf, PictureSizes) {
    struct Case {
        QSize pixels;
        QSizeF page;
        QSizeF placed;
    };
    const Case cases[] = {
        {{1240, 775}, usLetterPage, {504, 315}},
        {{400, 300}, usLetterPage, {200, 150}},
        {{800, 4000}, usLetterPage, {80.4, 402}},
        {{2000, 500}, a4Page, {487.28, 121.82}},
    };
    for (const auto& c : cases) {
        const QSizeF placed = pdfPictureSize(c.pixels.width(), c.pixels.height(), c.page);
        EXPECT_NEAR(placed.width(), c.placed.width(), 1e-9) << c.pixels.width();
        EXPECT_NEAR(placed.height(), c.placed.height(), 1e-9) << c.pixels.width();
    }
}

// What a poppler tool prints about the document; the argument "{}" stands for its file.
QString runOnPdf(const QByteArray& pdf, const QString& program, QStringList arguments) {
    QTemporaryDir temporary;
    const QString path = temporary.filePath(QStringLiteral("x.pdf"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(pdf);
    file.close();
    arguments.replaceInStrings(QStringLiteral("{}"), path);
    return test::runTool(program, arguments);
}

int pdfPageCount(const QByteArray& pdf) {
    const QString info = runOnPdf(pdf, QStringLiteral("pdfinfo"), {QStringLiteral("{}")});
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

TEST(GuidePdf, PagesFollowTheContent) {
    EXPECT_EQ(pdfPageCount(writeGuidePDF(preparedGuide(), usLetterPage.width(), usLetterPage.height())), 1);

    // A text far longer than a page flows on; pictures as tall as allowed take a page pair each.
    QString longText;
    for (int i = 0; i < 400; ++i)
        longText += QStringLiteral("A line of step text that goes on for a while. ");
    auto prepared = preparedGuide({preparedStep(1, QStringLiteral("Long"), longText),
                                   preparedStep(2, QStringLiteral("Tall"), {}, QSize(1240, 1600)),
                                   preparedStep(3, QStringLiteral("Tall"), {}, QSize(1240, 1600))});
    const QByteArray pdf = writeGuidePDF(prepared, usLetterPage.width(), usLetterPage.height());
    EXPECT_GE(pdfPageCount(pdf), 4);
}

// The page (1-based) on which each word first shows in the document; 0 for a word it lacks.
std::map<QString, int> pagesOfWords(const QByteArray& pdf, const QStringList& words) {
    const QStringList pages = runOnPdf(pdf, QStringLiteral("pdftotext"),
                                       {QStringLiteral("-layout"), QStringLiteral("{}"), QStringLiteral("-")})
                                  .split(QChar(u'\f'));
    std::map<QString, int> found;
    for (const QString& word : words) {
        found[word] = 0;
        for (qsizetype i = 0; i < pages.size(); ++i)
            if (pages[i].contains(word)) {
                found[word] = int(i) + 1;
                break;
            }
    }
    return found;
}

TEST(GuidePdf, AStepStaysWholeUnlessNoPageCouldHoldIt) {
    // Under a title and an introduction, a screen picture's step fills most of the first page: a
    // second one that an empty page holds moves to the next page whole; one with more text than
    // any page holds starts right under the first, its text flowing on.
    QString longText;
    for (int i = 0; i < 120; ++i)
        longText += QStringLiteral("A line of step text that goes on for a while. ");
    auto together = preparedGuide(
        {preparedStep(1, QStringLiteral("Öffne die Einstellungen"), QStringLiteral("Klicke auf das Zahnrad."),
                      QSize(1240, 775)),
         preparedStep(2, QStringLiteral("Wähle Drucker"), QStringLiteral("Short."), QSize(1240, 775))});
    together.introduction = QStringLiteral("Wie man die Drucker einrichtet.");
    auto flowing = together;
    flowing.steps[1].text = longText;
    const QStringList words{QStringLiteral("Einstellungen"), QStringLiteral("Wähle")};
    EXPECT_EQ(pagesOfWords(writeGuidePDF(together, usLetterPage.width(), usLetterPage.height()), words),
              (std::map<QString, int>{{words[0], 1}, {words[1], 2}}));
    EXPECT_EQ(pagesOfWords(writeGuidePDF(flowing, usLetterPage.width(), usLetterPage.height()), words),
              (std::map<QString, int>{{words[0], 1}, {words[1], 1}}));

    // Small pictures share a page.
    auto small = preparedGuide({preparedStep(1, QStringLiteral("Erster"), {}, QSize(400, 300)),
                                preparedStep(2, QStringLiteral("Zweiter"), {}, QSize(400, 300))});
    EXPECT_EQ(pagesOfWords(writeGuidePDF(small, usLetterPage.width(), usLetterPage.height()),
                           {QStringLiteral("Erster"), QStringLiteral("Zweiter")}),
              (std::map<QString, int>{{QStringLiteral("Erster"), 1}, {QStringLiteral("Zweiter"), 1}}));
}

} // namespace
} // namespace nembor
