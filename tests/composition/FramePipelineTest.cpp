#include "composition/CompositionBuilder.h"
#include "composition/ExportPipeline.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace nembor {
namespace {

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
        auto plan = std::make_shared<RenderPlan>();
        plan->frameRate = 30;
        plan->edits.ranges = {{0, 1, 0, 1, false}};
        plan->edits.duration = 1;
        CompositionBuilder::Sources sources;
        sources.recording = recording;
        sources.videoEnd = 1;
        auto composition = CompositionBuilder::build(sources, plan, QSize(64, 36));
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

} // namespace
} // namespace nembor
