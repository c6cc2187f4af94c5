// The step flight's panel and pacing, on a clock and a desktop set by the test.
#include "recording/StepFlight.h"

#include "platform/capture/OwnOverlays.h"
#include "platform/core/MonotonicClock.h"
#include "platform/input/CompositingManager.h"
#include "platform/widgets/OverlayPanel.h"

#include <QCoreApplication>
#include <QWindow>

#include <gtest/gtest.h>

namespace nembor {
namespace {

const QRectF screen(0, 0, 1920, 1080);

class StepFlightTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = StepFlight::environment();
        StepFlight::Environment& env = StepFlight::environment();
        env.clock = [this] { return now; };
        env.reducedMotion = [this] { return reduced; };
        env.canShowOverlays = [this] { return canShow; };
        env.screens = [] { return std::vector<QRectF>{screen}; };
        env.mainScreen = [] { return std::optional<QRectF>(screen); };
        picture = QImage(320, 180, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::red);
    }
    void TearDown() override {
        // A flight still in the air lands at its next tick and ends at the one after.
        for (int round = 0; round < 3; ++round) {
            now += 100;
            for (StepFlight* flight : StepFlight::active())
                flight->tick();
        }
        EXPECT_TRUE(StepFlight::active().empty());
        QCoreApplication::processEvents();
        StepFlight::environment() = saved;
        OwnOverlays::reset();
    }

    static bool drewSomething(const OverlayPanel& panel) {
        const QImage& drawn = panel.picture();
        for (int y = 0; y < drawn.height(); y += 4)
            for (int x = 0; x < drawn.width(); x += 4)
                if (qAlpha(drawn.pixel(x, y)) > 0) return true;
        return false;
    }

    StepFlight::Environment saved;
    double now = 50;
    bool reduced = false;
    bool canShow = true;
    QImage picture;
};

TEST_F(StepFlightTest, NoFlightForStandardATinyAreaOrWithoutCompositing) {
    StepFlight::start(CaptureAnimationStyle::standard, picture, std::nullopt, screen);
    StepFlight::start(CaptureAnimationStyle::shrink, picture, std::nullopt, QRectF(10, 10, 300, 4));
    canShow = false;
    StepFlight::start(CaptureAnimationStyle::shrink, picture, std::nullopt, screen);
    EXPECT_TRUE(StepFlight::active().empty());
}

TEST_F(StepFlightTest, AFlightDrawsInAClickThroughPanelOverItsPathThenRestsFadesAndEnds) {
    StepFlight::start(CaptureAnimationStyle::shrink, picture, std::nullopt, QRectF(100, 100, 400, 300));
    ASSERT_EQ(StepFlight::active().size(), 1u);
    StepFlight* flight = StepFlight::active()[0];
    // Source and card (24, 972, 112, 84) grown by 260 points and cut to the screen.
    EXPECT_EQ(flight->canvas(), QRect(0, 0, 760, 1080));
    EXPECT_EQ(flight->scale(), 1);
    const OverlayPanel& panel = flight->panel();
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.geometry(), QRect(0, 0, 760, 1080));
    const Qt::WindowFlags flags = panel.window()->flags();
    for (Qt::WindowType wanted :
         {Qt::WindowTransparentForInput, Qt::FramelessWindowHint, Qt::WindowDoesNotAcceptFocus,
          Qt::WindowStaysOnTopHint, Qt::X11BypassWindowManagerHint})
        EXPECT_TRUE(flags.testFlag(wanted)) << wanted;
    EXPECT_TRUE(OwnOverlays::coveredAt(monotonicSeconds())) << "step pictures leave the panel out";
    ASSERT_TRUE(flight->lastFrame());
    EXPECT_EQ(flight->lastFrame()->phase, StepFlightTimeline::Phase::flying);
    EXPECT_EQ(panel.picture().size(), QSize(760, 1080));
    EXPECT_TRUE(drewSomething(panel)) << "the first frame is drawn before the panel shows";

    const struct {
        double at;
        StepFlightTimeline::Phase phase;
    } steps[] = {{0.3, StepFlightTimeline::Phase::flying},
                 {0.56, StepFlightTimeline::Phase::landing},
                 {0.8, StepFlightTimeline::Phase::landed},
                 {1.05, StepFlightTimeline::Phase::fading}};
    for (const auto& s : steps) {
        now = 50 + s.at;
        flight->tick();
        EXPECT_EQ(flight->lastFrame()->phase, s.phase) << s.at;
    }
    now = 50 + 1.2;
    flight->tick();
    EXPECT_TRUE(StepFlight::active().empty());
}

TEST_F(StepFlightTest, ANewFlightLandsTheOneInTheAirAndBothShow) {
    StepFlight::start(CaptureAnimationStyle::polaroid, picture, std::nullopt, QRectF(100, 100, 400, 300));
    now += 0.3;
    StepFlight::active()[0]->tick();
    StepFlight::start(CaptureAnimationStyle::polaroid, picture, QRectF(800, 20, 300, 40), screen);
    const auto flights = StepFlight::active();
    ASSERT_EQ(flights.size(), 2u);
    EXPECT_EQ(flights[0]->lastFrame()->phase, StepFlightTimeline::Phase::landing);
    EXPECT_EQ(flights[1]->lastFrame()->phase, StepFlightTimeline::Phase::flying);
    EXPECT_TRUE(flights[0]->panel().isVisible() && flights[1]->panel().isVisible());
    EXPECT_EQ(flights[1]->canvas(), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(flights[1]->timeline().scene.card, QRectF(894, 68, 112, 63)) << "below the bar near the top";
}

TEST_F(StepFlightTest, ReducedMotionFadesInOnTheCard) {
    reduced = true;
    StepFlight::start(CaptureAnimationStyle::hologram, picture, std::nullopt, screen);
    ASSERT_EQ(StepFlight::active().size(), 1u);
    StepFlight* flight = StepFlight::active()[0];
    EXPECT_TRUE(flight->timeline().reduced);
    EXPECT_EQ(flight->lastFrame()->layers, reducedMotionLayers(flight->timeline().scene, 0));
    now += 0.25;
    flight->tick();
    EXPECT_EQ(flight->lastFrame()->phase, StepFlightTimeline::Phase::landing);
}

TEST(CompositingManager, APlainXServerHasNoneSoNoFlightWouldShow) {
    // The test display is a bare Xvfb: nothing owns the compositing manager's selection.
    EXPECT_FALSE(hasCompositingManager());
}

} // namespace
} // namespace nembor
