#include "render/CaptureAnimationScene.h"
#include "render/TransitionLayers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace nembor {
namespace {

const CaptureAnimationScene scene{QRectF(100, 50, 400, 300), QRectF(24, 400, 112, 84), 1, false};

void expectRect(const QRectF& actual, const QRectF& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

TEST(CaptureAnimationScene, StandardHasNoLayersAndReducedMotionFadesOnTheCard) {
    for (double x : {0.0, 0.5, 1.0})
        EXPECT_TRUE(layers(CaptureAnimationStyle::standard, scene, x).empty());
    const auto half = reducedMotionLayers(scene, 0.5);
    ASSERT_EQ(half.size(), 1u);
    const auto* p = half[0].as<AnimationLayer::Picture>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->box, scene.card);
    EXPECT_DOUBLE_EQ(p->opacity, 0.5);
    EXPECT_DOUBLE_EQ(p->shadow, 0.5);
    EXPECT_FALSE(p->darkens);
    EXPECT_DOUBLE_EQ(reducedMotionLayers(scene, 2)[0].as<AnimationLayer::Picture>()->opacity, 1);
}

TEST(CaptureAnimationScene, ShrinkStartsAtTheSourceAndLandsOnTheCard) {
    const auto first = layers(CaptureAnimationStyle::shrink, scene, 0);
    const auto* start = first[0].as<AnimationLayer::Picture>();
    expectRect(start->box, scene.source);
    EXPECT_EQ(start->radius, 6);
    EXPECT_EQ(start->card, 0);
    EXPECT_EQ(start->shadow, 0);
    const auto last = layers(CaptureAnimationStyle::shrink, scene, 1.5);
    const auto* end = last[0].as<AnimationLayer::Picture>();
    expectRect(end->box, scene.card);
    EXPECT_NEAR(end->card, 1, 1e-12);
    EXPECT_NEAR(end->inset, 4, 1e-12);
}

TEST(CaptureAnimationScene, StyleCasesAtChosenProgress) {
    // Flash and arc: a flat picture and a fading flash.
    const auto flash = layers(CaptureAnimationStyle::flashArc, scene, 0.1);
    ASSERT_EQ(flash.size(), 2u);
    EXPECT_NEAR(flash[1].as<AnimationLayer::Flash>()->alpha, 230.0 / 255 * (1 - 0.1 / 0.18), 1e-12);
    // Flip half way shows the back at full width.
    const auto flip = layers(CaptureAnimationStyle::flip, scene, 0.5);
    ASSERT_EQ(flip.size(), 1u);
    const auto* back = flip[0].as<AnimationLayer::Back>();
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->box.width(), (400 + 112) / 2.0, 1e-9);
    // Genie at the end: 80 strips on the card and the landed picture on top.
    const auto genie = layers(CaptureAnimationStyle::genie, scene, 1);
    ASSERT_EQ(genie.size(), 81u);
    for (int i = 0; i < 80; ++i) {
        const auto* tile = genie[size_t(i)].as<AnimationLayer::Tile>();
        EXPECT_NEAR(tile->center.x(), scene.card.center().x(), 1e-9);
        EXPECT_NEAR(tile->size.width(), scene.card.width(), 1e-9);
    }
    EXPECT_NEAR(genie[80].as<AnimationLayer::Picture>()->card, 1, 1e-12);
    // Shatter at the end: 48 unturned tiles in their card cells, the picture on top.
    const auto shatter = layers(CaptureAnimationStyle::shatter, scene, 1);
    ASSERT_EQ(shatter.size(), 49u);
    for (int i = 0; i < 48; ++i) {
        const auto* tile = shatter[size_t(i)].as<AnimationLayer::Tile>();
        EXPECT_NEAR(tile->angle, 0, 1e-9);
        EXPECT_NEAR(tile->center.x(), scene.card.left() + (i % 8 + 0.5) * scene.card.width() / 8, 1e-9);
        EXPECT_NEAR(tile->center.y(), scene.card.top() + (i / 8 + 0.5) * scene.card.height() / 6, 1e-9);
    }
    ASSERT_TRUE(shatter[48].as<AnimationLayer::Picture>());
    // Hologram just after 0.7: picture above the scan line, hologram, beam.
    const auto holo = layers(CaptureAnimationStyle::hologram, scene, 0.71);
    ASSERT_EQ(holo.size(), 3u);
    EXPECT_NEAR(*holo[0].as<AnimationLayer::Picture>()->visibleAbove,
                scene.card.top() + 0.01 / 0.3 * scene.card.height(), 1e-9);
    ASSERT_TRUE(holo[1].as<AnimationLayer::Hologram>());
    ASSERT_TRUE(holo[2].as<AnimationLayer::Beam>());
    // Trail: three faint ghosts under the shrink picture.
    const auto trail = layers(CaptureAnimationStyle::trail, scene, 0.5);
    ASSERT_EQ(trail.size(), 4u);
    EXPECT_NEAR(trail[0].as<AnimationLayer::Picture>()->opacity, 0.0504, 1e-12);
    EXPECT_NEAR(trail[2].as<AnimationLayer::Picture>()->opacity, 0.1368, 1e-12);
    EXPECT_EQ(trail[3], layers(CaptureAnimationStyle::shrink, scene, 0.5)[0]);
    // Lift and card shrink at take-off for a whole screen and grow otherwise.
    CaptureAnimationScene full = scene;
    full.isFullScreen = true;
    const auto width = [](CaptureAnimationStyle style, const CaptureAnimationScene& sc) {
        return layers(style, sc, 0.2)[0].as<AnimationLayer::Picture>()->box.width();
    };
    EXPECT_GT(width(CaptureAnimationStyle::lift, scene), 400);
    EXPECT_LT(width(CaptureAnimationStyle::lift, full), 400);
    EXPECT_GT(width(CaptureAnimationStyle::card, scene), 400);
    EXPECT_LT(width(CaptureAnimationStyle::card, full), 400);
    // Polaroid settles without a turn; shutter ends with a ring.
    const auto polaroid = layers(CaptureAnimationStyle::polaroid, scene, 1);
    EXPECT_NEAR(polaroid[0].as<AnimationLayer::Photo>()->angle, 0, 1e-9);
    EXPECT_TRUE(layers(CaptureAnimationStyle::shutter, scene, 0.95).back().as<AnimationLayer::Ring>());
}

TEST(CaptureAnimationScene, HologramHashIsAStableFraction) {
    EXPECT_EQ(hologramHash(3, 7), hologramHash(3, 7));
    EXPECT_NE(hologramHash(3, 7), hologramHash(4, 7));
    for (std::uint64_t n = 0; n < 50; ++n)
        for (std::uint64_t j = 0; j < 19; ++j) {
            const double h = hologramHash(n, j);
            EXPECT_GE(h, 0);
            EXPECT_LT(h, 1);
        }
    for (double o : hologramGlitchOffsets(5, 0.5, 2))
        EXPECT_EQ(o, 0);
    int moved = 0;
    for (double o : hologramGlitchOffsets(5, 10, 2)) {
        EXPECT_EQ(std::fmod(o, 2), 0);
        EXPECT_LE(o, 18);
        moved += o > 0;
    }
    EXPECT_GT(moved, 0);
}

TEST(TransitionLayers, ThumbnailSceneAndFades) {
    const CaptureAnimationScene s = transitionScene(1920, 1080);
    EXPECT_DOUBLE_EQ(s.unit, 2.16);
    expectRect(s.card, QRectF(51.84, 892.08, 241.92, 136.08), 1e-9);
    // Square corners at the start.
    for (CaptureAnimationStyle style :
         {CaptureAnimationStyle::genie, CaptureAnimationStyle::polaroid, CaptureAnimationStyle::flip,
          CaptureAnimationStyle::shutter, CaptureAnimationStyle::shatter}) {
        for (const AnimationLayer& l : transitionLayers(style, 1920, 1080, 0)) {
            if (const auto* p = l.as<AnimationLayer::Picture>()) {
                EXPECT_EQ(p->radius, 0);
            }
            if (const auto* p = l.as<AnimationLayer::Photo>()) {
                EXPECT_EQ(p->radius, 0);
            }
        }
        // Fully transparent at the end.
        for (const AnimationLayer& l : transitionLayers(style, 1920, 1080, 1)) {
            if (const auto* p = l.as<AnimationLayer::Picture>()) {
                EXPECT_NEAR(p->opacity, 0, 1e-9);
            }
            if (const auto* p = l.as<AnimationLayer::Photo>()) {
                EXPECT_NEAR(p->opacity, 0, 1e-9);
            }
            if (const auto* p = l.as<AnimationLayer::Ring>()) {
                EXPECT_NEAR(p->alpha, 0, 1e-9);
            }
            EXPECT_FALSE(l.as<AnimationLayer::Iris>());
        }
    }
    // An iris fades into an invisible flash.
    const AnimationLayer iris = AnimationLayer::Iris{QRectF(0, 0, 10, 10), QPointF(5, 5), 2};
    EXPECT_EQ(iris.fadedBy(0.5), iris);
    EXPECT_EQ(iris.fadedBy(0), AnimationLayer(AnimationLayer::Flash{QRectF(0, 0, 10, 10), 0}));
    // The hologram at 0.3: the whole frame shaded, the scan line at the top.
    const auto holo = transitionLayers(CaptureAnimationStyle::hologram, 1920, 1080, 0.3);
    ASSERT_EQ(holo.size(), 3u);
    EXPECT_EQ(holo[0].as<AnimationLayer::Shade>()->rect, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(holo[2].as<AnimationLayer::Beam>()->from, QPointF(0, 0));
}

TEST(TransitionLayers, Entrances) {
    const QRectF r(200, 100, 300, 200);
    for (Entrance e : {Entrance::none, Entrance::lift, Entrance::card, Entrance::flip, Entrance::polaroid,
                       Entrance::hologram}) {
        const auto done = entranceLayers(e, r, 1000, 500, e == Entrance::none ? 0.3 : 1);
        ASSERT_EQ(done.size(), 1u);
        const auto* p = done[0].as<AnimationLayer::Picture>();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->box, r);
        EXPECT_EQ(p->radius, 0);
        EXPECT_EQ(p->opacity, 1);
        EXPECT_FALSE(p->darkens);
    }
    // Lift at 0.1: moved down by 0.06 H, about 1.034 ×, opacity about 0.84.
    const auto lifting = entranceLayers(Entrance::lift, r, 1000, 500, 0.1);
    const auto* lift = lifting[0].as<AnimationLayer::Picture>();
    const double a = 1 - std::pow(1 - 0.1 / 0.22, 3);
    EXPECT_NEAR(lift->opacity, a, 1e-12);
    EXPECT_NEAR(lift->box.center().y(), r.center().y() + 30, 1e-9);
    EXPECT_NEAR(lift->box.width() / r.width(), 1 + 0.04 * a, 1e-12);
    // The polaroid lands bare.
    const auto landing = entranceLayers(Entrance::polaroid, r, 1000, 500, 0.9999);
    const auto* photo = landing[0].as<AnimationLayer::Photo>();
    EXPECT_NEAR(photo->card, 0, 1e-3);
    EXPECT_NEAR(photo->border, 0, 1e-3);
    EXPECT_NEAR(photo->radius, 0, 1e-3);
    // Hologram at 0.65: picture above the middle, hologram lines below it.
    const auto holo = entranceLayers(Entrance::hologram, r, 1000, 500, 0.65);
    ASSERT_EQ(holo.size(), 3u);
    EXPECT_NEAR(*holo[0].as<AnimationLayer::Picture>()->visibleAbove, r.top() + 0.5 * r.height(), 1e-9);
    EXPECT_NEAR(holo[1].as<AnimationLayer::Hologram>()->visibleFrom, r.top() + 0.5 * r.height(), 1e-9);
    // Negative progress counts as 0.
    EXPECT_EQ(entranceLayers(Entrance::card, r, 1000, 500, -1),
              entranceLayers(Entrance::card, r, 1000, 500, 0));
}

} // namespace
} // namespace nembor
