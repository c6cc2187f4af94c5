#include "composition/ExportPipeline.h"

#include "platform/core/Logging.h"
#include "model/ProjectLibrary.h"
#include "render/FrameBudget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <filesystem>

namespace nembor {

ExportError ExportError::cancelled() {
    //: The user stopped an export; no file was written.
    return {Kind::cancelled, QCoreApplication::translate("nembor::ExportError", "Export cancelled.")};
}

ExportError ExportError::fileReadUnknown() {
    //: An export could not read what it needed (the recording); no file was written.
    return {Kind::fileReadUnknown,
            QCoreApplication::translate("nembor::ExportError", "The file couldn’t be opened.")};
}

ExportError ExportError::fileWriteUnknown() {
    //: An export could not make its file, or made no picture for it; no file was written.
    return {Kind::fileWriteUnknown,
            QCoreApplication::translate("nembor::ExportError", "The file couldn’t be saved.")};
}

FrameExporter::FrameExporter(int threads)
    : renderThreads(threads > 0 ? threads : std::max(QThread::idealThreadCount(), 1)),
      inFlight(renderThreads + 1) {}

std::expected<void, ExportError>
FrameExporter::guarded(const std::function<std::expected<void, ExportError>()>& run,
                       const ExportError& failure) {
    try {
        return run();
    } catch (const std::exception& e) {
        qCWarning(logComposition) << "The export failed:" << e.what();
    } catch (...) {
        qCWarning(logComposition) << "The export failed.";
    }
    return std::unexpected(failure);
}

StagedFile::StagedFile(const QString& stagingFolder, const QString& suffix)
    : staged(ProjectLibrary::newOwnedStagingFile(stagingFolder, suffix)) {}

StagedFile::~StagedFile() {
    if (!moved) QFile::remove(staged);
}

bool StagedFile::moveInto(const QString& target) {
    namespace fs = std::filesystem;
    const fs::path from = staged.toStdString();
    const fs::path to = target.toStdString();
    std::error_code error;
    fs::rename(from, to, error);
    if (!error) {
        moved = true;
        return true;
    }
    if (error != std::errc::cross_device_link) return false;
    fs::path partial = to;
    partial += ".partial";
    if (!fs::copy_file(from, partial, fs::copy_options::overwrite_existing, error) || error) {
        fs::remove(partial, error);
        return false;
    }
    fs::rename(partial, to, error);
    if (error) {
        fs::remove(partial, error);
        return false;
    }
    fs::remove(from, error);
    moved = true;
    return true;
}

bool StagedFile::canWriteInto(const QString& target) {
    const QFileInfo folder(QFileInfo(target).absolutePath());
    return folder.isDir() && folder.isWritable();
}

// Frames waiting for the renderer each hold their decoded source pictures: no more wait than the
// frame budget lets render at once, and one more so that a render thread that finishes a frame
// finds the next one decoded (the finished frames wait apart, see waitForRoom).
int FramePipeline::queueFor(QSize renderSize, int renderThreads) {
    return std::min(std::max(renderThreads, 1), FrameBudget::shared().framesAtOnce(renderSize)) + 1;
}

FramePipeline::FramePipeline(const Composition& laidOut, int renderThreads, int inFlight,
                             const std::atomic<bool>& cancel, Conversion convert)
    : composition(laidOut), cancelled(cancel), conversion(std::move(convert)), compositor(renderThreads),
      capacity(std::size_t(std::max(std::min(inFlight, queueFor(laidOut.renderSize, renderThreads)), 1))),
      finishedRoom(std::size_t(std::max(renderThreads, 1))) {
    // The renderer's one-time set-up runs while the first source frames decode, not at the first
    // frame, where every render thread would wait for it.
    compositor.prepare();
    decoding = std::thread([this] { decode(); });
}

FramePipeline::~FramePipeline() {
    stop();
}

void FramePipeline::decode() {
    auto opened = CompositionReader::open(composition);
    if (!opened) {
        close(opened.error());
        return;
    }
    CompositionReader& reader = *opened;
    const std::int64_t frames = composition.frameCount();
    for (std::int64_t i = 0; i < frames && !cancelled.load(); ++i) {
        const MediaTime time = composition.frameTime(i);
        auto request = reader.request(time);
        if (!request) {
            close(request.error());
            return;
        }
        if (!waitForRoom()) return;
        auto promise = std::make_shared<std::promise<Rendered>>();
        std::future<Rendered> rendered = promise->get_future();
        compositor.startRequest(std::move(*request), [this, promise](NemborCompositor::Result picture) {
            Rendered frame{std::move(picture), {}};
            if (conversion && frame.picture) {
                std::optional<EncoderPicture> converted;
                try {
                    converted = conversion(*frame.picture);
                } catch (const std::exception& e) {
                    qCWarning(logComposition) << "A frame could not be converted:" << e.what();
                }
                if (converted) {
                    frame.converted = std::move(*converted);
                    // The picture is not needed any more: its memory goes back at once.
                    *frame.picture = QImage();
                } else {
                    frame.picture = std::unexpected(CompositorError{});
                }
            }
            promise->set_value(std::move(frame));
            finished();
        });
        push({i, time, std::move(rendered)});
    }
    close(std::nullopt);
}

// A frame holds its decoded source pictures until it has rendered, and then only its result
// (converted for the encoder: 3 MB at 1080p). So no more frames render or wait to than `capacity`,
// and besides them up to `finishedRoom` finished frames wait for the encoder: while the encoder is
// busy with a frame, or one frame renders longer than those after it, the render threads go on
// with the next frames rather than wait for room. Only the decoding thread starts frames, and it
// queues each before it waits for room again.
bool FramePipeline::waitForRoom() {
    std::unique_lock lock(mutex);
    roomLeft.wait(
        lock, [&] { return stopped || (unfinished < capacity && items.size() < capacity + finishedRoom); });
    if (stopped) return false;
    ++unfinished;
    return true;
}

void FramePipeline::push(Item item) {
    const std::lock_guard lock(mutex);
    items.push_back(std::move(item));
    ready.notify_one();
}

void FramePipeline::finished() {
    const std::lock_guard lock(mutex);
    --unfinished;
    roomLeft.notify_one();
}

void FramePipeline::close(std::optional<MediaError> readFailure) {
    std::lock_guard lock(mutex);
    closed = true;
    if (readFailure) error = std::move(readFailure);
    ready.notify_all();
}

std::optional<FramePipeline::Frame> FramePipeline::next() {
    Item item;
    {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return stopped || closed || !items.empty() || cancelled.load(); });
        if (stopped || items.empty() || cancelled.load()) return std::nullopt;
        item = std::move(items.front());
        items.pop_front();
        roomLeft.notify_one();
    }
    Frame frame;
    static_cast<Rendered&>(frame) = item.frame.get();
    frame.index = item.index;
    frame.time = item.time;
    return frame;
}

void FramePipeline::stop() {
    {
        std::lock_guard lock(mutex);
        stopped = true;
        ready.notify_all();
        roomLeft.notify_all();
    }
    if (decoding.joinable()) decoding.join();
    compositor.cancelAllPendingRequests();
    std::lock_guard lock(mutex);
    items.clear();
}

std::optional<MediaError> FramePipeline::readError() {
    std::lock_guard lock(mutex);
    return error;
}

} // namespace nembor
