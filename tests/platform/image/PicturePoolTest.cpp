#include "platform/image/PicturePool.h"

#include <gtest/gtest.h>

namespace nembor::image {
namespace {

// A picture dropped gives its memory back; the next one takes it when it fits without wasting more
// than a quarter of it (a still screen's part differs by a row from frame to frame), and never
// memory too small or far too large.
TEST(PicturePool, ReusesFreeMemoryThatFitsClosely) {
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
        const QImage larger = pool.take(QSize(1000, 601)); // does not fit in the block in use
        EXPECT_NE(larger.constBits(), first);
    }
    const QImage half = pool.take(QSize(500, 600)); // would waste half the block
    EXPECT_NE(half.constBits(), first);
    const QImage again = pool.take(QSize(1000, 600));
    EXPECT_EQ(again.constBits(), first);
}

} // namespace
} // namespace nembor::image
