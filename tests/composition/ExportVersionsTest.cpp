#include "composition/ExportVersions.h"

#include <gtest/gtest.h>

namespace nembor {
namespace {

using D = ExportDestination;
using P = OutputPreset;
using S = FrameShape;

TEST(ExportVersions, ShapesInFixedOrderNeverEmpty) {
    struct Case {
        D destination;
        P output;
        std::optional<std::vector<S>> versions;
        std::vector<S> expected;
    };
    const Case cases[] = {
        {D::shorts, P::landscape1080, std::nullopt, {S::vertical}},
        {D::custom, P::square1080, std::nullopt, {S::square}},
        {D::custom, P::landscape4K, std::nullopt, {S::landscape}},
        {D::youtube, P::landscape1080, std::vector{S::square, S::landscape}, {S::landscape, S::square}},
        {D::youtube, P::landscape1080, std::vector<S>{}, {S::landscape}},
        {D::shorts, P::landscape1080, std::vector<S>{}, {S::vertical}},
        {D::x, P::landscape1080, std::vector{S::square, S::vertical, S::square}, {S::vertical, S::square}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exportShapes(c.destination, c.output, c.versions), c.expected);
}

TEST(ExportVersions, PresetOfEachVersion) {
    struct Case {
        D destination;
        P output;
        S shape;
        P expected;
    };
    const Case cases[] = {
        {D::youtube4K, P::landscape1080, S::landscape, P::landscape4K},
        {D::youtube4K, P::landscape1080, S::vertical, P::vertical1080},
        {D::youtube4K, P::landscape1080, S::square, P::square1080},
        {D::custom, P::vertical1080, S::vertical, P::vertical1080},
        {D::custom, P::vertical1080, S::landscape, P::landscape1080},
        {D::custom, P::landscape4K, S::landscape, P::landscape4K},
        {D::shorts, P::landscape4K, S::vertical, P::vertical1080},
        {D::shorts, P::landscape4K, S::landscape, P::landscape1080},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outputPreset(c.destination, c.output, c.shape), c.expected)
            << int(c.destination) << ' ' << int(c.shape);
}

TEST(ExportVersions, FileNameOfDestination) {
    struct Case {
        QString name;
        D destination;
        P output;
        QString expected;
    };
    const Case cases[] = {
        {"Demo", D::youtube, P::landscape4K, "Demo (YouTube)"},
        {"Demo", D::youtube4K, P::landscape1080, "Demo (YouTube 4K)"},
        {"Demo", D::shorts, P::landscape1080, "Demo (Shorts)"},
        {"Demo", D::linkedIn, P::landscape1080, "Demo (LinkedIn)"},
        {"Step: One", D::x, P::landscape1080, "Step. One (X)"},
        {"Demo", D::custom, P::landscape1080, "Demo"},
        {"Demo", D::custom, P::landscape4K, "Demo (4K)"},
        {"Demo", D::custom, P::vertical1080, "Demo (Vertical)"},
        {"Demo", D::custom, P::square1080, "Demo (Square 1x1)"},
        {"  ", D::youtube, P::landscape1080, "Untitled (YouTube)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fileName(c.name, c.destination, c.output), c.expected);
}

} // namespace
} // namespace nembor
