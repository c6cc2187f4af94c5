#include "render/SceneOverlays.h"

#include "render/FrameRenderer.h"
#include "render/ShortcutOverlay.h"
#include "render/TextRenderer.h"

#include "support/TestPaths.h"

#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace nembor {
namespace {

// A busy picture (noise over a gradient), so that any blur or pixellation changes its pixels.
QImage busyPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(120));
            line[x] = qRgb((x * 255 / width + noise) % 256, (y * 255 / height + noise) % 256, noise * 2);
        }
    }
    return picture;
}

// The pixels (top-left grid) where two pictures of one size differ.
QRect differingArea(const QImage& a, const QImage& b) {
    QRect area;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (la[x] != lb[x]) area |= QRect(x, y, 1, 1);
    }
    return area;
}

BlurRegion area(double x, double y, double width, double height,
                BlurRegion::Kind kind = BlurRegion::Kind::blur) {
    BlurRegion r;
    r.id = QUuid::createUuid();
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    r.start = 1;
    r.end = 2;
    r.kind = kind;
    return r;
}

CaptionCue captionCue(double start, double end, const QString& text) {
    CaptionCue cue;
    cue.id = QUuid::createUuid();
    cue.start = start;
    cue.end = end;
    cue.text = text;
    return cue;
}

TEST(SceneOverlays, HiddenAreaMeasures) {
    EXPECT_DOUBLE_EQ(SceneOverlays::basePixelSize(1280), 23.04);
    EXPECT_DOUBLE_EQ(SceneOverlays::basePixelSize(600), 14);
    EXPECT_DOUBLE_EQ(SceneOverlays::baseBlurSigma(1920), 23.04);
    EXPECT_DOUBLE_EQ(SceneOverlays::baseBlurSigma(1000), 14);

    struct Case {
        std::optional<double> strength;
        double factor;
    };
    const Case cases[] = {
        {std::nullopt, 1},      {0.0, 0.5},        {-0.3, 0.5}, {0.5, 1}, {1.0, 2}, {1.5, 2},
        {0.75, std::sqrt(2.0)}, {1e-9, 0.5 + 1e-9}};
    for (const Case& c : cases)
        EXPECT_NEAR(SceneOverlays::strengthFactor(c.strength), c.factor, 1e-8) << c.strength.value_or(-99);

    EXPECT_DOUBLE_EQ(SceneOverlays::areaCornerRadius(QRect(0, 0, 200, 100)), 10);
    EXPECT_DOUBLE_EQ(SceneOverlays::areaCornerRadius(QRect(0, 0, 200, 12)), 3);
}

TEST(SceneOverlays, AreaPixelsRoundOutwardAndStayInside) {
    struct Case {
        NormalizedBox box;
        std::optional<QRect> pixels; // bottom-left origin, in a 100 × 50 picture
    };
    const Case cases[] = {
        {{0.1, 0.2, 0.3, 0.4}, QRect(10, 20, 30, 20)},   // y from the top becomes y from the bottom
        {{0.105, 0.2, 0.3, 0.4}, QRect(10, 20, 31, 20)}, // 10.5 … 40.5 rounds out to 10 … 41
        {{-0.1, 0.0, 0.3, 0.5}, QRect(0, 25, 20, 25)},   // cut at the left and top edges
        {{0.9, 0.9, 0.5, 0.5}, QRect(90, 0, 10, 5)},     // cut at the right and bottom edges
        {{1.2, 0.1, 0.2, 0.2}, std::nullopt},            // wholly outside
        {{0.1, -0.6, 0.2, 0.5}, std::nullopt},           // wholly above
        {{0.1, 0.1, 0.01, 0.5}, std::nullopt},           // 1 pixel wide
        {{0.105, 0.1, 0.01, 0.5}, QRect(10, 20, 2, 25)}, // 1 pixel across two: 2 pixels
        {{0.1, 0.1, 1e300, 0.2}, QRect(10, 35, 90, 10)}, // huge but finite
        {{0.1, 0.1, std::nan(""), 0.2}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SceneOverlays::areaPixels(c.box, 100, 50), c.pixels) << c.box.x << " " << c.box.y;
}

TEST(SceneOverlays, BlursOnlyInsideTheAreaWhileItIsActive) {
    const QImage picture = busyPicture(320, 180);
    // x 0.25 … 0.75, y (from the top) 0.5 … 0.75: pixels 80 … 240 across, rows 90 … 135 down.
    const std::vector<BlurRegion> areas{area(0.25, 0.5, 0.5, 0.25)};

    const QImage blurred = FrameRenderer::hideAreas(areas, picture, 1.5);
    ASSERT_EQ(blurred.size(), picture.size());
    EXPECT_EQ(differingArea(blurred, picture), QRect(80, 90, 160, 45));
    test::savePicture(blurred, QStringLiteral("hidden-area-blur"));

    // The corners of the rounded rectangle keep their pixels; the middle is smooth.
    EXPECT_EQ(blurred.pixel(80, 90), picture.pixel(80, 90));
    EXPECT_NE(blurred.pixel(160, 112), picture.pixel(160, 112));

    // Both ends of the range are included; a millisecond outside is not drawn.
    EXPECT_NE(FrameRenderer::hideAreas(areas, picture, 2.0), picture);
    EXPECT_NE(FrameRenderer::hideAreas(areas, picture, 1.0), picture);
    EXPECT_EQ(FrameRenderer::hideAreas(areas, picture, 2.001), picture);
    EXPECT_EQ(FrameRenderer::hideAreas(areas, picture, 0.999), picture);

    // An area reaching beyond the picture is cut at its edge; one wholly outside draws nothing,
    // and so does one under 2 pixels.
    const std::vector<BlurRegion> edge{area(0.9, -0.2, 0.5, 0.4)};
    EXPECT_EQ(differingArea(FrameRenderer::hideAreas(edge, picture, 1.5), picture), QRect(288, 0, 32, 36));
    const std::vector<BlurRegion> outside{area(1.1, 0.2, 0.3, 0.3), area(0.2, 0.2, 0.003, 0.3)};
    EXPECT_EQ(FrameRenderer::hideAreas(outside, picture, 1.5), picture);
    EXPECT_EQ(FrameRenderer::hideAreas({}, picture, 1.5), picture);
}

// The number of colour changes along a row between two columns.
int colourChanges(const QImage& picture, int row, int from, int to) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(row));
    int changes = 0;
    for (int x = from + 1; x < to; ++x)
        changes += line[x] != line[x - 1];
    return changes;
}

TEST(SceneOverlays, PixellationBlockSizeFollowsWidthAndStrength) {
    // 1280 wide: blocks of 23.04 pixels at the base strength, half at strength 0, twice at 1.
    const QImage picture = busyPicture(1280, 200);
    struct Case {
        std::optional<double> strength;
        double block;
    };
    const Case cases[] = {{std::nullopt, 23.04}, {0.0, 11.52}, {1.0, 46.08}};
    for (const Case& c : cases) {
        BlurRegion r = area(0.0, 0.0, 1.0, 1.0, BlurRegion::Kind::pixelate);
        r.strength = c.strength;
        const std::vector<BlurRegion> areas{r};
        const QImage pixellated = FrameRenderer::hideAreas(areas, picture, 1.5);
        const double expected = (1280 - 40) / c.block; // between columns 20 and 1260
        EXPECT_NEAR(colourChanges(pixellated, 100, 20, 1260), expected, 1.5) << c.block;
        if (!c.strength) test::savePicture(pixellated, QStringLiteral("hidden-area-pixellate"));
    }

    // 600 wide: never finer than 14 pixels.
    const QImage narrow = busyPicture(600, 100);
    const std::vector<BlurRegion> whole{area(0.0, 0.0, 1.0, 1.0, BlurRegion::Kind::pixelate)};
    EXPECT_NEAR(colourChanges(FrameRenderer::hideAreas(whole, narrow, 1.5), 50, 20, 580), 560 / 14.0, 1.5);
}

TEST(SceneOverlays, FollowingAreaUsesItsPathOrItsAnchor) {
    const QImage picture = busyPicture(200, 100);
    BlurRegion r = area(0.0, 0.0, 0.1, 0.1); // its own box is never used while it follows
    BlurFollow follow;
    follow.anchor = BlurKeyframe{1, 0.5, 0.5, 0.25, 0.3};
    r.follow = follow;

    // No tracked path: the anchor's box (x 100 … 150, rows 50 … 80).
    const std::vector<BlurRegion> anchored{r};
    EXPECT_EQ(differingArea(FrameRenderer::hideAreas(anchored, picture, 1.5), picture),
              QRect(100, 50, 50, 30));

    // A path moving right: the box halfway along it.
    follow.setSamples(std::vector<PathSample>{{1, {0.1, 0.2, 0.2, 0.4}}, {2, {0.5, 0.2, 0.2, 0.4}}});
    r.follow = follow;
    const std::vector<BlurRegion> tracked{r};
    EXPECT_EQ(differingArea(FrameRenderer::hideAreas(tracked, picture, 1.5), picture), QRect(60, 20, 40, 40));
}

TEST(SceneOverlays, OverlayPictureIsNothingWhenEmpty) {
    RenderPlan plan;
    EXPECT_TRUE(FrameRenderer::overlays(plan, 1, 640, 360).isNull());

    // Captions switched off, a shortcut long over, a text not yet showing: still nothing.
    const CaptionCue cue = captionCue(0.5, 3, QStringLiteral("Hello there"));
    plan.style.captions = {cue};
    plan.style.showCaptions = false;
    plan.shortcuts = {ShortcutPress{0, QStringLiteral("⌘K")}};
    TextOverlay text;
    text.id = QUuid::createUuid();
    text.text = QStringLiteral("Later");
    text.start = 5;
    text.end = 8;
    plan.style.texts = {text};
    EXPECT_TRUE(FrameRenderer::overlays(plan, 2, 640, 360).isNull());

    // Each layer alone makes a frame-sized picture.
    plan.style.showCaptions = true;
    const QImage caption = FrameRenderer::overlays(plan, 2, 640, 360);
    ASSERT_FALSE(caption.isNull());
    EXPECT_EQ(caption.size(), QSize(640, 360));
    EXPECT_EQ(caption.format(), QImage::Format_ARGB32_Premultiplied);
    plan.style.showCaptions = false;
    EXPECT_FALSE(FrameRenderer::overlays(plan, 0.5, 640.4, 359.6).isNull());
    EXPECT_EQ(FrameRenderer::overlays(plan, 0.5, 640.4, 359.6).size(), QSize(640, 360));
    EXPECT_FALSE(FrameRenderer::overlays(plan, 6, 640, 360).isNull());
}

// The rows (top-left grid) that hold anything in a picture.
std::pair<int, int> inkRows(const QImage& picture) {
    int top = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(line[x]) > 0) {
                if (top < 0) top = y;
                bottom = y;
                break;
            }
    }
    return {top, bottom};
}

TEST(SceneOverlays, LayersStackCaptionShortcutText) {
    RenderPlan plan;
    const CaptionCue cue = captionCue(0, 3, QStringLiteral("Captions sit at the bottom"));
    plan.style.captions = {cue};
    plan.shortcuts = {ShortcutPress{0.5, QStringLiteral("⌘⇧K")}};
    TextOverlay text;
    text.id = QUuid::createUuid();
    text.text = QStringLiteral("On top");
    text.style = TextOverlay::Style::label;
    text.vertical = TextOverlay::Vertical::bottom;
    text.color = RGBA{0.9, 0.1, 0.1, 1};
    text.start = 0;
    text.end = 3;
    plan.style.texts = {text};

    const QImage all = FrameRenderer::overlays(plan, 1, 1280, 720);
    ASSERT_FALSE(all.isNull());
    test::savePicture(all, QStringLiteral("scene-overlays"));

    // The text overlay's red plate covers what lies under it at its centre.
    const auto drawnText = TextRenderer::draw(text, std::nullopt, TextRenderer::Extra{}, 1280, 720);
    ASSERT_TRUE(drawnText);
    const QRectF place =
        TextRenderer::placement(text, drawnText->block.width(), drawnText->block.height(), 1280, 720);
    const QColor centre = all.pixelColor(int(place.left() + 4), int(720 - place.center().y()));
    EXPECT_GT(centre.red(), 180);
    EXPECT_LT(centre.green(), 80);

    // Without the text overlay the caption and the shortcut label still show, the label above.
    plan.style.texts.clear();
    const QImage below = FrameRenderer::overlays(plan, 1, 1280, 720);
    plan.shortcuts.clear();
    const QImage captionOnly = FrameRenderer::overlays(plan, 1, 1280, 720);
    EXPECT_LT(inkRows(below).first, inkRows(captionOnly).first);
}

TEST(SceneOverlays, FramesShowHiddenAreasAndOverlays) {
    // A 10 s recording filling a 640 × 360 frame, no card, nothing moving; an export's frame, drawn
    // at its own size (a preview's is reduced from a larger one, its filter reaching a pixel past
    // what changed).
    RenderPlan plan;
    plan.purpose = RenderPlan::Purpose::exportFile;
    ProjectStyle& style = plan.style;
    style.backgroundKind = BackgroundKind::color;
    style.animateBackground = false;
    style.padding = 0;
    style.cornerRadius = 0;
    style.shadow = 0;
    style.motionBlur = 0;
    style.showCursor = false;
    style.showSpeed = false;
    plan.edits = EditMap(EditList{}, 10, 0, 0);
    plan.cursor.reset();
    const QImage recording = busyPicture(640, 360);
    const FrameRenderer& renderer = FrameRenderer::shared();
    const QImage plain = renderer.render(recording, {}, {}, plan, 5, 640, 360);

    // The hidden area (top-left quarter) changes only its own part of the frame.
    BlurRegion hidden = area(0, 0, 0.5, 0.5);
    hidden.start = 0;
    hidden.end = 10;
    style.blurs = {hidden};
    const QImage blurred = renderer.render(recording, {}, {}, plan, 5, 640, 360);
    const QRect changed = differingArea(blurred, plain);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_TRUE(QRect(0, 0, 320, 180).contains(changed))
        << changed.x() << "," << changed.y() << " " << changed.width() << "×" << changed.height();

    // A caption changes only the bottom of the frame.
    style.blurs.clear();
    style.captions = {captionCue(4, 6, QStringLiteral("Hello"))};
    const QImage captioned = renderer.render(recording, {}, {}, plan, 5, 640, 360);
    test::savePicture(captioned, QStringLiteral("frame-caption"));
    const QRect caption = differingArea(captioned, plain);
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_GT(caption.top(), 240);
}

TEST(ShortcutOverlay, LabelSitsAtItsHeightAndRisesAboveACaption) {
    const std::vector<ShortcutPress> presses{{0, QStringLiteral("⌘K")}};
    ProjectStyle style;
    style.captions.clear();

    struct Case {
        double width, height, fraction;
    };
    for (const Case& c : {Case{1920, 1080, 0.07}, Case{1080, 1920, 0.24}}) {
        // The label's own picture, and the lowest row of ink in it (from its bottom edge).
        const auto drawn = TextRenderer::draw(ShortcutOverlay::labelOverlay(presses[0], c.width, c.height),
                                              std::nullopt, {}, c.width, c.height);
        ASSERT_TRUE(drawn);
        const int inkFromBottom = drawn->image.height() - 1 - inkRows(drawn->image).second;

        // 0.5 s after the press the pop has settled (scale 1) and nothing fades.
        QImage frame;
        ASSERT_TRUE(ShortcutOverlay::drawOver(frame, presses, style, 0.5, c.width, c.height));
        EXPECT_EQ(frame.size(), QSize(int(c.width), int(c.height)));
        const int bottomRow = inkRows(frame).second;
        EXPECT_NEAR(c.height - 1 - bottomRow, c.height * c.fraction + inkFromBottom, 1.01) << c.width;

        // A caption showing raises the label by 11 % of the shorter side (times 1.25 when tall).
        ProjectStyle captioned = style;
        const CaptionCue cue = captionCue(0.2, 0.6, QStringLiteral("x"));
        captioned.captions = {cue};
        QImage raised;
        ASSERT_TRUE(ShortcutOverlay::drawOver(raised, presses, captioned, 0.5, c.width, c.height));
        const double lift =
            ShortcutOverlay::sizeFactor(c.width, c.height) * std::min(c.width, c.height) * 0.11;
        EXPECT_NEAR(bottomRow - inkRows(raised).second, lift, 1.01) << c.width;
        if (c.width < c.height) test::savePicture(raised, QStringLiteral("shortcut-label-tall"));

        // Only while the caption shows, and only with captions switched on.
        captioned.showCaptions = false;
        QImage off;
        ASSERT_TRUE(ShortcutOverlay::drawOver(off, presses, captioned, 0.5, c.width, c.height));
        EXPECT_EQ(inkRows(off).second, bottomRow);
    }

    // Nothing active: the image unchanged and not copied; a null frame stays null.
    QImage background(64, 64, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::blue);
    const QImage unchanged = ShortcutOverlay::composite(presses, style, background, 2, 64, 64);
    EXPECT_EQ(unchanged.constBits(), background.constBits());
    QImage none;
    EXPECT_FALSE(ShortcutOverlay::drawOver(none, presses, style, 2, 640, 360));
    EXPECT_FALSE(ShortcutOverlay::drawOver(none, presses, style, 0, 640, 360)); // opacity 0 at the press
    EXPECT_TRUE(none.isNull());
}

TEST(ShortcutOverlay, FadesWithItsOpacity) {
    const std::vector<ShortcutPress> presses{{0, QStringLiteral("⌘K")}};
    const ProjectStyle style;
    QImage full, fading;
    ASSERT_TRUE(ShortcutOverlay::drawOver(full, presses, style, 0.5, 640, 360));
    ASSERT_TRUE(ShortcutOverlay::drawOver(fading, presses, style, 1.1, 640, 360)); // S(0.4) ≈ 0.32
    int fullAlpha = 0, fadingAlpha = 0;
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x) {
            fullAlpha = std::max(fullAlpha, qAlpha(full.pixel(x, y)));
            fadingAlpha = std::max(fadingAlpha, qAlpha(fading.pixel(x, y)));
        }
    EXPECT_NEAR(double(fadingAlpha) / fullAlpha, 0.31744, 0.02);
}

} // namespace
} // namespace nembor
