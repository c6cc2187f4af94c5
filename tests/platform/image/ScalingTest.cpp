#include "PictureProbe.h"

#include "platform/image/EdgeEnergy.h"
#include "platform/image/LanczosReduce.h"
#include "platform/image/Scaling.h"
#include "platform/image/Yuv420.h"
#include "support/PictureCompare.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace nembor::image {
namespace {

using probe::pixel;
using probe::solid;

QImage checkerboard(QSize size, int cell) {
    QImage picture(size, pictureFormat);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, ((x / cell + y / cell) % 2) ? 0xffffffffu : 0xff000000u);
    return picture;
}

TEST(Scaling, EnlargementsByTwoAndFourAreTheLibrarys) {
    // Pictures of every byte value enlarged by 2 and 4 (the frame sizes of motion blur drawn small,
    // and small pictures whose edges are most of them), and sizes the vectorised path leaves to
    // the library: byte for byte the library's bilinear enlargement.
    std::mt19937 random(7);
    struct Case {
        QSize from, to;
    };
    for (const Case& c : {Case{{960, 540}, {1920, 1080}}, Case{{480, 270}, {1920, 1080}},
                          Case{{8, 3}, {16, 6}}, Case{{2, 2}, {8, 8}}, Case{{24, 1}, {96, 4}},
                          Case{{5, 3}, {10, 6}}, Case{{8, 8}, {24, 24}}, Case{{8, 4}, {16, 12}}}) {
        SCOPED_TRACE(testing::Message() << c.from.width() << "x" << c.from.height() << " to " << c.to.width()
                                        << "x" << c.to.height());
        QImage picture(c.from, pictureFormat);
        for (int y = 0; y < picture.height(); ++y)
            for (int i = 0; i < 4 * picture.width(); ++i)
                picture.scanLine(y)[i] = uchar(random());
        const QImage enlarged = areaResize(picture, c.to);
        const QImage expected = detail::libraryAreaResize(picture, c.to);
        ASSERT_EQ(enlarged.size(), c.to);
        int differing = 0;
        for (int y = 0; y < c.to.height(); ++y)
            differing += std::memcmp(enlarged.constScanLine(y), expected.constScanLine(y),
                                     4 * std::size_t(c.to.width())) != 0;
        EXPECT_EQ(differing, 0) << "rows differ";
    }
}

TEST(Scaling, ResizingIntoAKeptPictureReusesItsMemory) {
    // Enlargements by 4 (vectorised) and by other factors, a reduction and the same size, each
    // twice into one kept picture: the bytes of areaResize, the second time in the same memory.
    std::mt19937 random(11);
    QImage source(96, 54, pictureFormat);
    for (int y = 0; y < source.height(); ++y)
        for (int i = 0; i < 4 * source.width(); ++i)
            source.scanLine(y)[i] = uchar(random());
    for (const QSize size : {QSize(384, 216), QSize(250, 141), QSize(40, 20), QSize(96, 54)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage expected = areaResize(source, size);
        QImage into;
        areaResize(source, size, into);
        const uchar* const memory = into.constBits();
        into.fill(Qt::red);
        areaResize(source, size, into);
        EXPECT_EQ(into.constBits(), memory);
        EXPECT_EQ(into, expected);
    }
    // A kept picture that another holder shares is left to it.
    QImage into;
    areaResize(source, QSize(384, 216), into);
    const QImage other = into;
    const QImage before = other.copy();
    areaResize(checkerboard(QSize(96, 54), 3), QSize(384, 216), into);
    EXPECT_EQ(other, before);
    EXPECT_NE(into.constBits(), other.constBits());
    // Nothing to resize gives nothing.
    areaResize(QImage(), QSize(8, 8), into);
    EXPECT_TRUE(into.isNull());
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
    // A one-pixel checkerboard reduced to a quarter turns mid-grey with every filter, instead of
    // aliasing into black or white patches.
    const QImage board = checkerboard(QSize(256, 128), 1);
    const QImage lanczos = lanczosScale(board, 0.25);
    const QImage area = areaResize(board, QSize(64, 32));
    QImage part;
    scaledPart(board, 0.25, QRect(0, 0, 64, 32), part);
    ASSERT_EQ(lanczos.size(), QSize(64, 32));
    ASSERT_EQ(area.size(), QSize(64, 32));
    for (const QImage* result : {&lanczos, &area, static_cast<const QImage*>(&part)})
        for (const QPoint p : {QPoint(5, 5), QPoint(40, 20), QPoint(63, 31)})
            EXPECT_TRUE(probe::near(pixel(*result, p.x(), p.y()), {128, 128, 128, 255}, 6));
}

// An opaque red disc on transparency.
QImage redDisc(QSize size) {
    QImage disc = transparentPicture(size);
    {
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 40, 10));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(50, 20, 200, 160));
    }
    return disc;
}

TEST(Scaling, LanczosKeepsPlainAreasAndValidAlpha) {
    // An opaque disc on transparency: Lanczos lobes ring at the edge, but no colour may exceed
    // alpha, and plain areas keep their colour.
    const QImage disc = redDisc(QSize(300, 200));
    for (const double scale : {0.37, 0.7, 1.6}) {
        const QImage scaled = lanczosScale(disc, scale);
        test::savePicture(scaled, QStringLiteral("lanczos-%1").arg(scale));
        EXPECT_TRUE(probe::validPremultiplied(scaled)) << scale;
        EXPECT_TRUE(
            probe::near(pixel(scaled, scaled.width() / 2, scaled.height() / 2), {250, 40, 10, 255}, 2));
        EXPECT_EQ(pixel(scaled, 0, 0)[3], 0);
    }
}

// A screen's worth of small text and hairlines on white, the detail a reduction must keep crisp.
QImage textPicture(QSize size) {
    QImage picture = solid(size, Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 40));
    for (int y = 16; y < size.height(); y += 19)
        painter.drawText(4 + y % 7, y,
                         QStringLiteral("Edited today · Project %1 — New Export Archive").arg(y));
    painter.setPen(QColor(200, 200, 210));
    for (int x = 3; x < size.width(); x += 37)
        painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, size.height()));
    return picture;
}

bool sameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

TEST(Scaling, EdgeEnergyMeasuresSteps) {
    // A black-to-white step across the area: the two columns beside it have a gradient of 4.
    QImage step = solid(QSize(40, 20), Qt::black);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            step.setPixel(x, y, 0xffffffffu);
    EXPECT_NEAR(edgeEnergy(step, QRect(10, 5, 20, 10)), 2 * 4.0 / 20, 1e-6);
    EXPECT_EQ(edgeEnergy(solid(QSize(40, 20), Qt::gray), QRect(0, 0, 40, 20)), 0);
    EXPECT_EQ(edgeEnergy(step, QRect(100, 100, 10, 10)), 0);
}

TEST(Scaling, ReducedPartsAreAsCrispAsLanczos) {
    // Text reduced by the strong scales a screen takes on a background is close to what
    // lanczosResize makes of it (its filter in one pass, with two or three lobes instead of four),
    // keeps more of its edges than area averaging does, and a part is the same pixels wherever it
    // is cut from.
    const QImage text = textPicture(QSize(1203, 641));
    for (const double scale : {0.31, 0.48, 0.5, 0.62, 0.74}) {
        SCOPED_TRACE(scale);
        const QSize size = scaledSize(text.size(), scale);
        QImage whole;
        scaledPart(text, scale, QRect(QPoint(0, 0), size), whole);
        ASSERT_EQ(whole.size(), size);
        const QImage area = areaResize(text, size);
        test::savePicture(whole, QStringLiteral("reduced-text-%1").arg(scale));
        EXPECT_GE(edgeEnergy(whole, whole.rect()), edgeEnergy(area, area.rect()));
        const QRect inner(size.width() / 3, size.height() / 4, size.width() / 3, size.height() / 2);
        QImage part;
        scaledPart(text, scale, inner, part);
        EXPECT_TRUE(sameBytes(part, whole.copy(inner)));
    }
    // At scales that make whole sizes (so that both place every pixel alike), with and without
    // the area averaging before the Lanczos taps.
    const QImage exact = textPicture(QSize(1200, 800));
    for (const double scale : {0.25, 0.35, 0.45, 0.5, 0.6}) {
        SCOPED_TRACE(scale);
        const QSize size = scaledSize(exact.size(), scale);
        QImage whole;
        scaledPart(exact, scale, QRect(QPoint(0, 0), size), whole);
        EXPECT_GE(test::comparePictures(whole, lanczosResize(exact, size)).psnr, 35.0);
    }
}

TEST(Scaling, PhaseMovesTheReducedPixelGrid) {
    // A black-to-white step at source column 100, halved: with the grid moved half a pixel, output
    // pixel 49 straddles the step and is mid-grey; unmoved, the step falls between pixels 49 and 50.
    QImage step = solid(QSize(200, 40), Qt::black);
    for (int y = 0; y < 40; ++y)
        for (int x = 100; x < 200; ++x)
            step.setPixel(x, y, 0xffffffffu);
    QImage moved, still;
    scaledPart(step, 0.5, QRect(0, 0, 100, 20), moved, QPointF(0.5, 0));
    scaledPart(step, 0.5, QRect(0, 0, 100, 20), still);
    EXPECT_TRUE(probe::near(pixel(moved, 49, 10), {128, 128, 128, 255}, 1));
    EXPECT_LT(pixel(still, 49, 10)[0], 40);
    EXPECT_GT(pixel(still, 50, 10)[0], 215);
}

TEST(Scaling, ReducedPartsKeepEdgesAndValidAlpha) {
    // Past the scaled picture the part is transparent; at its edges the edge pixels carry on (an
    // opaque picture stays opaque to the last pixel it covers whole, and the pixel its edge cuts
    // keeps the part it covers); ringing never puts colour above alpha; the plain passes give the
    // same bytes as the vector ones.
    QImage disc = redDisc(QSize(301, 203));
    QPainter(&disc).fillRect(QRectF(0, 0, 301, 6), Qt::white);
    const QImage text = textPicture(QSize(301, 203));
    for (const double scale : {0.2, 0.45, 0.7, 0.9}) {
        SCOPED_TRACE(scale);
        const QSize size = scaledSize(disc.size(), scale);
        const QRect region(-5, -3, size.width() + 9, size.height() + 7);
        QImage part;
        scaledPart(disc, scale, region, part);
        ASSERT_EQ(part.size(), region.size());
        EXPECT_TRUE(probe::validPremultiplied(part));
        EXPECT_EQ(pixel(part, 2, 10)[3], 0);
        EXPECT_EQ(pixel(part, region.width() - 1, region.height() - 1)[3], 0);
        EXPECT_TRUE(
            probe::near(pixel(part, 5 + size.width() / 2, 3 + size.height() / 2), {250, 40, 10, 255}, 2));
        QImage opaque;
        scaledPart(text, scale, region, opaque);
        EXPECT_EQ(pixel(opaque, 5, 3)[3], 255);
        const double right = 301 * scale, bottom = 203 * scale;
        const int lastX = int(std::ceil(right)) - 1, lastY = int(std::ceil(bottom)) - 1;
        EXPECT_EQ(pixel(opaque, 5 + int(right) - 1, 3 + int(bottom) - 1)[3], 255);
        EXPECT_NEAR(pixel(opaque, 5 + lastX, 3 + lastY / 2)[3], 255 * (right - lastX), 1.5);
        EXPECT_NEAR(pixel(opaque, 5 + lastX / 2, 3 + lastY)[3], 255 * (bottom - lastY), 1.5);
        EXPECT_EQ(pixel(opaque, 6 + lastX, 3 + lastY / 2)[3], 0);
        // The softer halvings keep the same edges, within a pixel's blend of the disc's colour.
        QImage halved;
        scaledPart(disc, scale, region, halved, {}, ReductionFilter::halvings);
        EXPECT_TRUE(probe::validPremultiplied(halved));
        EXPECT_EQ(pixel(halved, 2, 10)[3], 0);
        EXPECT_EQ(pixel(halved, region.width() - 1, region.height() - 1)[3], 0);
        EXPECT_TRUE(
            probe::near(pixel(halved, 5 + size.width() / 2, 3 + size.height() / 2), {250, 40, 10, 255}, 2));
        for (const QImage* picture : {static_cast<const QImage*>(&disc), &text})
            for (const QPointF phase : {QPointF(0, 0), QPointF(0.3, 0.8)}) {
                QImage plain(region.size(), pictureFormat);
                detail::lanczosReducePart(*picture, scale, region, plain, phase, detail::ReduceCode::plain);
                QImage vector;
                scaledPart(*picture, scale, region, vector, phase);
                EXPECT_TRUE(sameBytes(plain, vector));
            }
    }
}

// The vector passes give the plain passes' bytes at scales whose filters take every shape of work
// they split into: windows of 4 to 16 taps across (whole groups of four, and a pair left over), and
// neighbouring output rows that share some, most or none of their source rows (filtered down
// together or alone), from a picture and from 4:2:0 planes, over a region reaching past the edges.
TEST(Scaling, VectorPassesMatchPlainAtEveryTapCount) {
    const QImage text = textPicture(QSize(263, 171));
    const int cw = 132, ch = 86;
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(264 * 172)),
        cb(static_cast<std::size_t>(cw * ch)), cr(static_cast<std::size_t>(cw * ch));
    toYuv420(text.copy(0, 0, 264, 172), {luma.data(), cb.data(), cr.data(), 264, cw, cw}, true);
    const Yuv420View planes{luma.data(), cb.data(), cr.data(), 264, cw, cw, 263, 171, YuvColours{}};
    for (const double scale : {0.13, 0.21, 0.3, 0.402, 0.47, 0.5, 0.57, 0.7, 0.93}) {
        const QSize size = scaledSize(text.size(), scale);
        const QRect region(-2, -3, size.width() + 5, size.height() + 4);
        for (const QPointF phase : {QPointF(0, 0), QPointF(0.45, 0.7)}) {
            SCOPED_TRACE(testing::Message() << scale << " phase " << phase.x());
            QImage plain(region.size(), pictureFormat), vector(region.size(), pictureFormat);
            detail::lanczosReducePart(text, scale, region, plain, phase, detail::ReduceCode::plain);
            detail::lanczosReducePart(text, scale, region, vector, phase);
            EXPECT_TRUE(sameBytes(plain, vector));
            detail::lanczosReducePart(planes, scale, region, plain, phase, detail::ReduceCode::plain);
            detail::lanczosReducePart(planes, scale, region, vector, phase);
            EXPECT_TRUE(sameBytes(plain, vector));
        }
    }
}

// A reduction made from 4:2:0 planes matches the reduction of the picture they hold (each chroma
// sample over its 2 x 2 pixels) within the rounding and clamping of working in the planes' values
// (a few steps where text's ringing meets the edges of what RGB holds), at odd sizes, from odd
// columns and rows, with a phase; its plain passes give the vector ones' bytes.
TEST(Scaling, ReducedPlanesMatchTheirPicture) {
    // Text and coloured blocks made into planes as an encoder makes them, read as a picture one
    // column and row smaller: odd sides. The blocks cover whole 2 x 2 blocks: where one chroma
    // sample spans two colours, the pixels it makes can lie outside what RGB holds, and those are
    // clamped before the picture's reduction but after the planes', which differ there.
    QImage text = textPicture(QSize(302, 204));
    QPainter(&text).fillRect(QRect(20, 30, 60, 40), QColor(220, 30, 40));
    QPainter(&text).fillRect(QRect(150, 100, 36, 24), QColor(20, 60, 230));
    const int w = 301, h = 203, cw = 151, ch = 102;
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(302 * 204)),
        cb(static_cast<std::size_t>(cw * ch)), cr(static_cast<std::size_t>(cw * ch));
    toYuv420(text, {luma.data(), cb.data(), cr.data(), 302, cw, cw}, true);
    const Yuv420View planes{luma.data(), cb.data(), cr.data(), 302, cw, cw, w, h, YuvColours{}};
    QImage picture(w, h, pictureFormat);
    for (int y = 0; y < h; ++y)
        fromYuvRow(luma.data() + y * 302, cb.data() + (y / 2) * cw, cr.data() + (y / 2) * cw, w,
                   picture.scanLine(y), planes.colours, Yuv420Code::plain);
    for (const double scale : {0.3, 0.55, 0.8}) {
        const QSize size = scaledSize(picture.size(), scale);
        for (const QRect region : {QRect(-3, -2, size.width() + 6, size.height() + 5),
                                   QRect(7, 5, size.width() / 2, size.height() / 2)})
            for (const QPointF phase : {QPointF(0, 0), QPointF(0.3, 0.8)}) {
                SCOPED_TRACE(testing::Message()
                             << scale << " region x " << region.x() << " phase " << phase.x());
                QImage expected(region.size(), pictureFormat);
                detail::lanczosReducePart(picture, scale, region, expected, phase);
                QImage made;
                scaledPart(planes, scale, region, made, phase);
                ASSERT_EQ(made.size(), region.size());
                int most = 0;
                double total = 0;
                for (int y = 0; y < made.height(); ++y)
                    for (int x = 0; x < made.width() * 4; ++x) {
                        const int d = std::abs(made.constScanLine(y)[x] - expected.constScanLine(y)[x]);
                        most = std::max(most, d);
                        total += d;
                    }
                EXPECT_LE(most, 8);
                EXPECT_LT(total / (made.width() * made.height() * 4), 0.5);
                QImage plain(region.size(), pictureFormat);
                detail::lanczosReducePart(planes, scale, region, plain, phase, detail::ReduceCode::plain);
                EXPECT_TRUE(sameBytes(plain, made));
            }
    }
}

} // namespace
} // namespace nembor::image
