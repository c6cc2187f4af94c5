#include "composition/NemborCompositor.h"

#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace nembor {
namespace {

NemborInstruction instruction(std::optional<int> camera = std::nullopt) {
    NemborInstruction made;
    made.start = MediaTime{0};
    made.end = MediaTime{600};
    made.sourceTrackID = 1;
    made.cameraTrackID = camera;
    auto plan = std::make_shared<RenderPlan>();
    plan->edits.ranges = {{0, 1, 0, 1, false}};
    plan->edits.duration = 1;
    made.plan = plan;
    return made;
}

CompositorRequest requestAt(const NemborInstruction* made, int tick, QSize size = QSize(64, 36)) {
    CompositorRequest request;
    request.instruction = made;
    request.compositionTime = MediaTime{tick};
    request.renderSize = size;
    request.sourceFrames.emplace_back(1, test::solidPicture(32, 18, Qt::red));
    return request;
}

TEST(NemborCompositor, RequestsWithoutInstructionOrSizeFailAtOnceWithCodeOne) {
    NemborCompositor compositor(2);
    const NemborInstruction made = instruction();
    for (CompositorRequest request : {requestAt(nullptr, 0), requestAt(&made, 0, QSize(0, 36))}) {
        bool called = false;
        compositor.startRequest(std::move(request), [&](NemborCompositor::Result result) {
            called = true;
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().code, 1);
        });
        EXPECT_TRUE(called); // on the calling thread, before anything is queued
    }
}

TEST(NemborCompositor, FramesComeBackInRequestOrderAtTheRequestSize) {
    NemborCompositor compositor(4);
    const NemborInstruction made = instruction();
    std::vector<std::future<NemborCompositor::Result>> frames;
    for (int i = 0; i < 12; ++i)
        frames.push_back(compositor.render(requestAt(&made, i * 10, QSize(64 + 2 * i, 36))));
    for (int i = 0; i < 12; ++i) {
        auto frame = frames[std::size_t(i)].get();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->size(), QSize(64 + 2 * i, 36));
    }
}

TEST(NemborCompositor, CancelAllWaitsForEveryQueuedFrame) {
    NemborCompositor compositor(2);
    const NemborInstruction made = instruction(2);
    std::atomic<int> finished = 0;
    for (int i = 0; i < 10; ++i)
        compositor.startRequest(requestAt(&made, i * 10, QSize(320, 180)),
                                [&](NemborCompositor::Result result) {
                                    EXPECT_TRUE(result); // a missing camera frame is no failure
                                    ++finished;
                                });
    compositor.cancelAllPendingRequests();
    EXPECT_EQ(finished.load(), 10);
}

} // namespace
} // namespace nembor
