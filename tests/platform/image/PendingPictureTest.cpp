#include "platform/image/PendingPicture.h"

#include "platform/image/PictureBuffer.h"
#include "platform/image/Yuv420.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace nembor::image {
namespace {

// 4:2:0 planes of a 37 x 9 picture with a different value at every place.
struct Planes {
    static constexpr int width = 37, height = 9, chromaWidth = 19, chromaHeight = 5;
    std::vector<std::uint8_t> luma, cb, cr;
    Planes() : luma(width * height), cb(chromaWidth * chromaHeight), cr(chromaWidth * chromaHeight) {
        for (std::size_t i = 0; i < luma.size(); ++i)
            luma[i] = std::uint8_t(16 + i % 200);
        for (std::size_t i = 0; i < cb.size(); ++i) {
            cb[i] = std::uint8_t(40 + 2 * i);
            cr[i] = std::uint8_t(220 - 2 * i);
        }
    }
    Yuv420View view() const {
        return {luma.data(), cb.data(), cr.data(), width, chromaWidth, chromaWidth, width, height, {}};
    }
    // Row y of the whole picture, as converted from the planes.
    std::vector<std::uint8_t> row(int y) const {
        std::vector<std::uint8_t> out(width * 4);
        fromYuvRow(luma.data() + y * width, cb.data() + (y / 2) * chromaWidth,
                   cr.data() + (y / 2) * chromaWidth, width, out.data(), {});
        return out;
    }
};

PendingPicture decoded(const Planes& planes, int& conversions, bool convertible = true) {
    return PendingPicture(PendingPicture::Decoded{
        QSize(Planes::width, Planes::height),
        -7,
        [&conversions, convertible] {
            ++conversions;
            return convertible ? QImage(Planes::width, Planes::height, pictureFormat) : QImage();
        },
        [&planes](const std::function<void(const Yuv420View&)>& use) {
            use(planes.view());
            return true;
        },
        {}});
}

// A part starting at an odd column starts a column earlier, so that chroma stays with its pixels;
// its pixels are the whole picture's; parts past the picture are clipped; nothing is converted.
TEST(PendingPicture, PartsComeFromThePlanes) {
    const Planes planes;
    int conversions = 0;
    const PendingPicture picture = decoded(planes, conversions);
    EXPECT_EQ(picture.size(), QSize(37, 9));
    EXPECT_EQ(picture.cacheKey(), -7);
    QPoint origin;
    const QImage part = picture.part(QRect(5, 2, 40, 4), origin);
    EXPECT_EQ(origin, QPoint(4, 2));
    ASSERT_EQ(part.size(), QSize(33, 4));
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::memcmp(part.constScanLine(y), planes.row(y + 2).data() + 4 * 4, 33 * 4), 0) << y;
    EXPECT_TRUE(picture.part(QRect(50, 0, 4, 4), origin).isNull());
    EXPECT_EQ(conversions, 0);
}

// A picture given converted is its own part and has no planes to reduce from; a conversion that
// fails is told, and asked for once.
TEST(PendingPicture, ConvertedPicturesAndFailures) {
    QImage given(20, 10, pictureFormat);
    given.fill(Qt::red);
    const PendingPicture converted(given);
    QPoint origin(3, 3);
    EXPECT_EQ(converted.part(QRect(4, 4, 5, 5), origin).cacheKey(), converted.image().cacheKey());
    EXPECT_EQ(origin, QPoint(0, 0));
    QImage into(4, 4, pictureFormat);
    EXPECT_FALSE(converted.reducedPart(0.5, QRect(0, 0, 4, 4), into));
    EXPECT_FALSE(converted.failed());

    const Planes planes;
    int conversions = 0;
    const PendingPicture failing = decoded(planes, conversions, false);
    EXPECT_TRUE(failing.reducedPart(0.5, QRect(0, 0, 10, 4), into));
    EXPECT_FALSE(failing.failed());
    EXPECT_TRUE(failing.image().isNull());
    EXPECT_TRUE(failing.image().isNull());
    EXPECT_TRUE(failing.failed());
    EXPECT_EQ(conversions, 1);
    EXPECT_TRUE(PendingPicture().isNull());
}

} // namespace
} // namespace nembor::image
