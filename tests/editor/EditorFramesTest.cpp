// Output shapes and frame keyframes on the fixture's package.

#include "EditorFixture.h"

namespace nembor::test {
namespace {

using EditorFramesTest = EditorTest;

TEST_F(EditorFramesTest, ChoosingShapesStoresVersionsInTheFixedOrder) {
    open();
    using Versions = std::optional<std::vector<FrameShape>>;
    model->editOutputShapes(FrameShape::vertical, true);
    EXPECT_EQ(model->style().versions, (Versions{{FrameShape::landscape, FrameShape::vertical}}));
    EXPECT_TRUE(model->hasSeveralShapes());
    model->setPreviewShape(FrameShape::vertical);
    model->editOutputShapes(FrameShape::landscape, false);
    EXPECT_EQ(model->style().versions, (Versions{{FrameShape::vertical}}));
    EXPECT_EQ(model->previewShape(), FrameShape::vertical);
    // The last shape stays.
    model->editOutputShapes(FrameShape::vertical, false);
    EXPECT_EQ(model->style().versions, (Versions{{FrameShape::vertical}}));
    model->editOutputShapes(FrameShape::landscape, true);
    model->editOutputShapes(FrameShape::vertical, false);
    EXPECT_EQ(model->style().versions, std::nullopt);
    EXPECT_EQ(model->previewShape(), std::nullopt);
    EXPECT_FALSE(model->hasSeveralShapes());
}

TEST_F(EditorFramesTest, KeyframesMergeSnapAndKeepTheirOrder) {
    open();
    // Landscape only: the automatic frame comes from a vertical plan, inside the picture.
    const FocusPoint automatic = model->cameraFrame(2);
    EXPECT_GE(automatic.x, 0);
    EXPECT_LE(automatic.x, 1);

    model->addFrameKeyframe(1.0);
    model->addFrameKeyframe(1.02);
    ASSERT_EQ(model->style().frameKeyframes.keyframes.size(), 1u);
    EXPECT_TRUE(model->hasSeveralShapes());
    model->addFrameKeyframe(3.0);
    model->addFrameKeyframe(1.04 - 1); // before the first: the list stays sorted
    const auto& k = model->style().frameKeyframes.keyframes;
    ASSERT_EQ(k.size(), 3u);
    EXPECT_TRUE(std::is_sorted(k.begin(), k.end(), [](auto& a, auto& b) { return a.time < b.time; }));

    const QUuid middle = k[1].id;
    struct Case {
        double to;
        double lands;
    };
    for (const Case& c : std::vector<Case>{
             {1.016, 1.0}, {1.017, 1.0 + 1.0 / 30}, {5.0, 3.0 - 1.0 / 30}, {-1.0, 0.04 + 1.0 / 30}}) {
        model->moveFrameKeyframe(middle, c.to);
        EXPECT_NEAR(model->style().frameKeyframes.keyframes[1].time, c.lands, 1e-9) << c.to;
    }
    model->removeFrameKeyframe(middle);
    EXPECT_EQ(model->style().frameKeyframes.keyframes.size(), 2u);
    model->clearFrameKeyframes();
    EXPECT_TRUE(model->style().frameKeyframes.keyframes.empty());
}

TEST_F(EditorFramesTest, DraggingTheFrameKeepsItInsideThePicture) {
    open();
    model->editOutputShapes(FrameShape::vertical, true);
    model->setPreviewShape(FrameShape::vertical);
    ASSERT_TRUE(model->plan().camera.framing);
    const std::optional<QSizeF> size = model->playheadFrame();
    ASSERT_TRUE(size);
    EXPECT_GT(size->width(), 0);
    const QSizeF visible = model->plan().camera.framing->follow.visible;
    model->seek(4);
    model->moveFrameAtPlayhead(-3, 0.5);
    ASSERT_EQ(model->style().frameKeyframes.keyframes.size(), 1u);
    const FocusPoint pinned = model->style().frameKeyframes.keyframes.front().value;
    EXPECT_NEAR(pinned.x, visible.width() / 2 < 0.5 ? visible.width() / 2 : 0.5, 1e-9);
    EXPECT_NEAR(model->style().frameKeyframes.keyframes.front().time, model->currentTime(), 1e-9);
}

} // namespace
} // namespace nembor::test
