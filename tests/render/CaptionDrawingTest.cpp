#include "render/CaptionDrawing.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using CharacterRange = TextRenderer::CharacterRange;

CaptionCue cue(double start, double end, const QString& text) {
    CaptionCue c;
    c.id = QUuid::createUuid();
    c.start = start;
    c.end = end;
    c.text = text;
    return c;
}

// "one two three", the words said at 1.0, 1.5 and 2.0 s.
CaptionCue spokenCue() {
    CaptionCue c = cue(1.0, 2.6, QStringLiteral("one two three"));
    c.words = std::vector<CaptionCue::Word>{{QStringLiteral("one"), 1.0, 1.4, false},
                                            {QStringLiteral("two"), 1.5, 1.9, true},
                                            {QStringLiteral("three"), 2.0, 2.2, true}};
    return c;
}

TEST(CaptionDrawing, ActiveCue) {
    // A and C overlap; C and B touch A's end.
    const std::vector<CaptionCue> cues{cue(1, 2, "A"), cue(1.5, 2.5, "C"), cue(2, 3, "B")};
    struct Case {
        double t;
        const char* text; // nullptr: none
    };
    const Case cases[] = {{0.999, nullptr}, {1.0, "A"},   {1.7, "A"},    {2.0, "C"},
                          {2.5, "B"},       {2.999, "B"}, {3.0, nullptr}};
    for (const Case& c : cases) {
        const CaptionCue* active = CaptionDrawing::activeCue(cues, c.t);
        if (!c.text)
            EXPECT_EQ(active, nullptr) << c.t;
        else
            ASSERT_TRUE(active && active->text == QLatin1String(c.text)) << c.t;
    }
    EXPECT_EQ(CaptionDrawing::activeCue({}, 1), nullptr);
}

TEST(CaptionDrawing, OverlayAndExtraByStyle) {
    ProjectStyle style;
    style.captionSize = 1.2;
    style.captionHighlight = RGBA{0.2, 0.9, 0.3, 1};
    style.fontFamily = QStringLiteral("Inter");
    const CaptionCue c = spokenCue();

    for (CaptionStyle s : {CaptionStyle::classic, CaptionStyle::highlight, CaptionStyle::wordByWord}) {
        style.captionStyle = s;
        const TextOverlay o = CaptionDrawing::overlay(c, style, 1920, 1080);
        EXPECT_EQ(o.id, c.id);
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.style, TextOverlay::Style::label);
        EXPECT_EQ(o.animation, TextOverlay::Animation::fade);
        EXPECT_EQ(o.horizontal, TextOverlay::Horizontal::center);
        EXPECT_EQ(o.vertical, TextOverlay::Vertical::bottom);
        EXPECT_EQ(o.color, (RGBA{0.04, 0.04, 0.05, 0.72}));
        EXPECT_DOUBLE_EQ(o.size, 1.2 * 1.3);
        EXPECT_EQ(o.start, 1.0);
        EXPECT_EQ(o.end, 2.6);
        EXPECT_DOUBLE_EQ(CaptionDrawing::overlay(c, style, 1080, 1920).size, 1.2 * 1.3 * 1.25);
        EXPECT_FALSE(CaptionDrawing::extra(style).outlined);
    }

    style.captionStyle = CaptionStyle::bold;
    const TextOverlay bold = CaptionDrawing::overlay(c, style, 1920, 1080);
    EXPECT_EQ(bold.style, TextOverlay::Style::title);
    EXPECT_EQ(bold.color, (RGBA{1, 1, 1, 1}));
    EXPECT_DOUBLE_EQ(bold.size, 1.2 * 0.62);
    EXPECT_DOUBLE_EQ(CaptionDrawing::overlay(c, style, 1080, 1920).size, 1.2 * 0.62 * 1.25);
    EXPECT_DOUBLE_EQ(CaptionDrawing::overlay(c, style, 1000, 1200).size, 1.2 * 0.62); // 1.2 × W is not tall

    const TextRenderer::Extra e = CaptionDrawing::extra(style);
    EXPECT_TRUE(e.outlined);
    EXPECT_FALSE(e.plain);
    EXPECT_EQ(e.highlightColor, style.captionHighlight);
    EXPECT_EQ(e.fontFamily, style.fontFamily);
    EXPECT_FALSE(e.kinetic);
    EXPECT_FALSE(e.highlight);
}

TEST(CaptionDrawing, WordBeingSaid) {
    const CaptionCue c = spokenCue();
    using Words = CaptionDrawing::Words;
    struct Case {
        double t;
        std::optional<CharacterRange> highlight;
        int revealed;
    };
    // A word counts from 0.02 s before its recorded start.
    const Case cases[] = {
        {0.97, std::nullopt, 0},          {0.98, CharacterRange{0, 3}, 3},  {1.47, CharacterRange{0, 3}, 3},
        {1.48, CharacterRange{4, 7}, 7},  {1.979, CharacterRange{4, 7}, 7}, {1.98, CharacterRange{8, 13}, 13},
        {2.5, CharacterRange{8, 13}, 13},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(CaptionDrawing::words(c, CaptionStyle::classic, k.t), Words{}) << k.t;
        EXPECT_EQ(CaptionDrawing::words(c, CaptionStyle::highlight, k.t), (Words{k.highlight, std::nullopt}))
            << k.t;
        EXPECT_EQ(CaptionDrawing::words(c, CaptionStyle::bold, k.t), (Words{k.highlight, std::nullopt}))
            << k.t;
        EXPECT_EQ(CaptionDrawing::words(c, CaptionStyle::wordByWord, k.t), (Words{std::nullopt, k.revealed}))
            << k.t;
    }

    // An edited text shares the time out afresh: 3 : 3 : 5 over 0 … 1.1 s, words at 0, 0.3, 0.6.
    const CaptionCue edited = cue(0, 1.5, QStringLiteral("abc def  ghijk"));
    EXPECT_EQ(CaptionDrawing::words(edited, CaptionStyle::highlight, 0.57).highlight, (CharacterRange{4, 7}));
    EXPECT_EQ(CaptionDrawing::words(edited, CaptionStyle::highlight, 0.59).highlight,
              (CharacterRange{8, 13}));

    // A cue without words reveals nothing word by word and highlights nothing.
    const CaptionCue empty = cue(0, 1, QString());
    EXPECT_EQ(CaptionDrawing::words(empty, CaptionStyle::wordByWord, 0.5), (Words{std::nullopt, 0}));
    EXPECT_EQ(CaptionDrawing::words(empty, CaptionStyle::highlight, 0.5), Words{});
}

TEST(CaptionDrawing, FadesOverAnEightiethOfASecond) {
    const CaptionCue c = cue(1, 3, "x");
    EXPECT_DOUBLE_EQ(CaptionDrawing::fade(c, 1), 0);
    EXPECT_DOUBLE_EQ(CaptionDrawing::fade(c, 1.04), 0.5);
    EXPECT_GE(CaptionDrawing::fade(c, 2), 1);
    EXPECT_NEAR(CaptionDrawing::fade(c, 2.98), 0.25, 1e-12);
    // A 30 ms caption peaks halfway, at 0.015 / 0.08.
    const CaptionCue brief = cue(1, 1.03, "x");
    EXPECT_NEAR(CaptionDrawing::fade(brief, 1.015), 0.1875, 1e-12);
}

TEST(CaptionDrawing, PlacementInTheSafeArea) {
    using P = CaptionDrawing::Placement;
    struct Case {
        double blockWidth, width, height;
        P expected;
    };
    const Case cases[] = {
        {400, 1920, 1080, P{760, 75.6, 1}},                                    // the whole frame: 7 % up
        {400, 1080, 1920, P{0.055 * 1080 + 0.835 * 1080 / 2 - 200, 499.2, 1}}, // tall: 22 % + 4 %
        {400, 1000, 1000, P{300, 0.05 * 1000 + 0.02 * 1000, 1}},               // square: inset + 2 %
        {2400, 1920, 1080, P{0, 75.6, 0.8}},                                   // shrunk to the safe width
        {1000, 1080, 1920, P{0.055 * 1080, 499.2, 0.835 * 1080 / 1000}},
        {0.5, 1920, 1080, P{960 - 0.25, 75.6, 1}}, // never enlarged
    };
    for (const Case& c : cases) {
        const P p = CaptionDrawing::placement(QRectF(17, 9, c.blockWidth, 60), c.width, c.height);
        EXPECT_NEAR(p.x, c.expected.x, 1e-9) << c.blockWidth << " " << c.width;
        EXPECT_NEAR(p.y, c.expected.y, 1e-9) << c.blockWidth << " " << c.width;
        EXPECT_NEAR(p.scale, c.expected.scale, 1e-12) << c.blockWidth << " " << c.width;
    }
}

// The bounding box (top-left grid) and the largest alpha of what a picture holds.
struct Ink {
    QRect box;
    int alpha = 0;
    int highlightPixels = 0; // pixels close to pure green
    int lightPixels = 0;     // nearly white, opaque: the letters of the plate styles
};
Ink inkOf(const QImage& picture) {
    Ink ink;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) == 0) continue;
            ink.box |= QRect(x, y, 1, 1);
            ink.alpha = std::max(ink.alpha, qAlpha(p));
            ink.highlightPixels += qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60;
            ink.lightPixels += qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
        }
    }
    return ink;
}

TEST(CaptionDrawing, DrawsTheCueNearTheBottom) {
    ProjectStyle style;
    style.captionHighlight = RGBA{0, 1, 0, 1};
    const std::vector<CaptionCue> cues{spokenCue()};
    constexpr double W = 960, H = 540;

    // Classic: a centred plate whose bottom sits at 7 % of the height.
    QImage frame;
    ASSERT_TRUE(CaptionDrawing::drawOver(frame, cues, style, 1.6, W, H));
    ASSERT_EQ(frame.size(), QSize(960, 540));
    test::savePicture(frame, QStringLiteral("caption-classic"));
    const auto drawn = TextRenderer::draw(CaptionDrawing::overlay(cues[0], style, W, H), std::nullopt,
                                          CaptionDrawing::extra(style), W, H);
    ASSERT_TRUE(drawn);
    const Ink classic = inkOf(frame);
    // The plate (the block) spans the ink; shadows may reach a little further.
    EXPECT_NEAR(classic.box.center().x(), W / 2, 2);
    EXPECT_GE(classic.box.bottom(), int(H - 0.07 * H - 2));
    EXPECT_LE(classic.box.top(), int(H - 0.07 * H - drawn->block.height() + 1));
    EXPECT_GT(classic.box.top(), H / 2);
    EXPECT_EQ(classic.highlightPixels, 0);

    // Highlight: the word being said in the highlight colour.
    style.captionStyle = CaptionStyle::highlight;
    QImage highlighted;
    ASSERT_TRUE(CaptionDrawing::drawOver(highlighted, cues, style, 1.6, W, H));
    EXPECT_GT(inkOf(highlighted).highlightPixels, 20);
    test::savePicture(highlighted, QStringLiteral("caption-highlight"));

    // Word by word: the plate keeps its size, and more letters show as more words are said.
    style.captionStyle = CaptionStyle::wordByWord;
    QImage first, all;
    ASSERT_TRUE(CaptionDrawing::drawOver(first, cues, style, 1.2, W, H));
    ASSERT_TRUE(CaptionDrawing::drawOver(all, cues, style, 2.3, W, H));
    EXPECT_EQ(inkOf(first).box, inkOf(all).box);
    EXPECT_GT(inkOf(first).lightPixels, 50);
    EXPECT_GT(inkOf(all).lightPixels, 3 * inkOf(first).lightPixels);
    test::savePicture(first, QStringLiteral("caption-word-by-word"));

    // Bold: large white outlined letters.
    style.captionStyle = CaptionStyle::bold;
    QImage bold;
    ASSERT_TRUE(CaptionDrawing::drawOver(bold, cues, style, 2.1, W, H));
    test::savePicture(bold, QStringLiteral("caption-bold"));
}

TEST(CaptionDrawing, FadesAndLeavesTheImageAloneWhenNothingShows) {
    const ProjectStyle style;
    const std::vector<CaptionCue> cues{cue(1, 3, QStringLiteral("Fading in"))};
    QImage half, full;
    ASSERT_TRUE(CaptionDrawing::drawOver(half, cues, style, 1.04, 640, 360));
    ASSERT_TRUE(CaptionDrawing::drawOver(full, cues, style, 2, 640, 360));
    EXPECT_NEAR(double(inkOf(half).alpha) / inkOf(full).alpha, 0.5, 0.02);

    QImage background(640, 360, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::darkCyan);
    // Before, at the very start (alpha 0) and at the end: the same picture, not even copied.
    for (double t : {0.5, 1.0, 3.0}) {
        const QImage same = CaptionDrawing::composite(cues, style, background, t, 640, 360);
        EXPECT_EQ(same.constBits(), background.constBits()) << t;
    }
    const QImage over = CaptionDrawing::composite(cues, style, background, 2, 640, 360);
    EXPECT_NE(over, background);
    EXPECT_EQ(background.pixelColor(320, 340), QColor(Qt::darkCyan)); // the given image is not drawn on

    // A caption wider than the safe area of a tall frame (19.8 … 320.4 of 360) is shrunk to it.
    const std::vector<CaptionCue> wide{cue(0, 2, QString(60, QLatin1Char('W')))};
    QImage shrunk;
    ASSERT_TRUE(CaptionDrawing::drawOver(shrunk, wide, style, 1, 360, 640));
    test::savePicture(shrunk, QStringLiteral("caption-shrunk"));
    // The plate's middle row, without its soft shadow.
    const int row = inkOf(shrunk).box.center().y();
    int left = -1, right = -1;
    for (int x = 0; x < 360; ++x)
        if (qAlpha(shrunk.pixel(x, row)) > 150) {
            if (left < 0) left = x;
            right = x;
        }
    EXPECT_NEAR(left, 0.055 * 360, 1.5);
    EXPECT_NEAR(right + 1, 0.055 * 360 + 0.835 * 360, 1.5);
}

} // namespace
} // namespace nembor
