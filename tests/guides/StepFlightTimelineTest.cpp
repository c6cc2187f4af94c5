// Where a step's picture starts and lands, the timing of its flight, and its reduced copy.
#include "guides/StepFlightTimeline.h"

#include <QImage>

#include <gtest/gtest.h>

namespace nembor {
namespace {

const QRectF screen(0, 0, 1920, 1080);

CaptureAnimationScene sceneFor(const QRectF& area, std::optional<QRectF> bar = std::nullopt) {
    const auto placed = makeStepFlightScene(area, bar, {screen}, screen);
    EXPECT_TRUE(placed);
    return placed ? placed->scene : CaptureAnimationScene{};
}

TEST(StepFlightScene, CardIs112WideWithItsHeightFromTheAreaWithinLimitsInTheLowerLeftCorner) {
    const struct {
        QRectF area;
        double height;
    } cases[] = {{{0, 0, 1600, 900}, 63}, {{100, 50, 500, 1000}, 100}, {{0, 0, 1000, 300}, 56}};
    for (const auto& c : cases) {
        const CaptureAnimationScene scene = sceneFor(c.area);
        EXPECT_EQ(scene.card, QRectF(24, 1080 - c.height - 24, 112, c.height)) << c.area.width();
        EXPECT_EQ(scene.unit, 1);
    }
}

TEST(StepFlightScene, CardSitsBesideTheControlBar) {
    const QRectF area(0, 0, 1600, 900); // card 112 × 63
    const struct {
        const char* what;
        QRectF bar;
        QRectF card;
    } cases[] = {
        {"bar 20 points below the top: card below it", {800, 20, 300, 40}, {894, 68, 112, 63}},
        {"bar near the bottom: card above it", {800, 1000, 300, 40}, {894, 929, 112, 63}},
        {"bar at the far left", {0, 500, 40, 40}, {8, 429, 112, 63}},
        {"bar at the far right", {1900, 500, 20, 40}, {1800, 429, 112, 63}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sceneFor(area, c.bar).card, c.card) << c.what;
    EXPECT_EQ(sceneFor(area, QRectF(3000, 20, 300, 40)).card, QRectF(24, 993, 112, 63))
        << "a bar on another screen leaves the corner card";
}

TEST(StepFlightScene, SourceIsTheAreaOnItsScreenAndFullScreenAllowsOnePointShort) {
    const QRectF second(1920, 0, 1280, 1024);
    const auto placed =
        makeStepFlightScene(QRectF(2000, 100, 400, 300), std::nullopt, {screen, second}, screen);
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->screen, second);
    EXPECT_EQ(placed->scene.source, QRectF(80, 100, 400, 300));
    EXPECT_EQ(placed->scene.card.bottom(), 1024 - 24);

    EXPECT_TRUE(sceneFor(screen).isFullScreen);
    EXPECT_TRUE(sceneFor(QRectF(0, 0, 1919, 1079)).isFullScreen);
    EXPECT_FALSE(sceneFor(QRectF(0, 0, 1918, 1080)).isFullScreen);
    EXPECT_EQ(sceneFor(QRectF(-100, -100, 3000, 3000)).source, screen) << "cut to the screen";

    const auto unlisted = makeStepFlightScene(QRectF(100, 100, 400, 300), std::nullopt, {second}, screen);
    ASSERT_TRUE(unlisted) << "an area on no listed screen plays on the main screen";
    EXPECT_EQ(unlisted->screen, screen);
    EXPECT_FALSE(makeStepFlightScene(QRectF(5000, 5000, 100, 100), std::nullopt, {screen}, screen))
        << "nothing of it lies on the main screen either";
    EXPECT_FALSE(makeStepFlightScene(QRectF(100, 100, 400, 300), std::nullopt, {}, std::nullopt));
}

TEST(StepFlightScene, AnAreaOfFourPointsOrLessOnASideGivesNothing) {
    EXPECT_FALSE(makeStepFlightScene(QRectF(0, 0, 400, 4), std::nullopt, {screen}, screen));
    EXPECT_FALSE(makeStepFlightScene(QRectF(0, 0, 4, 400), std::nullopt, {screen}, screen));
    EXPECT_FALSE(makeStepFlightScene(QRectF(1917, 0, 400, 400), std::nullopt, {screen}, screen))
        << "only 3 points of it lie on the screen";
    EXPECT_TRUE(makeStepFlightScene(QRectF(0, 0, 4.5, 4.5), std::nullopt, {screen}, screen));
}

using Phase = StepFlightTimeline::Phase;

TEST(StepFlightTimeline, ShrinkFliesLandsRestsFadesAndEnds) {
    const CaptureAnimationScene scene = sceneFor(QRectF(0, 0, 1600, 900));
    StepFlightTimeline timeline(CaptureAnimationStyle::shrink, scene, false);

    const auto flying = timeline.frame(0.5);
    EXPECT_EQ(flying.phase, Phase::flying);
    EXPECT_EQ(flying.layers, layers(CaptureAnimationStyle::shrink, scene, 0.5 / 0.55));
    EXPECT_EQ(flying.card, 0);
    EXPECT_EQ(timeline.frame(-0.1).layers, layers(CaptureAnimationStyle::shrink, scene, 0))
        << "a time before the start counts as the start";

    const auto landing = timeline.frame(0.55);
    EXPECT_EQ(landing.phase, Phase::landing);
    EXPECT_EQ(landing.layers, layers(CaptureAnimationStyle::shrink, scene, 1));
    EXPECT_EQ(landing.card, 1);
    ASSERT_TRUE(timeline.landedAt);
    EXPECT_DOUBLE_EQ(*timeline.landedAt, 0.55);

    ASSERT_FALSE(timeline.card.empty());
    const auto landed = timeline.frame(0.9);
    EXPECT_EQ(landed.phase, Phase::landed);
    EXPECT_EQ(landed.layers, timeline.card);

    const auto fading = timeline.frame(1.025);
    EXPECT_EQ(fading.phase, Phase::fading);
    EXPECT_NEAR(fading.card, 0.5, 1e-9);
    ASSERT_EQ(fading.layers.size(), timeline.card.size());
    for (std::size_t i = 0; i < fading.layers.size(); ++i)
        EXPECT_EQ(fading.layers[i], timeline.card[i].fadedBy(fading.card));

    for (double t : {1.15, 2.0})
        EXPECT_EQ(timeline.frame(t), (StepFlightTimeline::Frame{Phase::done, {}, 0})) << t;
}

TEST(StepFlightTimeline, ReducedMotionFadesInOnTheCardWithinAQuarterSecond) {
    const CaptureAnimationScene scene = sceneFor(QRectF(0, 0, 1600, 900));
    StepFlightTimeline timeline(CaptureAnimationStyle::genie, scene, true);
    const auto early = timeline.frame(0.1);
    EXPECT_EQ(early.phase, Phase::flying);
    EXPECT_EQ(early.layers, reducedMotionLayers(scene, 0.4));
    const auto landing = timeline.frame(0.25);
    EXPECT_EQ(landing.phase, Phase::landing);
    EXPECT_EQ(landing.layers, reducedMotionLayers(scene, 1));
    EXPECT_EQ(timeline.card, reducedMotionLayers(scene, 1)) << "the faded-in picture stays on the card";
    EXPECT_EQ(timeline.frame(0.85).phase, Phase::done);
}

TEST(StepFlightTimeline, LandsAtOnceWhenToldOrWithoutAFlight) {
    const CaptureAnimationScene scene = sceneFor(QRectF(0, 0, 1600, 900));
    StepFlightTimeline hologram(CaptureAnimationStyle::hologram, scene, false);
    EXPECT_EQ(hologram.frame(0.2).phase, Phase::flying);
    hologram.landNow();
    EXPECT_EQ(hologram.frame(0.3).phase, Phase::landing);
    EXPECT_FALSE(hologram.landsNow);
    EXPECT_EQ(hologram.frame(0.4).phase, Phase::landed) << "a landed flight keeps its rest";
    EXPECT_EQ(hologram.frame(0.9).phase, Phase::done);

    StepFlightTimeline standard(CaptureAnimationStyle::standard, scene, false);
    EXPECT_EQ(standard.frame(0), (StepFlightTimeline::Frame{Phase::landing, {}, 1}));
}

TEST(StepFlightTimeline, TheCardKeepsOnlyWholeOpaquePicturesAndPhotos) {
    const CaptureAnimationScene scene = sceneFor(QRectF(0, 0, 1600, 900));
    for (int i = 1; i <= int(CaptureAnimationStyle::hologram); ++i) {
        const auto style = CaptureAnimationStyle(i);
        for (const AnimationLayer& layer : StepFlightTimeline::cardLayers(style, scene, false)) {
            if (const auto* picture = layer.as<AnimationLayer::Picture>()) {
                EXPECT_GT(picture->opacity, 0.999);
                EXPECT_GT(picture->card, 0.999);
                EXPECT_TRUE(!picture->visibleAbove || *picture->visibleAbove >= picture->box.bottom() - 1e-9);
            } else {
                const auto* photo = layer.as<AnimationLayer::Photo>();
                ASSERT_TRUE(photo) << "only pictures and photos stay, style " << i;
                EXPECT_GT(photo->opacity, 0.999);
            }
        }
    }
}

TEST(DownscaleImage, LimitsTheLongerSide) {
    QImage small(1440, 900, QImage::Format_RGB32);
    small.fill(Qt::red);
    EXPECT_EQ(downscaleImage(small, 1600)->cacheKey(), small.cacheKey())
        << "small enough: the picture itself";
    QImage large(3200, 1800, QImage::Format_RGB32);
    large.fill(Qt::blue);
    const auto reduced = downscaleImage(large, 1600);
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->size(), QSize(1600, 900));
    EXPECT_EQ(reduced->pixelColor(800, 450), QColor(Qt::blue));
    QImage tall(10, 5000, QImage::Format_RGB32);
    EXPECT_EQ(downscaleImage(tall, 1600)->size(), QSize(3, 1600));
    EXPECT_EQ(downscaleImage(QImage(1, 4000, QImage::Format_RGB32), 100)->size(), QSize(1, 100))
        << "never narrower than one pixel";
}

} // namespace
} // namespace nembor
