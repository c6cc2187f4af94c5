#include "render/TitleCardRenderer.h"

#include "model/BackgroundGradient.h"
#include "render/TextRenderer.h"
#include "support/TestPaths.h"

#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace nembor {
namespace {

TitleCardContent content(const QString& title, const QString& subtitle, const QString& action,
                         double length = 3.5, Entrance entrance = Entrance::none) {
    TitleCardContent c;
    c.role = TitleCard::Role::outro;
    c.title = title;
    c.subtitle = subtitle;
    c.action = action;
    c.actionColor = RGBA::fromHex(QStringLiteral("#FF3B30"));
    c.length = length;
    c.entrance = entrance;
    return c;
}

TitleCardRenderer::Look colorLook(RGBA color) {
    TitleCardRenderer::Look look;
    look.background.backgroundKind = BackgroundKind::color;
    look.background.color = color;
    return look;
}

// How many pixels of a row band differ from the plain backdrop drawn without pieces.
int changedPixels(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < a.height(); y += 2)
        for (int x = 0; x < a.width(); x += 2)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

TEST(TitleCardRenderer, TitleSizeByFrameShape) {
    const TitleCardContent c = content(QStringLiteral("T"), {}, {});
    EXPECT_EQ(TitleCardRenderer::titleOverlay(c, {}, 1920, 1080).size, 1.2);
    EXPECT_EQ(TitleCardRenderer::titleOverlay(c, {}, 1080, 1920).size, 1.05);
    EXPECT_EQ(TitleCardRenderer::titleOverlay(c, {}, 1080, 1080).size, 1.2);
    const TextOverlay subtitle = TitleCardRenderer::subtitleOverlay(c, {1, 1, 1, 1});
    EXPECT_EQ(subtitle.color.alpha, 0.78);
    EXPECT_EQ(subtitle.size, 0.9);
    EXPECT_EQ(subtitle.id, QUuid(QStringLiteral("5C1D0001-0000-4000-8000-0000000000B2")));
    EXPECT_EQ(TitleCardRenderer::overlayIDs(TitleCard::Role::intro).title,
              QUuid(QStringLiteral("5C1D0001-0000-4000-8000-0000000000A1")));
}

TEST(TitleCardRenderer, TextColourByBackgroundLuma) {
    const RGBA dark{0.08, 0.08, 0.1, 1}, white{1, 1, 1, 1};
    WallpaperRenderer::Style style;
    style.backgroundKind = BackgroundKind::color;
    // Luma exactly 0.62 keeps white text; above it the text turns near-black.
    style.color = RGBA{0.62, 0.62, 0.62, 1};
    EXPECT_EQ(TitleCardRenderer::textColor(style), white);
    style.color = RGBA{0.7, 0.7, 0.7, 1};
    EXPECT_EQ(TitleCardRenderer::textColor(style), dark);

    // Gradients by the mean luma of their two colours; a wallpaper not measured yet by its preset.
    for (std::int64_t index = 0; index < std::int64_t(BackgroundGradient::presets().size()); ++index) {
        const BackgroundGradient& preset = BackgroundGradient::preset(index);
        const RGBA expected = (preset.start.luma() + preset.end.luma()) / 2 > 0.62 ? dark : white;
        style.backgroundKind = BackgroundKind::gradient;
        style.gradient = index;
        EXPECT_EQ(TitleCardRenderer::textColor(style), expected);
        style.backgroundKind = BackgroundKind::wallpaper;
        style.wallpaper = QStringLiteral("never-read-%1.png").arg(index);
        EXPECT_EQ(TitleCardRenderer::textColor(style), expected);
    }

    // A measured light wallpaper gives dark text.
    QTemporaryDir folder;
    QImage light(40, 40, QImage::Format_RGB32);
    light.fill(QColor(240, 240, 230));
    const QString path = folder.path() + QStringLiteral("/card-light.png");
    ASSERT_TRUE(light.save(path));
    style.wallpaper = QStringLiteral("card-light.png");
    style.gradient = 0;
    WallpaperRenderer::background(style, path, 40, 40, 0);
    EXPECT_EQ(TitleCardRenderer::textColor(style), dark);
}

TEST(TitleCardRenderer, EntranceLengths) {
    struct Case {
        Entrance entrance;
        double length;
        double expected;
    };
    for (const Case& c :
         {Case{Entrance::hologram, 2, 1.0}, Case{Entrance::hologram, 5, 1.2}, Case{Entrance::lift, 5, 0.8},
          Case{Entrance::card, 5, 0.85}, Case{Entrance::flip, 1, 0.5}, Case{Entrance::polaroid, 5, 1.0},
          Case{Entrance::none, 5, 0}, Case{Entrance::lift, 0, 0}})
        EXPECT_EQ(
            TitleCardRenderer::entranceLength(content(QStringLiteral("T"), {}, {}, c.length, c.entrance)),
            c.expected);
}

// The mean row (top-left) of the light pixels of a card on a dark backdrop.
double meanLightRow(const QImage& card) {
    double sum = 0;
    int count = 0;
    for (int y = 0; y < card.height(); ++y)
        for (int x = 0; x < card.width(); ++x)
            if (qGray(card.pixel(x, y)) > 150) {
                sum += y;
                ++count;
            }
    return count ? sum / count : -1;
}

TEST(TitleCardRenderer, EntrancesCarryTheCardIn) {
    const TitleCardRenderer::Look look = colorLook({0.12, 0.14, 0.2, 1});
    const double W = 640, H = 360;
    const QImage backdrop = TitleCardRenderer::draw(content(QStringLiteral(""), {}, {}), look, std::nullopt,
                                                    std::nullopt, 0, W, H);
    const auto card = [](Entrance entrance) {
        return content(QStringLiteral("Thanks for watching"), QStringLiteral("See you soon"),
                       QStringLiteral("Subscribe"), 5, entrance);
    };
    const QImage settled =
        TitleCardRenderer::draw(card(Entrance::none), look, std::nullopt, std::nullopt, 3, W, H);
    TitleCardContent texts = card(Entrance::none);
    texts.action.clear();
    const QImage settledTexts = TitleCardRenderer::draw(texts, look, std::nullopt, std::nullopt, 3, W, H);
    for (const Entrance entrance :
         {Entrance::lift, Entrance::card, Entrance::flip, Entrance::polaroid, Entrance::hologram}) {
        SCOPED_TRACE(title(entrance).toStdString());
        const TitleCardContent c = card(entrance);
        const double length = TitleCardRenderer::entranceLength(c);
        // Nothing shows yet at the start (also before it); after the entrance the card is the
        // settled one, pixel for pixel.
        EXPECT_EQ(TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, 0, W, H), backdrop);
        EXPECT_EQ(TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, -1, W, H), backdrop);
        EXPECT_EQ(TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, 3, W, H), settled);
        // Without the button (whose own scene goes on) the card is settled the moment the entrance ends.
        TitleCardContent textsOnly = c;
        textsOnly.action.clear();
        EXPECT_EQ(TitleCardRenderer::draw(textsOnly, look, std::nullopt, std::nullopt, length, W, H),
                  settledTexts);
        // On the way the card is neither; a strip of moments is kept for review.
        QImage strip(int(3 * W), int(H), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&strip);
        int column = 0;
        for (const double progress : {0.2, 0.5, 0.8}) {
            const QImage frame =
                TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, progress * length, W, H);
            ASSERT_EQ(frame.size(), QSize(640, 360));
            EXPECT_NE(frame, settled);
            EXPECT_NE(frame, backdrop);
            painter.drawImage(QPointF(column++ * W, 0), frame);
        }
        painter.end();
        test::savePicture(strip, QStringLiteral("card-entrance-%1").arg(title(entrance).toLower()));
    }
}

TEST(TitleCardRenderer, LiftEntranceStartsLowAndHologramRevealsFromTheTop) {
    const TitleCardRenderer::Look look = colorLook({0.05, 0.05, 0.08, 1});
    const double W = 640, H = 360;
    const auto card = [](Entrance entrance) {
        return content(QStringLiteral("Thanks for watching"), QStringLiteral("See you soon"), {}, 5,
                       entrance);
    };
    const QImage settled =
        TitleCardRenderer::draw(card(Entrance::none), look, std::nullopt, std::nullopt, 3, W, H);

    // Lift at progress 0.1 (0.08 s of 0.8 s): the texts sit 0.06 H lower than in the end.
    const QImage lifting =
        TitleCardRenderer::draw(card(Entrance::lift), look, std::nullopt, std::nullopt, 0.08, W, H);
    EXPECT_NEAR(meanLightRow(lifting) - meanLightRow(settled), 0.06 * H, 3);

    // Hologram at progress 0.65 (0.78 s of 1.2 s): the line runs through the middle of the pieces'
    // box, which is the middle of the frame; above it (and its beam's glow) the card shows as
    // settled, below it not yet.
    const QImage hologram =
        TitleCardRenderer::draw(card(Entrance::hologram), look, std::nullopt, std::nullopt, 0.78, W, H);
    const auto rowsDiffer = [&](int from, int to) {
        int changed = 0;
        for (int y = from; y < to; ++y)
            for (int x = 0; x < int(W); ++x)
                changed += hologram.pixel(x, y) != settled.pixel(x, y);
        return changed;
    };
    const int line = int(H / 2);
    EXPECT_EQ(rowsDiffer(0, line - 12), 0);
    EXPECT_GT(rowsDiffer(line + 12, int(H)), 100);
}

TEST(TitleCardRenderer, PiecesRiseAndFadeIn) {
    const TitleCardRenderer::Look look = colorLook({0.15, 0.2, 0.35, 1});
    const TitleCardContent c =
        content(QStringLiteral("Thanks for watching"), QStringLiteral("See you soon"), {});
    const QImage empty = TitleCardRenderer::draw(content(QStringLiteral(""), {}, {}), look, std::nullopt,
                                                 std::nullopt, 0, 640, 360);
    // At 0 s nothing of the texts shows: the backdrop with its glow alone.
    const QImage start = TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, 0, 640, 360);
    EXPECT_EQ(changedPixels(start, empty), 0);
    // At 1.1 s both are in place and fully drawn; later frames are the same.
    const QImage settled = TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, 1.1, 640, 360);
    const QImage later = TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, 2.0, 640, 360);
    EXPECT_GT(changedPixels(settled, empty), 100);
    EXPECT_EQ(changedPixels(settled, later), 0);
    test::savePicture(settled, QStringLiteral("card-intro-settled"));
    // Midway the title shows partly.
    const QImage midway = TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, 0.5, 640, 360);
    EXPECT_GT(changedPixels(midway, empty), 0);
    EXPECT_GT(changedPixels(midway, settled), 0);
}

TEST(TitleCardRenderer, StackIsCentredAndShortensWithoutSubtitleOrButton) {
    const TitleCardRenderer::Look look = colorLook({0.1, 0.1, 0.12, 1});
    const double W = 1280, H = 720, N = 720;
    // Where ink (anything lighter than the backdrop) starts and ends vertically, in a card drawn
    // without glow effects mattering: compare with the empty card.
    const QImage empty = TitleCardRenderer::draw(content(QStringLiteral(""), {}, {}), look, std::nullopt,
                                                 std::nullopt, 3, W, H);
    const auto inkRows = [&](const QImage& card) {
        int first = -1, last = -1;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); x += 3)
                if (card.pixel(x, y) != empty.pixel(x, y)) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return std::pair(first, last);
    };
    TextRenderer::Extra extra;
    extra.plain = true;
    const TitleCardContent titleOnly = content(QStringLiteral("Title"), {}, {});
    const auto title = TextRenderer::draw(TitleCardRenderer::titleOverlay(titleOnly, {1, 1, 1, 1}, W, H),
                                          std::nullopt, extra, W, H);
    ASSERT_TRUE(title);
    // A lone title: its block centred on the frame.
    const QImage lone = TitleCardRenderer::draw(titleOnly, look, std::nullopt, std::nullopt, 3, W, H);
    const auto [loneFirst, loneLast] = inkRows(lone);
    EXPECT_NEAR((loneFirst + loneLast) / 2.0, H / 2, title->block.height() / 2);

    // With a button and no subtitle, the pill's top sits 0.05 N below the title's block.
    const TitleCardContent withButton = content(QStringLiteral("Title"), {}, QStringLiteral("Subscribe"));
    const QImage card = TitleCardRenderer::draw(withButton, look, std::nullopt, std::nullopt, 3.3, W, H);
    const double P = ActionButton::pillHeight(W, H);
    const double top = (H + title->block.height() + 0.05 * N + P) / 2;
    const double pillCentreFromTop = H - (top - title->block.height() - 0.05 * N - P / 2);
    const QColor pill = card.pixelColor(int(W / 2 - 1.2 * P), int(pillCentreFromTop));
    EXPECT_GT(pill.red(), 200);
    EXPECT_LT(pill.green(), 100);
    test::savePicture(card, QStringLiteral("card-outro-button"));
}

TEST(TitleCardRenderer, LogoAboveTheTitle) {
    const TitleCardRenderer::Look look = colorLook({0.1, 0.1, 0.12, 1});
    QImage logo(200, 100, QImage::Format_ARGB32_Premultiplied);
    logo.fill(QColor(0, 200, 0));
    const double W = 640, H = 360, N = 360;
    const TitleCardContent c = content(QStringLiteral("Title"), {}, {});
    const QImage card = TitleCardRenderer::draw(c, look, logo, std::nullopt, 2, W, H);
    // The logo is 0.12 N high, centred, at the top of the stack.
    TextRenderer::Extra extra;
    extra.plain = true;
    const auto title =
        TextRenderer::draw(TitleCardRenderer::titleOverlay(c, {1, 1, 1, 1}, W, H), std::nullopt, extra, W, H);
    const double top = (H + 0.16 * N + title->block.height()) / 2;
    const QColor middle = card.pixelColor(int(W / 2), int(H - (top - 0.06 * N)));
    EXPECT_GT(middle.green(), 180);
    EXPECT_LT(middle.red(), 60);
    test::savePicture(card, QStringLiteral("card-logo"));

    // At 0 s the logo is drawn fully transparent.
    const QImage start = TitleCardRenderer::draw(c, look, logo, std::nullopt, 0, W, H);
    EXPECT_LT(start.pixelColor(int(W / 2), int(H - (top - 0.06 * N))).green(), 120);

    // An empty logo picture is not drawn, but its room counts: the title starts higher than
    // without a logo.
    const QImage empty = TitleCardRenderer::draw(c, look, QImage(), std::nullopt, 2, W, H);
    const QImage none = TitleCardRenderer::draw(c, look, std::nullopt, std::nullopt, 2, W, H);
    const auto firstInkRow = [&](const QImage& picture) {
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); x += 2)
                if (picture.pixelColor(x, y).green() > 200) return y;
        return -1;
    };
    EXPECT_NEAR(firstInkRow(none) - firstInkRow(empty), 0.08 * N, 2);
}

} // namespace
} // namespace nembor
