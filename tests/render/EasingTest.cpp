#include "model/Easing.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(Easing, SmootherstepClampsAndIsSymmetric) {
    EXPECT_EQ(smootherstep(-1), 0.0);
    EXPECT_EQ(smootherstep(2), 1.0);
    EXPECT_DOUBLE_EQ(smootherstep(0.5), 0.5);
    EXPECT_DOUBLE_EQ(smootherstep(0.25), 0.103515625);
}

TEST(Easing, BezierEndsAreExactAndMidpointOfSymmetricCurveIsHalf) {
    for (double x : {-0.5, 0.0})
        EXPECT_EQ(bezierEase(x, 0.42, 0, 0.58, 1), 0.0) << x;
    for (double x : {1.0, 1.5})
        EXPECT_EQ(bezierEase(x, 0.42, 0, 0.58, 1), 1.0) << x;
    EXPECT_NEAR(bezierEase(0.5, 0.42, 0, 0.58, 1), 0.5, 1e-9);
    // Ease in and out: slow at the ends, symmetric about the middle.
    EXPECT_LT(bezierEase(0.1, 0.42, 0, 0.58, 1), 0.1);
    EXPECT_NEAR(bezierEase(0.3, 0.42, 0, 0.58, 1) + bezierEase(0.7, 0.42, 0, 0.58, 1), 1.0, 1e-9);
}

TEST(Easing, BezierFindsTheCurveParameterForEveryProgress) {
    // The linear curve gives y = x; the other curves must land on the point of the curve whose X
    // is the progress, also where Newton's method meets a flat slope (x1 = 0 at the start).
    const double curves[][4] = {
        {0, 0, 1, 1}, {0.45, 0, 0.15, 1}, {0.42, 0, 0.58, 1}, {0, 0, 0, 1}, {1, 0, 1, 0}};
    for (const auto& c : curves) {
        for (int i = 1; i < 100; ++i) {
            const double x = i / 100.0;
            const double y = bezierEase(x, c[0], c[1], c[2], c[3]);
            if (c[0] == 0 && c[1] == 0 && c[2] == 1 && c[3] == 1) {
                EXPECT_NEAR(y, x, 1e-9);
            }
            // Solve X(u) = x independently by bisection and compare Y(u).
            double lo = 0, hi = 1;
            for (int k = 0; k < 200; ++k) {
                const double u = (lo + hi) / 2, v = 1 - u;
                const double X = 3 * u * v * v * c[0] + 3 * u * u * v * c[2] + u * u * u;
                (X < x ? lo : hi) = u;
            }
            const double u = (lo + hi) / 2, v = 1 - u;
            const double expected = 3 * u * v * v * c[1] + 3 * u * u * v * c[3] + u * u * u;
            EXPECT_NEAR(y, expected, 1e-6) << "x " << x << " curve " << c[0] << "," << c[2];
        }
    }
}

double springPeak(double b) {
    double peak = 0;
    for (int i = 0; i <= 10000; ++i)
        peak = std::max(peak, springEase(i / 10000.0, b));
    return peak;
}

TEST(Easing, SpringOvershootsByItsAmountAndLandsOnOne) {
    EXPECT_EQ(springEase(0.5, 0), smootherstep(0.5));
    EXPECT_EQ(springEase(0.3, 0.001), smootherstep(0.3));
    EXPECT_NE(springEase(0.3, 0.0011), smootherstep(0.3));
    for (double b : {0.0, 0.001, 0.0011, 0.01, 0.2, 0.35, 0.6, 0.9, 5.0}) {
        EXPECT_EQ(springEase(0, b), 0.0) << b;
        EXPECT_DOUBLE_EQ(springEase(1, b), 1.0) << b;
        EXPECT_DOUBLE_EQ(springEase(1.7, b), 1.0) << b;
    }
    EXPECT_NEAR(springPeak(0.2), 1.2, 0.02);
    EXPECT_NEAR(springPeak(0.6), 1.6, 0.05);
    EXPECT_LE(springPeak(0.01), 1.0 + 1e-12);
    for (double t : {0.1, 0.25, 0.5, 0.8})
        EXPECT_EQ(springEase(t, 0.9), springEase(t, 0.6)) << t;
}

} // namespace
} // namespace nembor
