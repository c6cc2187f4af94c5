#include "render/AnimationPreview.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(AnimationPreview, CycleAndLandingCards) {
    EXPECT_DOUBLE_EQ((AnimationPreview{CaptureAnimationStyle::standard, false}.cycleLength()), 5.55);
    EXPECT_DOUBLE_EQ((AnimationPreview{CaptureAnimationStyle::hologram, false}.cycleLength()), 8.4);
    EXPECT_DOUBLE_EQ((AnimationPreview{CaptureAnimationStyle::hologram, true}.flightLength()), 0.25);
    EXPECT_DOUBLE_EQ(AnimationPreview::landingCard(AnimationPreview::draggedArea).height(), 56);
    EXPECT_NEAR(AnimationPreview::landingCard(AnimationPreview::window).height(), 87.4, 0.01);
    EXPECT_DOUBLE_EQ(AnimationPreview::landingCard(AnimationPreview::wholeScreen).height(), 70);
    EXPECT_EQ(AnimationPreview::landingCard(AnimationPreview::wholeScreen), QRectF(24, 406, 112, 70));
}

TEST(AnimationPreview, PhasesOfTheLoop) {
    const AnimationPreview preview{CaptureAnimationStyle::hologram, false};
    const double d = 1.2;
    EXPECT_EQ(preview.frame(8.4), preview.frame(0));
    EXPECT_EQ(preview.frame(0), AnimationPreview::Frame{});
    // Dragging out the area.
    const auto drag = preview.frame(0.7);
    ASSERT_TRUE(drag.overlay);
    EXPECT_TRUE(std::holds_alternative<AnimationPreview::Drag>(*drag.overlay));
    // The first flight starts at progress 0 and lands at 1.2 + d.
    const auto start = preview.frame(1.2);
    ASSERT_TRUE(start.flying);
    EXPECT_EQ(start.flying->layers, preview.flightLayers(AnimationPreview::draggedArea, 0));
    const auto landed = preview.frame(1.2 + d);
    EXPECT_FALSE(landed.flying);
    ASSERT_EQ(landed.landed.size(), 1u);
    // Hovering the window.
    const auto hover = preview.frame(2.1 + d + 0.3);
    ASSERT_TRUE(hover.overlay);
    const auto* h = std::get_if<AnimationPreview::Hover>(&*hover.overlay);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h->alpha, 70.0 / 255, 1e-12);
    // A negative time is the last hold: all three landed.
    const auto last = preview.frame(-0.1);
    EXPECT_EQ(last.landed.size(), 3u);
    EXPECT_FALSE(last.flying);
}

TEST(AnimationPreview, OnlyTheWholeScreenIsFullScreen) {
    const AnimationPreview preview{CaptureAnimationStyle::lift, false};
    // Lift grows at take-off for an area and shrinks for the whole screen.
    const auto area = preview.flightLayers(AnimationPreview::draggedArea, 0.2);
    const auto screen = preview.flightLayers(AnimationPreview::wholeScreen, 0.2);
    EXPECT_GT(area[0].as<AnimationLayer::Picture>()->box.width(), 452);
    EXPECT_LT(screen[0].as<AnimationLayer::Picture>()->box.width(), 800);
}

TEST(AnimationPreview, RendersTheStage) {
    QImage backdrop(800, 500, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(QColor(40, 90, 160));
    {
        QPainter p(&backdrop);
        p.fillRect(QRectF(161, 61, 478, 373), QColor(240, 240, 240));
        p.fillRect(QRectF(174, 132, 452, 160), QColor(250, 180, 60));
    }
    const AnimationPreview preview{CaptureAnimationStyle::polaroid, false};
    for (double t : {0.8, 1.7, 2.6, 4.2, 5.6, 7.0}) {
        const auto picture = preview.image(backdrop, t, 2);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->size(), QSize(1600, 1000));
        test::savePicture(*picture, QStringLiteral("animation-preview-%1").arg(int(t * 10)));
    }
    // During the drag the outside is dimmed.
    const auto drag = preview.image(backdrop, 1.1, 1);
    EXPECT_LT(drag->pixelColor(20, 20).blue(), 160 - 40);
}

TEST(AnimationPreview, FramesDrawnAgainOverTheSameBackdropMatchFreshOnes) {
    QImage backdrop(400, 250, QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(QColor(40, 90, 160));
    {
        QPainter p(&backdrop);
        p.fillRect(QRectF(80, 30, 240, 186), QColor(240, 240, 240));
        p.fillRect(QRectF(87, 66, 226, 80), QColor(250, 180, 60));
    }
    for (const auto style : {CaptureAnimationStyle::hologram, CaptureAnimationStyle::polaroid,
                             CaptureAnimationStyle::standard}) {
        const AnimationPreview preview{style, false};
        const double step = preview.cycleLength() / 23;
        for (int i = 0; i < 23; ++i) {
            const double t = i * step;
            const auto again = preview.image(backdrop, t, 0.5);
            const auto fresh = preview.image(backdrop.copy(), t, 0.5); // a new picture: nothing kept
            ASSERT_TRUE(again && fresh);
            EXPECT_TRUE(*again == *fresh) << "style " << int(style) << " at " << t;
        }
    }
}

} // namespace
} // namespace nembor
