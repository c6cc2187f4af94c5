#include "composition/CompositionBuilder.h"
#include "composition/ExportPipeline.h"
#include "platform/media/MovieWriter.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace nembor {
namespace {

// The first second of `recording`, laid out at 64 × 36 and 30 frames a second.
auto oneSecondOf(const QString& recording) {
    auto plan = std::make_shared<RenderPlan>();
    plan->frameRate = 30;
    plan->edits.ranges = {{0, 1, 0, 1, false}};
    plan->edits.duration = 1;
    CompositionBuilder::Sources sources;
    sources.recording = recording;
    sources.videoEnd = 1;
    return CompositionBuilder::build(sources, plan, QSize(64, 36));
}

// The pipeline opens the recording's decoder on its own thread: a recording that cannot be opened
// there ends the frames at once with the reason, rather than hanging or rendering nothing silently.
TEST(FramePipeline, ASourceThatCannotBeOpenedEndsTheFramesWithItsError) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString garbage = folder.filePath(QStringLiteral("garbage.mov"));
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    for (const QString& recording : {folder.filePath(QStringLiteral("missing.mov")), garbage}) {
        SCOPED_TRACE(qPrintable(recording));
        auto composition = oneSecondOf(recording);
        ASSERT_TRUE(composition);
        ASSERT_GT(composition->frameCount(), 0);

        const std::atomic<bool> cancelled{false};
        FramePipeline frames(*composition, 2, 4, cancelled);
        EXPECT_FALSE(frames.next());
        const std::optional<MediaError> error = frames.readError();
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->message.isEmpty());
    }
}

// While one frame holds up the encoder's order (its conversion takes long, or the encoder is busy
// and takes nothing), the render threads go on with the frames after it: besides the frames that
// render or wait to, as many finished frames as render threads wait, and no more. Then every frame
// comes, once, in time order.
TEST(FramePipeline, RenderThreadsGoOnPastASlowFrameUpToTheFinishedFramesAllowed) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString recording = folder.filePath(QStringLiteral("recording.mov"));
    {
        MovieWriterSettings settings;
        settings.container = MovieContainer::quickTime;
        settings.video.width = 64;
        settings.video.height = 36;
        settings.video.frameRate = 30;
        auto writer = MovieWriter::create(recording, settings);
        ASSERT_TRUE(writer);
        QImage picture(64, 36, QImage::Format_RGB32);
        for (int i = 0; i < 30; ++i) {
            picture.fill(QColor(8 * i, 90, 200));
            ASSERT_TRUE((*writer)->appendPicture(picture, MediaTime::ofFrame(i, 30)));
        }
        ASSERT_TRUE((*writer)->finish());
    }
    auto composition = oneSecondOf(recording);
    ASSERT_TRUE(composition);
    ASSERT_EQ(composition->frameCount(), 30);

    // The first conversion waits until it is let go; the others count themselves.
    std::mutex lock;
    std::condition_variable changed;
    bool letGo = false;
    int converted = 0;
    bool first = true;
    VideoEncoding encoding;
    encoding.width = 64;
    encoding.height = 36;
    const auto convert = [&](const QImage& picture) {
        std::unique_lock guard(lock);
        if (std::exchange(first, false)) {
            changed.wait(guard, [&] { return letGo; });
        } else {
            ++converted;
            changed.notify_all();
        }
        guard.unlock();
        return EncoderPicture::convert(picture, encoding);
    };
    const int renderThreads = 4;
    const int waiting = FramePipeline::queueFor(composition->renderSize, renderThreads); // 5
    const std::atomic<bool> cancelled{false};
    FramePipeline frames(*composition, renderThreads, 100, cancelled, convert);
    {
        // Every frame but the slow one that fits: those rendering or waiting to, and the finished
        // ones beside them.
        const int expected = waiting + renderThreads - 1;
        std::unique_lock guard(lock);
        EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(20), [&] { return converted >= expected; }))
            << converted << " frames converted past the slow one";
        guard.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        guard.lock();
        EXPECT_EQ(converted, expected);
        letGo = true;
        changed.notify_all();
    }
    for (std::int64_t i = 0; i < 30; ++i) {
        std::optional<FramePipeline::Frame> frame = frames.next();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->index, i);
        EXPECT_TRUE(frame->picture);
        EXPECT_FALSE(frame->converted.isNull());
    }
    EXPECT_FALSE(frames.next());
    EXPECT_FALSE(frames.readError());
}

} // namespace
} // namespace nembor
