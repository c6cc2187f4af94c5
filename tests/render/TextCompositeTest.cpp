#include "render/TextRenderer.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using Style = TextOverlay::Style;
using Animation = TextOverlay::Animation;

constexpr double W = 640, H = 360;

QImage frame() {
    QImage picture(int(W), int(H), QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(20, 40, 70));
    return picture;
}

TextOverlay overlay(const QString& text, Animation animation, Style style = Style::title) {
    TextOverlay o;
    o.id = QUuid::createUuid();
    o.text = text;
    o.style = style;
    o.animation = animation;
    return o;
}

int lightPixels(const QImage& picture, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += picture.pixelColor(x, y).lightness() > 200;
    return count;
}

TEST(TextComposite, InvisibleOverlayLeavesTheBackground) {
    TextAppearance appearance;
    appearance.opacity = 0.001;
    EXPECT_EQ(TextRenderer::composite(overlay(QStringLiteral("Hi"), Animation::fade), appearance, frame(),
                                      std::nullopt, W, H),
              frame());
}

TEST(TextComposite, PlacedScaledAndShifted) {
    const TextOverlay o = overlay(QStringLiteral("Middle"), Animation::fade);
    const QImage centred = TextRenderer::composite(o, {}, frame(), std::nullopt, W, H);
    const QRect middle(int(W / 2 - 60), int(H / 2 - 20), 120, 40);
    EXPECT_GT(lightPixels(centred, middle), 200);
    test::savePicture(centred, QStringLiteral("text-composite-centred"));

    // Moved up by half the shorter side: the middle is empty, the upper part holds the text.
    TextAppearance up;
    up.offset = 0.3;
    const QImage moved = TextRenderer::composite(o, up, frame(), std::nullopt, W, H);
    EXPECT_EQ(lightPixels(moved, middle), 0);
    EXPECT_GT(lightPixels(moved, middle.translated(0, int(-0.3 * H))), 200);

    // Scaled to a tenth: hardly any ink.
    TextAppearance small;
    small.scale = 0.1;
    EXPECT_LT(lightPixels(TextRenderer::composite(o, small, frame(), std::nullopt, W, H), middle),
              lightPixels(centred, middle) / 10);

    // Blurred: no longer any pure white.
    TextAppearance blurred;
    blurred.blur = 0.02;
    const QImage soft = TextRenderer::composite(o, blurred, frame(), std::nullopt, W, H);
    int white = 0;
    for (int y = 0; y < soft.height(); ++y)
        for (int x = 0; x < soft.width(); ++x)
            white += soft.pixelColor(x, y).lightness() > 250;
    EXPECT_EQ(white, 0);
    test::savePicture(soft, QStringLiteral("text-composite-blurred"));
}

TEST(TextComposite, TypewriterShowsTheFirstLetters) {
    TextOverlay o = overlay(QStringLiteral("Hello world"), Animation::typewriter, Style::subtitle);
    o.horizontal = TextOverlay::Horizontal::leading;
    TextAppearance half;
    half.reveal = 0.5; // 5 of 11 characters
    const QImage typed = TextRenderer::composite(o, half, frame(), std::nullopt, W, H);
    TextOverlay hello = o;
    hello.text = QStringLiteral("Hello");
    hello.animation = Animation::fade;
    // The shown letters sit where the full word would: compare with "Hello" alone, left-aligned.
    const QImage alone = TextRenderer::composite(hello, {}, frame(), std::nullopt, W, H);
    const QRect left(0, 0, int(W / 3), int(H));
    EXPECT_NEAR(lightPixels(typed, left), lightPixels(alone, left), lightPixels(alone, left) / 20 + 5);
    EXPECT_EQ(lightPixels(typed, QRect(int(W / 3), 0, int(W / 3), int(H))), 0);
}

TEST(TextComposite, TransparentWordsAreLeftOut) {
    TextOverlay o = overlay(QStringLiteral("left right"), Animation::words);
    TextAppearance appearance;
    appearance.words = {{1, 1}, {0, 1}};
    const QImage oneWord = TextRenderer::composite(o, appearance, frame(), std::nullopt, W, H);
    appearance.words = {{1, 1}, {1, 1}};
    const QImage both = TextRenderer::composite(o, appearance, frame(), std::nullopt, W, H);
    const QRect rightHalf(int(W / 2) + 10, 0, int(W / 2) - 10, int(H));
    const QRect leftHalf(0, 0, int(W / 2) - 10, int(H));
    EXPECT_EQ(lightPixels(oneWord, rightHalf), 0);
    EXPECT_GT(lightPixels(both, rightHalf), 100);
    EXPECT_EQ(lightPixels(oneWord, leftHalf), lightPixels(both, leftHalf));
    test::savePicture(oneWord, QStringLiteral("text-composite-words"));
}

TEST(TextComposite, SweepsRevealUnderlineAndPanel) {
    const TextOverlay underlined = overlay(QStringLiteral("Underlined"), Animation::underline);
    const TextOverlay plain = overlay(QStringLiteral("Underlined"), Animation::fade);
    TextAppearance start;
    start.sweep = 0;
    // Before the sweep the underline is not drawn at all: the bare text.
    EXPECT_EQ(TextRenderer::composite(underlined, start, frame(), std::nullopt, W, H),
              TextRenderer::composite(plain, {}, frame(), std::nullopt, W, H));
    TextAppearance midway;
    midway.sweep = 0.5;
    const QImage half = TextRenderer::composite(underlined, midway, frame(), std::nullopt, W, H);
    const QImage full = TextRenderer::composite(underlined, {}, frame(), std::nullopt, W, H);
    EXPECT_GT(lightPixels(full, QRect(0, 0, int(W), int(H))), lightPixels(half, QRect(0, 0, int(W), int(H))));
    test::savePicture(half, QStringLiteral("text-composite-underline-half"));

    // A panel sweeping in from the left: at 0 nothing, at 0.5 the left part of the plate.
    TextOverlay panel = overlay(QStringLiteral("Panel sweep"), Animation::marker, Style::label);
    panel.color = RGBA{1, 1, 1, 1};
    EXPECT_EQ(TextRenderer::composite(panel, start, frame(), std::nullopt, W, H), frame());
    const QImage panelHalf = TextRenderer::composite(panel, midway, frame(), std::nullopt, W, H);
    EXPECT_GT(lightPixels(panelHalf, QRect(0, 0, int(W / 2) - 5, int(H))), 50);
    EXPECT_EQ(lightPixels(panelHalf, QRect(int(W / 2) + 5, 0, int(W / 2) - 5, int(H))), 0);
    test::savePicture(panelHalf, QStringLiteral("text-composite-panel-half"));
}

} // namespace
} // namespace nembor
