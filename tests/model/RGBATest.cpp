#include "model/RGBA.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(RGBA, HexTextReadsLikeASignedBase16Number) {
    struct Case {
        const char* text;
        int r, g, b;
    };
    const Case cases[] = {
        {"#1E1F24", 0x1E, 0x1F, 0x24},
        {"1E1F24", 0x1E, 0x1F, 0x24},
        {"##1E1F24#", 0x1E, 0x1F, 0x24},
        {"#FF3B30", 0xFF, 0x3B, 0x30},
        {"", 0, 0, 0},
        {"#", 0, 0, 0},
        {"#1E1G24", 0, 0, 0},
        {" #1E1F24", 0, 0, 0},
        {"-1", 0xFF, 0xFF, 0xFF},
        {"#FFF", 0x00, 0x0F, 0xFF},
        {"#11223344", 0x22, 0x33, 0x44},
        {"-", 0, 0, 0},
        {"#1FFFFFFFFFFFFFFFF", 0, 0, 0},
    };
    for (const auto& c : cases) {
        const RGBA color = RGBA::fromHex(QString::fromLatin1(c.text));
        EXPECT_EQ(color, (RGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1.0})) << c.text;
    }
}

TEST(RGBA, JsonNeedsAllFourComponents) {
    const RGBA c{0.1, 0.2, 0.3, 0.4};
    EXPECT_EQ(decodeJson<RGBA>(encodeJson(c)).value(), c);
    EXPECT_FALSE(decodeJsonBytes<RGBA>(R"({"red":1,"green":1,"blue":1})").has_value());
    EXPECT_EQ(std::hash<RGBA>{}(c), std::hash<RGBA>{}(RGBA{0.1, 0.2, 0.3, 0.4}));
}

} // namespace
} // namespace nembor
