#include "platform/image/Yuv420.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace nembor::image {
namespace {

struct Converted {
    std::vector<std::uint8_t> luma, cb, cr;
};

Converted convert(const QImage& picture, bool bt709, Yuv420Code code) {
    const int w = picture.width(), h = picture.height();
    Converted out{std::vector<std::uint8_t>(std::size_t(w * h)),
                  std::vector<std::uint8_t>(std::size_t(w * h / 4)),
                  std::vector<std::uint8_t>(std::size_t(w * h / 4))};
    toYuv420(picture, {out.luma.data(), out.cb.data(), out.cr.data(), w, w / 2, w / 2}, bt709, code);
    return out;
}

// Black, white and grey sit at the ends and middle of the limited range, with chroma at its centre.
TEST(Yuv420, GreysSitInTheLimitedRange) {
    for (const bool bt709 : {true, false}) {
        for (const auto& [grey, level] : {std::pair{0, 16}, std::pair{255, 235}, std::pair{128, 126}}) {
            QImage picture(32, 2, QImage::Format_RGB32);
            picture.fill(QColor(grey, grey, grey));
            const Converted out = convert(picture, bt709, Yuv420Code::plain);
            EXPECT_EQ(out.luma[5], level) << grey;
            EXPECT_EQ(out.cb[3], 128) << grey;
            EXPECT_EQ(out.cr[3], 128) << grey;
        }
    }
}

// The vector path gives the plain path's bytes, over whole groups of sixteen pixels and the
// columns after them, for noise, for each colour standard, in both picture formats.
TEST(Yuv420, VectorPathGivesThePlainBytes) {
    std::mt19937 random(7);
    for (const QSize size : {QSize(70, 6), QSize(1920, 4), QSize(2, 2)}) {
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QImage picture(size, format);
            for (int y = 0; y < size.height(); ++y) {
                auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
                for (int x = 0; x < size.width(); ++x)
                    line[x] = random() | 0xff000000u;
            }
            // Extremes too: every channel 0 or 255 in the first pixels.
            for (int x = 0; x < std::min(size.width(), 8); ++x)
                reinterpret_cast<std::uint32_t*>(picture.scanLine(0))[x] =
                    0xff000000u | (x & 1 ? 0xff0000u : 0) | (x & 2 ? 0xff00u : 0) | (x & 4 ? 0xffu : 0);
            for (const bool bt709 : {true, false}) {
                SCOPED_TRACE(testing::Message()
                             << size.width() << "x" << size.height() << " bt709 " << bt709);
                const Converted plain = convert(picture, bt709, Yuv420Code::plain);
                const Converted vector = convert(picture, bt709, Yuv420Code::vector);
                EXPECT_EQ(vector.luma, plain.luma);
                EXPECT_EQ(vector.cb, plain.cb);
                EXPECT_EQ(vector.cr, plain.cr);
            }
        }
    }
}

} // namespace
} // namespace nembor::image
