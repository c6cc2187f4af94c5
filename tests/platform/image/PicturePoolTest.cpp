#include "platform/image/PicturePool.h"

#include <gtest/gtest.h>

namespace nembor::image {
namespace {

// A picture dropped gives its memory back; the next one takes it when it is a little smaller (a
// still screen's part differs by a row from frame to frame) or a little larger (a zooming screen's
// grows), and never for a picture so small that the block's written
// memory would mostly sit idle.
TEST(PicturePool, ReusesFreeMemoryForPicturesOfAboutItsSize) {
    static PicturePool pool(std::size_t(64) << 20);
    const uchar* first = nullptr;
    {
        const QImage picture = pool.take(QSize(1000, 600));
        ASSERT_FALSE(picture.isNull());
        first = picture.constBits();
    }
    {
        const QImage smaller = pool.take(QSize(1000, 599)); // a row less: the same memory
        EXPECT_EQ(smaller.constBits(), first);
        EXPECT_EQ(smaller.size(), QSize(1000, 599));
        EXPECT_EQ(smaller.bytesPerLine(), 4000);
    }
    {
        QImage larger = pool.take(QSize(1100, 660)); // a fifth larger: still the same memory
        EXPECT_EQ(larger.constBits(), first);
        larger.fill(Qt::white); // every byte of it can be written
    }
    const QImage quarter = pool.take(QSize(500, 330)); // far smaller than what the block has written
    EXPECT_NE(quarter.constBits(), first);
    const QImage again = pool.take(QSize(1000, 600));
    EXPECT_EQ(again.constBits(), first);
}

} // namespace
} // namespace nembor::image
