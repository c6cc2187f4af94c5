#include "model/FrameShape.h"

#include "model/EnumCases.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

TEST(FrameShape, SafeArea) {
    struct Case {
        double w, h;
        QRectF area;
    };
    const Case cases[] = {
        {1080, 1920, {59.4, 422.4, 901.8, 1276.8}}, // tall
        {1080, 1080, {54, 54, 972, 972}},           // square
        {1080, 1100, {54, 54, 972, 992}},           // near-square
        {1920, 1080, {0, 0, 1920, 1080}},           // wide
        {1000, 1200, {0, 0, 1000, 1200}},           // neither tall nor near-square
    };
    for (const Case& c : cases) {
        const QRectF a = frameSafeArea(c.w, c.h);
        EXPECT_NEAR(a.x(), c.area.x(), 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(a.y(), c.area.y(), 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(a.width(), c.area.width(), 1e-9) << c.w << "x" << c.h;
        EXPECT_NEAR(a.height(), c.area.height(), 1e-9) << c.w << "x" << c.h;
    }
}

TEST(FrameShape, StoredValuesTitlesAndOrder) {
    EXPECT_EQ(decodeJson<FrameShape>(QJsonValue(QStringLiteral("square"))), FrameShape::square);
    EXPECT_FALSE(decodeJson<FrameShape>(QJsonValue(QStringLiteral("Square"))).has_value());
    EXPECT_EQ(encodeJson(FrameShape::vertical), QJsonValue(QStringLiteral("vertical")));
    EXPECT_EQ(allCases<FrameShape>(),
              (std::array{FrameShape::landscape, FrameShape::vertical, FrameShape::square}));
    EXPECT_EQ(title(FrameShape::landscape), QStringLiteral("Landscape 16:9"));
    EXPECT_EQ(title(FrameShape::vertical), QStringLiteral("Vertical 9:16"));
    EXPECT_EQ(title(FrameShape::square), QStringLiteral("Square 1:1"));
}

} // namespace
} // namespace nembor
