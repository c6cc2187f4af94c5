#include "render/TextRenderer.h"

#include "support/TestPaths.h"

#include <QPainter>

#include <thread>

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Style = TextOverlay::Style;

TextOverlay overlay(const QString& text, Style style, RGBA color = {1, 1, 1, 1}) {
    TextOverlay o;
    o.id = QUuid::createUuid();
    o.text = text;
    o.style = style;
    o.color = color;
    return o;
}

// The drawn picture on a grey ground, with the block outlined, for a person to look at.
void save(const TextRenderer::Drawn& drawn, const QString& name) {
    QImage sheet(drawn.image.size(), QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(90, 110, 130));
    QPainter painter(&sheet);
    painter.drawImage(0, 0, drawn.image);
    painter.setPen(QColor(255, 0, 255, 120));
    const QRectF& b = drawn.block;
    painter.drawRect(QRectF(b.x(), sheet.height() - b.y() - b.height(), b.width(), b.height()));
    painter.end();
    test::savePicture(sheet, name);
}

// Pixel of a picture at bottom-left coordinates.
QColor probe(const QImage& picture, double x, double yFromBottom) {
    return picture.pixelColor(int(x), picture.height() - 1 - int(yFromBottom));
}

TEST(TextRenderer, UnitIsAFractionOfTheShorterSide) {
    EXPECT_NEAR(TextRenderer::unit(Style::title, 1, 1920, 1080), 91.8, 1e-9);
    EXPECT_NEAR(TextRenderer::unit(Style::label, 1, 1920, 1080), 36.72, 1e-9);
    EXPECT_NEAR(TextRenderer::unit(Style::subtitle, 2, 1080, 1920), 108, 1e-9);
}

TEST(TextRenderer, TitleBlockAndMargins) {
    const auto drawn = TextRenderer::render(overlay(QStringLiteral("Hello world"), Style::title),
                                            std::nullopt, {}, 1920, 1080);
    ASSERT_TRUE(drawn);
    const double H = 91.8;
    const double margin = std::ceil(1.4 * H);
    EXPECT_EQ(drawn->block.topLeft(), QPointF(margin, margin));
    EXPECT_EQ(drawn->image.width(), int(std::ceil(2 * margin + drawn->block.width())));
    EXPECT_EQ(drawn->image.height(), int(std::ceil(2 * margin + drawn->block.height())));
    // One line of a bold ~92 px font: roughly a line high, a few times as wide.
    EXPECT_GT(drawn->block.height(), 0.9 * H);
    EXPECT_LT(drawn->block.height(), 1.6 * H);
    EXPECT_GT(drawn->block.width(), 3 * H);
    // Without kinetic style no extra layers.
    EXPECT_TRUE(drawn->words.empty() && drawn->pieces.empty() && drawn->marks.empty());
    EXPECT_FALSE(drawn->backdrop || drawn->letters);
    save(*drawn, QStringLiteral("text-title"));
}

TEST(TextRenderer, PlateTextColourFollowsThePlateLuma) {
    struct Case {
        RGBA plate;
        int textGrey; // 0.08 -> 20, white -> 255
    };
    for (const Case& c : {Case{{1, 1, 1, 1}, 20}, Case{{0.05, 0.1, 0.5, 1}, 255}}) {
        const auto drawn = TextRenderer::render(overlay(QStringLiteral("IIIIIIII"), Style::label, c.plate),
                                                std::nullopt, {}, 1280, 720);
        ASSERT_TRUE(drawn);
        // The plate colour fills the block; the darkest or lightest pixel inside is the text.
        const QRectF b = drawn->block;
        const QColor plateColor = probe(drawn->image, b.left() + 3, b.center().y());
        EXPECT_NEAR(plateColor.redF(), c.plate.red, 0.01);
        EXPECT_NEAR(plateColor.blueF(), c.plate.blue, 0.01);
        int extreme = c.textGrey == 20 ? 255 : 0;
        for (int x = int(b.left()); x < int(b.right()); ++x) {
            const int grey = probe(drawn->image, x, b.center().y()).green();
            extreme = c.textGrey == 20 ? std::min(extreme, grey) : std::max(extreme, grey);
        }
        EXPECT_NEAR(extreme, c.textGrey, 6);
        save(*drawn, QStringLiteral("text-label-%1").arg(c.textGrey));
    }
}

TEST(TextRenderer, LabelCornersAreRoundOnlyWithoutALineBreak) {
    const RGBA plate{0.9, 0.2, 0.2, 1};
    const auto round = TextRenderer::render(overlay(QStringLiteral("Label"), Style::label, plate),
                                            std::nullopt, {}, 1280, 720);
    const auto square = TextRenderer::render(overlay(QStringLiteral("Label\nTwo"), Style::label, plate),
                                             std::nullopt, {}, 1280, 720);
    ASSERT_TRUE(round && square);
    // A point just inside the corner: outside a full half-height radius, inside a 0.32 H one.
    const double H = TextRenderer::unit(Style::label, 1, 1280, 720);
    for (const auto* drawn : {&*round, &*square}) {
        const QRectF b = drawn->block;
        const QColor corner = probe(drawn->image, b.left() + 0.12 * H, b.bottom() - 0.12 * H);
        if (drawn == &*round)
            EXPECT_LT(corner.red(), 150);
        else
            EXPECT_GT(corner.red(), 200);
    }
    save(*round, QStringLiteral("text-label-round"));
    save(*square, QStringLiteral("text-label-two-lines"));
}

TEST(TextRenderer, LowerThirdSecondLineIsSmallerAndTheBarSpansBoth) {
    const auto one =
        TextRenderer::render(overlay(QStringLiteral("Ada Lovelace"), Style::lowerThird, {0.1, 0.3, 0.8, 1}),
                             std::nullopt, {}, 1920, 1080);
    const auto two = TextRenderer::render(
        overlay(QStringLiteral("Ada Lovelace\nMathematician"), Style::lowerThird, {0.1, 0.3, 0.8, 1}),
        std::nullopt, {}, 1920, 1080);
    ASSERT_TRUE(one && two);
    const double H = TextRenderer::unit(Style::lowerThird, 1, 1920, 1080);
    // The second line adds about 0.03 / 0.042 of a first line's height.
    const double added = two->block.height() - one->block.height();
    EXPECT_GT(added, 0.55 * (one->block.height() - 0.84 * H));
    EXPECT_LT(added, 0.9 * (one->block.height() - 0.84 * H));
    // The accent bar (white on the blue plate) is at the inner margin, from the first line's
    // top to the second line's bottom.
    const QRectF b = two->block;
    const double barX = b.left() + 0.6 * H + 0.07 * H;
    EXPECT_GT(probe(two->image, barX, b.top() + 0.42 * H + 4).red(), 230);
    EXPECT_GT(probe(two->image, barX, b.bottom() - 0.42 * H - 4).red(), 230);
    save(*two, QStringLiteral("text-lower-third"));
}

TEST(TextRenderer, TypewriterRevealKeepsTheBlock) {
    const TextOverlay o = overlay(QStringLiteral("Hello world"), Style::subtitle);
    const auto all = TextRenderer::render(o, std::nullopt, {}, 1280, 720);
    const auto half = TextRenderer::render(o, 5, {}, 1280, 720);
    const auto none = TextRenderer::render(o, 0, {}, 1280, 720);
    ASSERT_TRUE(all && half && none);
    EXPECT_EQ(half->block, all->block);
    EXPECT_EQ(none->block, all->block);
    // Only the first five letters show: the right half of the block is empty in the half reveal.
    const auto inkIn = [](const QImage& picture, const QRectF& area) {
        int ink = 0;
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = int(area.left()); x < int(area.right()); ++x)
                ink += probe(picture, x, y).alpha() > 128;
        return ink;
    };
    const QRectF b = all->block;
    const QRectF rightHalf(b.center().x() + 0.05 * b.width(), b.top(), b.width() * 0.45, b.height());
    EXPECT_GT(inkIn(all->image, rightHalf), 50);
    EXPECT_EQ(inkIn(half->image, rightHalf), 0);
    EXPECT_EQ(inkIn(none->image, b), 0);
    save(*half, QStringLiteral("text-typewriter-half"));
}

TEST(TextRenderer, HighlightAndOutline) {
    TextRenderer::Extra extra;
    extra.highlight = TextRenderer::CharacterRange{0, 3};
    extra.outlined = true;
    const auto drawn = TextRenderer::render(overlay(QStringLiteral("Big words"), Style::subtitle),
                                            std::nullopt, extra, 1280, 720);
    ASSERT_TRUE(drawn);
    // Somewhere in the first third the highlight's yellow shows.
    bool yellow = false;
    const QRectF b = drawn->block;
    for (int x = int(b.left()); x < int(b.left() + b.width() / 3) && !yellow; ++x)
        for (int y = int(b.top()); y < int(b.bottom()) && !yellow; ++y) {
            const QColor c = probe(drawn->image, x, y);
            yellow = c.red() > 230 && c.green() > 190 && c.blue() < 60;
        }
    EXPECT_TRUE(yellow);
    save(*drawn, QStringLiteral("text-highlight-outline"));

    // Reversed, empty or too long ranges are ignored.
    for (auto range : {TextRenderer::CharacterRange{3, 1}, TextRenderer::CharacterRange{2, 2},
                       TextRenderer::CharacterRange{0, 40}}) {
        TextRenderer::Extra ignored;
        ignored.highlight = range;
        const auto plain = TextRenderer::render(overlay(QStringLiteral("Big words"), Style::subtitle),
                                                std::nullopt, {}, 1280, 720);
        const auto other = TextRenderer::render(overlay(QStringLiteral("Big words"), Style::subtitle),
                                                std::nullopt, ignored, 1280, 720);
        EXPECT_EQ(other->image, plain->image);
    }
}

TEST(TextRenderer, KineticStyleOfEachAnimation) {
    TextOverlay o = overlay(QStringLiteral("x"), Style::label);
    o.animation = TextOverlay::Animation::marker;
    EXPECT_EQ(TextRenderer::kinetic(o), TextRenderer::Kinetic::panel);
    o.style = Style::title;
    EXPECT_EQ(TextRenderer::kinetic(o), TextRenderer::Kinetic::marker);
    o.animation = TextOverlay::Animation::words;
    EXPECT_EQ(TextRenderer::kinetic(o), TextRenderer::Kinetic::words);
    o.animation = TextOverlay::Animation::underline;
    EXPECT_EQ(TextRenderer::kinetic(o), TextRenderer::Kinetic::underline);
    o.animation = TextOverlay::Animation::pop;
    EXPECT_FALSE(TextRenderer::kinetic(o));
}

TEST(TextRenderer, WordsPiecesAndBackdrop) {
    TextRenderer::Extra extra;
    extra.kinetic = TextRenderer::Kinetic::words;
    const auto drawn = TextRenderer::render(overlay(QStringLiteral("one two\nthree"), Style::title),
                                            std::nullopt, extra, 1280, 720);
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->words.size(), 3u);
    ASSERT_EQ(drawn->pieces.size(), 3u);
    EXPECT_TRUE(drawn->backdrop);
    EXPECT_FALSE(drawn->letters);
    // Words in reading order: "two" right of "one" on the same line, "three" below.
    EXPECT_GT(drawn->words[1].left(), drawn->words[0].right() - 1);
    EXPECT_NEAR(drawn->words[1].top(), drawn->words[0].top(), 0.5);
    EXPECT_LT(drawn->words[2].top(), drawn->words[0].top());
    for (const QRectF& word : drawn->words)
        EXPECT_TRUE(drawn->block.contains(word)) << word.x() << " " << word.y();
    // Each piece holds its word's glyphs: ink inside its word's rectangle.
    for (const TextRenderer::Piece& piece : drawn->pieces) {
        const QPointF inside = piece.rect.center() - piece.origin;
        int ink = 0;
        for (int dx = -20; dx <= 20; ++dx)
            ink += probe(piece.image, inside.x() + dx, inside.y()).alpha() > 128;
        EXPECT_GT(ink, 0) << piece.word;
    }
    save(*drawn, QStringLiteral("text-words"));
}

TEST(TextRenderer, UnderlineMarkerAndPanelMarks) {
    TextRenderer::Extra extra;
    extra.kinetic = TextRenderer::Kinetic::underline;
    const auto underlined = TextRenderer::render(overlay(QStringLiteral("Underlined"), Style::title),
                                                 std::nullopt, extra, 1280, 720);
    ASSERT_TRUE(underlined);
    ASSERT_EQ(underlined->marks.size(), 1u);
    EXPECT_LT(underlined->marks[0].top(), underlined->words[0].top() + 20);
    save(*underlined, QStringLiteral("text-underline"));

    extra.kinetic = TextRenderer::Kinetic::marker;
    const auto marked =
        TextRenderer::render(overlay(QStringLiteral("Marked\ntwice"), Style::subtitle, {0.1, 0.1, 0.1, 1}),
                             std::nullopt, extra, 1280, 720);
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->marks.size(), 2u);
    save(*marked, QStringLiteral("text-marker"));

    extra.kinetic = TextRenderer::Kinetic::panel;
    const auto panel = TextRenderer::render(
        overlay(QStringLiteral("Panel"), Style::label, {0.2, 0.5, 0.9, 1}), std::nullopt, extra, 1280, 720);
    ASSERT_TRUE(panel && panel->backdrop && panel->letters);
    ASSERT_EQ(panel->marks.size(), 1u);
    EXPECT_TRUE(panel->marks[0].contains(panel->block));
    EXPECT_TRUE(QRectF(0, 0, panel->image.width(), panel->image.height()).contains(panel->marks[0]));
}

TEST(TextRenderer, PlacementByColumnAndRow) {
    TextOverlay o = overlay(QStringLiteral("x"), Style::title);
    const double g = 0.06 * 1080;
    o.horizontal = TextOverlay::Horizontal::leading;
    o.vertical = TextOverlay::Vertical::top;
    EXPECT_EQ(TextRenderer::placement(o, 100, 50, 1920, 1080), QRectF(g, 1080 - g - 50, 100, 50));
    o.horizontal = TextOverlay::Horizontal::trailing;
    o.vertical = TextOverlay::Vertical::bottom;
    EXPECT_EQ(TextRenderer::placement(o, 100, 50, 1920, 1080), QRectF(1920 - g - 100, 1.25 * g, 100, 50));
    o.horizontal = TextOverlay::Horizontal::center;
    o.vertical = TextOverlay::Vertical::middle;
    EXPECT_EQ(TextRenderer::placement(o, 100, 50, 1920, 1080), QRectF(910, 515, 100, 50));
}

TEST(TextRenderer, CacheKeysAndBound) {
    TextRenderer::cache().clear();
    TextOverlay o = overlay(QStringLiteral("cached"), Style::label, {0, 0.3, 0.3, 1});
    ASSERT_TRUE(TextRenderer::draw(o, std::nullopt, {}, 320, 180));
    // Animation, vertical place and times are not part of the key; the fraction of a pixel neither.
    o.animation = TextOverlay::Animation::pop;
    o.vertical = TextOverlay::Vertical::top;
    o.start = 4;
    ASSERT_TRUE(TextRenderer::draw(o, std::nullopt, {}, 320.7, 180.2));
    o.color.red = -0.0;
    ASSERT_TRUE(TextRenderer::draw(o, std::nullopt, {}, 320, 180));
    EXPECT_EQ(TextRenderer::cache().count(), 1u);
    ASSERT_TRUE(TextRenderer::draw(o, 3, {}, 320, 180));
    EXPECT_EQ(TextRenderer::cache().count(), 2u);

    // 400 pictures: the next one is added; 401: the next one empties the cache first.
    TextRenderer::cache().clear();
    TextRenderer::Drawn blank;
    TextRenderer::Key key;
    for (int i = 0; i < 400; ++i) {
        key.text = QString::number(i);
        TextRenderer::cache().store(key, blank);
    }
    ASSERT_TRUE(TextRenderer::draw(o, std::nullopt, {}, 100, 100));
    EXPECT_EQ(TextRenderer::cache().count(), 401u);
    o.text = QStringLiteral("next");
    ASSERT_TRUE(TextRenderer::draw(o, std::nullopt, {}, 100, 100));
    EXPECT_EQ(TextRenderer::cache().count(), 1u);
}

TEST(TextRenderer, ConcurrentFramesDrawTheSamePicture) {
    TextRenderer::cache().clear();
    const TextOverlay o = overlay(QStringLiteral("Shared by frames"), Style::lowerThird, {0.2, 0.6, 0.3, 1});
    std::vector<QImage> pictures(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < pictures.size(); ++i)
        threads.emplace_back([&, i] {
            for (int round = 0; round < 5; ++round)
                if (auto drawn = TextRenderer::draw(o, std::nullopt, {}, 960, 540))
                    pictures[i] = drawn->image;
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const QImage& picture : pictures)
        EXPECT_EQ(picture, pictures.front());
    EXPECT_EQ(TextRenderer::cache().count(), 1u);
}

TEST(TextRenderer, OversizedOrNonFiniteFramesDrawNothing) {
    const TextOverlay o = overlay(QStringLiteral("huge"), Style::title);
    EXPECT_FALSE(TextRenderer::draw(o, std::nullopt, {}, 200000, 200000));
    EXPECT_FALSE(TextRenderer::draw(o, std::nullopt, {}, INFINITY, 100));
    EXPECT_FALSE(TextRenderer::draw(o, std::nullopt, {}, NAN, 100));
}

} // namespace
} // namespace nembor
