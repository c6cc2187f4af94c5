#include "platform/image/Yuv420.h"

#include <QColor>

#include <gtest/gtest.h>

#include <algorithm>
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

std::vector<std::uint8_t> fromRow(const std::vector<std::uint8_t>& luma, const std::vector<std::uint8_t>& cb,
                                  const std::vector<std::uint8_t>& cr, const YuvColours& colours,
                                  Yuv420Code code) {
    std::vector<std::uint8_t> out(luma.size() * 4);
    fromYuvRow(luma.data(), cb.data(), cr.data(), int(luma.size()), out.data(), colours, code);
    return out;
}

// Back to RGB: limited range's black and white reach 0 and 255, out-of-range values clamp, and RGB
// made into planes comes back within a step or two of itself (chroma shared by neighbours, so
// whole 2 x 2 blocks of one colour).
TEST(Yuv420, RowsComeBackToRgb) {
    const YuvColours limited709;
    const auto one = [&](int y, int u, int v, const YuvColours& colours) {
        return fromRow({std::uint8_t(y), std::uint8_t(y)}, {std::uint8_t(u)}, {std::uint8_t(v)}, colours,
                       Yuv420Code::plain);
    };
    EXPECT_EQ(one(16, 128, 128, limited709), (std::vector<std::uint8_t>{0, 0, 0, 255, 0, 0, 0, 255}));
    EXPECT_EQ(one(235, 128, 128, limited709),
              (std::vector<std::uint8_t>{255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(one(0, 128, 128, limited709)[0], 0);
    EXPECT_EQ(one(255, 255, 255, limited709)[2], 255);
    EXPECT_EQ(one(128, 128, 128, YuvColours{0.299, 0.114, true})[1], 128);
    for (const bool bt709 : {true, false}) {
        for (const QColor colour :
             {QColor(255, 0, 0), QColor(0, 200, 40), QColor(30, 60, 250), QColor(90, 90, 90)}) {
            QImage picture(16, 2, QImage::Format_RGB32);
            picture.fill(colour);
            const Converted planes = convert(picture, bt709, Yuv420Code::plain);
            const YuvColours colours{bt709 ? 0.2126 : 0.299, bt709 ? 0.0722 : 0.114, false};
            const std::vector<std::uint8_t> luma(planes.luma.begin(), planes.luma.begin() + 16);
            const std::vector<std::uint8_t> cb(planes.cb.begin(), planes.cb.begin() + 8);
            const std::vector<std::uint8_t> cr(planes.cr.begin(), planes.cr.begin() + 8);
            const std::vector<std::uint8_t> back = fromRow(luma, cb, cr, colours, Yuv420Code::plain);
            SCOPED_TRACE(testing::Message() << colour.name().toStdString() << " bt709 " << bt709);
            EXPECT_NEAR(back[20], colour.blue(), 3);
            EXPECT_NEAR(back[21], colour.green(), 3);
            EXPECT_NEAR(back[22], colour.red(), 3);
        }
    }
}

// The vector path back to RGB gives the plain path's bytes, over whole groups of sixteen pixels,
// the pixels after them and the extremes, for both ranges and several colour standards.
TEST(Yuv420, VectorRowsGiveThePlainBytes) {
    std::mt19937 random(11);
    for (const int width : {70, 16, 5, 2880}) {
        const auto chromaWidth = static_cast<std::size_t>(width + 1) / 2;
        std::vector<std::uint8_t> luma(static_cast<std::size_t>(width)), cb(chromaWidth), cr(chromaWidth);
        for (auto* plane : {&luma, &cb, &cr})
            for (std::uint8_t& value : *plane)
                value = std::uint8_t(random());
        for (std::size_t x = 0; x < std::min<std::size_t>(cb.size(), 4); ++x) {
            luma[2 * x] = x & 1 ? 255 : 0;
            cb[x] = x & 2 ? 255 : 0;
            cr[x] = x & 1 ? 0 : 255;
        }
        for (const YuvColours colours :
             {YuvColours{}, YuvColours{0.299, 0.114, true}, YuvColours{0.2627, 0.0593, false}}) {
            SCOPED_TRACE(testing::Message()
                         << width << " kr " << colours.kr << " full " << colours.fullRange);
            EXPECT_EQ(fromRow(luma, cb, cr, colours, Yuv420Code::vector),
                      fromRow(luma, cb, cr, colours, Yuv420Code::plain));
        }
    }
}

} // namespace
} // namespace nembor::image
