#include "render/TransitionWindow.h"

#include "model/Easing.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace nembor {
namespace {

using T = CutTransition;
constexpr int W = 160, H = 90;

QImage solid(QColor color, int width = W, int height = H) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

// Red rising from left to right, green from top to bottom: every pixel tells where it came from.
QImage ramp(int width = W, int height = H) {
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 60));
    return picture;
}

const QImage red = solid(Qt::red);
const QImage blue = solid(Qt::blue);

bool near(QRgb pixel, QRgb expected, int tolerance = 2) {
    return std::abs(qRed(pixel) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance &&
           std::abs(qAlpha(pixel) - qAlpha(expected)) <= tolerance;
}

// Counts pixels that are mostly red (the outgoing picture) in a part of the picture.
int reddish(const QImage& picture, QRect area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) > 150 && qBlue(p) < 100) ++count;
        }
    return count;
}

TEST(TransitionDrawing, PlainTransitionsAtTheirEdges) {
    struct Case {
        const char* what;
        T transition;
        double p;
        QPoint at;
        QRgb expected;
    };
    const QRgb mid = qRgba(128, 0, 127, 255);
    const Case cases[] = {
        {"none just before half", T::none, 0.49, {80, 45}, qRgb(255, 0, 0)},
        {"none at half shows the incoming picture", T::none, 0.5, {80, 45}, qRgb(0, 0, 255)},
        {"fade at 0", T::fade, 0, {80, 45}, qRgb(255, 0, 0)},
        {"fade midpoint", T::fade, 0.5, {80, 45}, mid},
        {"fade at 1", T::fade, 1, {80, 45}, qRgb(0, 0, 255)},
        {"zoom midpoint blends evenly", T::zoom, 0.5, {80, 45}, mid},
        {"zoom before the cross-fade", T::zoom, 0.4, {5, 5}, qRgb(255, 0, 0)},
        {"slide halves: outgoing on the left", T::slide, 0.5, {40, 45}, qRgb(255, 0, 0)},
        {"slide halves: incoming on the right", T::slide, 0.5, {120, 45}, qRgb(0, 0, 255)},
        {"slide at 1", T::slide, 1, {0, 0}, qRgb(0, 0, 255)},
        {"progress beyond 1 counts as 1", T::fade, 3, {80, 45}, qRgb(0, 0, 255)},
    };
    for (const Case& c : cases) {
        const QImage picture = TransitionWindow::draw(red, blue, c.transition, c.p, W, H);
        ASSERT_EQ(picture.size(), QSize(W, H)) << c.what;
        EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied) << c.what;
        const QRgb got = picture.pixel(c.at);
        EXPECT_TRUE(near(got, c.expected)) << c.what << ": " << std::hex << got << " expected " << c.expected;
    }
    // Mixing two opaque pictures stays exactly opaque at every step of every kind, not nearly.
    for (const T kind : {T::none, T::fade, T::zoom, T::slide})
        for (int step = 0; step <= 20; ++step) {
            const QImage picture = TransitionWindow::draw(ramp(), red, kind, step / 20.0, W, H);
            for (int y = 0; y < H; y += 7)
                for (int x = 0; x < W; x += 5)
                    ASSERT_EQ(qAlpha(picture.pixel(x, y)), 255)
                        << int(kind) << " " << step << " " << x << "," << y;
        }
    test::savePicture(TransitionWindow::draw(ramp(), blue, T::slide, 0.3, W, H),
                      QStringLiteral("transition-slide"));
}

TEST(TransitionDrawing, FramedToTheOutputSize) {
    // Larger pictures are cut to the frame; a missing picture counts as transparent; a fractional
    // size rounds; an empty size draws nothing.
    const QImage big = solid(Qt::red, 300, 200);
    EXPECT_EQ(TransitionWindow::draw(big, blue, T::fade, 0.3, W, H).size(), QSize(W, H));
    EXPECT_EQ(TransitionWindow::draw(big, big, T::none, 0, 159.6, 89.5).size(), QSize(160, 90));
    EXPECT_EQ(qAlpha(TransitionWindow::draw(red, QImage(), T::none, 0.7, W, H).pixel(3, 3)), 0);
    EXPECT_TRUE(TransitionWindow::draw(red, blue, T::fade, 0.5, 0, H).isNull());
    EXPECT_TRUE(TransitionWindow::draw(red, blue, T::slide, 0.5, W, std::nan("")).isNull());

    // The slide runs over opaque black where neither picture is.
    const QImage slid = TransitionWindow::draw(QImage(), blue, T::slide, 0.25, W, H);
    EXPECT_EQ(slid.pixel(10, 45), qRgba(0, 0, 0, 255));
    EXPECT_EQ(slid.pixel(W - 1, 45), qRgba(0, 0, 255, 255));
}

TEST(TransitionDrawing, ZoomGrowsAboutTheCentreAndSettles) {
    const QImage a = ramp();
    const QImage b = ramp().mirrored(true, false);
    // At the ends the pictures are untouched.
    EXPECT_EQ(TransitionWindow::draw(a, b, T::zoom, 0, W, H), a);
    EXPECT_EQ(TransitionWindow::draw(a, b, T::zoom, 1, W, H), b);

    // At 0.3 the outgoing picture is scaled by 1 + 0.3 × (0.3 / 0.58)² about the centre: what
    // lies left of the centre shows content from nearer the centre (more red), what lies
    // right of it from nearer the centre too (less red); the middle stays.
    const QImage zoomed = TransitionWindow::draw(a, b, T::zoom, 0.3, W, H);
    test::savePicture(zoomed, QStringLiteral("transition-zoom-0.3"));
    EXPECT_GT(qRed(zoomed.pixel(10, 45)), qRed(a.pixel(10, 45)) + 4);
    EXPECT_LT(qRed(zoomed.pixel(150, 45)), qRed(a.pixel(150, 45)) - 4);
    EXPECT_GT(qGreen(zoomed.pixel(80, 5)), qGreen(a.pixel(80, 5)) + 4);
    EXPECT_NEAR(qRed(zoomed.pixel(80, 45)), qRed(a.pixel(80, 45)), 3);
    EXPECT_EQ(qAlpha(zoomed.pixel(0, 0)), 255); // the edges are repeated, not transparent

    // Still zoomed in when the incoming picture takes over at 0.7: its right edge (dark) is
    // pushed out of the frame.
    const QImage settling = TransitionWindow::draw(a, b, T::zoom, 0.7, W, H);
    EXPECT_GT(qRed(settling.pixel(150, 45)), qRed(b.pixel(150, 45)) + 4);
}

TEST(TransitionDrawing, CaptureTransitionsFlyTheOutgoingFrameOverTheIncomingOne) {
    const T transitions[] = {T::flip, T::shatter, T::shutter, T::genie, T::polaroid, T::hologram};
    const QRect whole(0, 0, W, H);
    for (const T transition : transitions) {
        const QString name = QString::fromLatin1(jsonText(transition));
        // At the start the outgoing frame covers the incoming one.
        const QImage start = TransitionWindow::draw(red, blue, transition, 0, W, H);
        ASSERT_EQ(start.size(), QSize(W, H)) << name.toStdString();
        EXPECT_GT(reddish(start, whole), W * H * 9 / 10) << name.toStdString();
        // At the end only the incoming frame is left.
        EXPECT_EQ(TransitionWindow::draw(red, blue, transition, 1, W, H), blue) << name.toStdString();

        const QImage middle = TransitionWindow::draw(ramp(), blue, transition, 0.5, W, H);
        test::savePicture(middle, QStringLiteral("transition-%1-0.5").arg(name));
        EXPECT_NE(middle, blue) << name.toStdString();
    }

    // Drawing over the incoming picture never changes the caller's picture.
    EXPECT_EQ(blue.pixel(80, 45), qRgb(0, 0, 255));

    // The thumbnail lands at the lower left of the picture (top-left rows: the bottom rows).
    for (const T transition : {T::flip, T::genie, T::polaroid}) {
        const QImage late = TransitionWindow::draw(red, blue, transition, 0.75, W, H);
        test::savePicture(
            late, QStringLiteral("transition-%1-0.75").arg(QString::fromLatin1(jsonText(transition))));
        EXPECT_GT(reddish(late, QRect(0, H / 2, W / 2, H / 2)), reddish(late, QRect(0, 0, W / 2, H / 2)) + 20)
            << jsonText(transition);
    }
}

} // namespace
} // namespace nembor
