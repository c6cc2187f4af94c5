#include "PictureProbe.h"

#include "platform/image/Scaling.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace nembor::image {
namespace {

using probe::pixel;

QImage checkerboard(QSize size, int cell) {
    QImage picture(size, pictureFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, ((x / cell + y / cell) % 2) ? 0xffffffffu : 0xff000000u);
    return picture;
}

TEST(Scaling, SizesRoundToWholePixels) {
    struct Case {
        QSize size;
        double scale;
        double aspect;
        QSize expected;
    };
    const Case cases[] = {
        {{1920, 1080}, 0.5, 1, {960, 540}},
        {{1001, 501}, 0.5, 1, {501, 251}},
        {{100, 100}, 0.5, 2, {100, 50}},
        {{100, 100}, 0.001, 1, {1, 1}},
        {{100, 100}, 0, 1, {}},
        {{100, 100}, -2, 1, {}},
        {{0, 100}, 1, 1, {}},
        {{10, 10}, std::nan(""), 1, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scaledSize(c.size, c.scale, c.aspect), c.expected) << c.scale;
}

TEST(Scaling, ReductionsAverageFineDetail) {
    // A one-pixel checkerboard reduced to a quarter turns mid-grey with both filters, instead of
    // aliasing into black or white patches.
    const QImage board = checkerboard(QSize(256, 128), 1);
    const QImage lanczos = lanczosScale(board, 0.25);
    const QImage area = areaResize(board, QSize(64, 32));
    ASSERT_EQ(lanczos.size(), QSize(64, 32));
    ASSERT_EQ(area.size(), QSize(64, 32));
    for (const QImage* result : {&lanczos, &area})
        for (const QPoint p : {QPoint(5, 5), QPoint(40, 20), QPoint(63, 31)})
            EXPECT_TRUE(probe::near(pixel(*result, p.x(), p.y()), {128, 128, 128, 255}, 6));
}

TEST(Scaling, LanczosKeepsPlainAreasAndValidAlpha) {
    // An opaque disc on transparency: Lanczos lobes ring at the edge, but no colour may exceed
    // alpha, and plain areas keep their colour.
    QImage disc = transparentPicture(QSize(300, 200));
    {
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 40, 10));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(50, 20, 200, 160));
    }
    for (const double scale : {0.37, 0.7, 1.6}) {
        const QImage scaled = lanczosScale(disc, scale);
        test::savePicture(scaled, QStringLiteral("lanczos-%1").arg(scale));
        EXPECT_TRUE(probe::validPremultiplied(scaled)) << scale;
        EXPECT_TRUE(
            probe::near(pixel(scaled, scaled.width() / 2, scaled.height() / 2), {250, 40, 10, 255}, 2));
        EXPECT_EQ(pixel(scaled, 0, 0)[3], 0);
    }
}

} // namespace
} // namespace nembor::image
