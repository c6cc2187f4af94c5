#include "composition/NemborCompositor.h"

#include "platform/image/Yuv420.h"
#include "platform/media/MovieWriter.h"
#include "platform/media/VideoFrameReader.h"
#include "support/PictureCompare.h"
#include "support/TestPaths.h"

#include <QPainter>
#include <QTemporaryDir>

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

// A recording's frame handed over as decoded: the still screen is made straight from the decoder's
// planes, leaving the frame unconverted, and the frame matches the one rendered from the converted
// picture.
TEST(NemborCompositor, StillScreensAreReducedFromTheDecodersPlanes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("recording.mov"));
    QImage screen = test::solidPicture(640, 400, Qt::white);
    {
        QPainter painter(&screen);
        painter.setPen(QColor(30, 30, 40));
        for (int y = 20; y < 400; y += 17)
            painter.drawText(8 + y % 5, y,
                             QStringLiteral("Quarterly numbers · Draft %1 — shared with the team").arg(y));
        painter.fillRect(QRect(400, 60, 120, 80), QColor(40, 110, 220));
    }
    MovieWriterSettings settings;
    settings.container = MovieContainer::quickTime;
    settings.video.width = 640;
    settings.video.height = 400;
    settings.video.frameRate = 10;
    auto writer = MovieWriter::create(path, settings);
    ASSERT_TRUE(writer);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE((*writer)->appendPicture(screen, MediaTime::ofFrame(i, 10)));
    ASSERT_TRUE((*writer)->finish());
    auto reader = VideoFrameReader::open(path);
    ASSERT_TRUE(reader);
    auto decoded = (*reader)->pictureAt(0);
    ASSERT_TRUE(decoded);
    const DecodedPicture picture = *decoded;
    ASSERT_TRUE(picture.withPlanes([](const image::Yuv420View&) {}));
    auto other = VideoFrameReader::open(path);
    ASSERT_TRUE(other);
    const auto converted = (*other)->frameAt(0.0);
    ASSERT_TRUE(converted);

    NemborCompositor compositor(2);
    NemborInstruction made = instruction();
    auto plan = std::make_shared<RenderPlan>(*made.plan);
    plan->purpose = RenderPlan::Purpose::exportFile;
    made.plan = plan;
    // Reduced by Lanczos, and enlarged from a part of the recording converted alone.
    for (const QSize size : {QSize(480, 300), QSize(960, 600)}) {
        SCOPED_TRACE(size.width());
        CompositorRequest request = requestAt(&made, 0, size);
        request.sourceFrames = {{1, picture}};
        const auto fromPlanes = compositor.render(request).get();
        ASSERT_TRUE(fromPlanes);
        EXPECT_TRUE(picture.withPlanes([](const image::Yuv420View&) {})); // not converted
        request.sourceFrames = {{1, DecodedPicture(converted->image)}};
        const auto fromPicture = compositor.render(request).get();
        ASSERT_TRUE(fromPicture);
        EXPECT_GT(test::comparePictures(*fromPlanes, *fromPicture).psnr, 45);
    }
}

} // namespace
} // namespace nembor
