#include "composition/NemborCompositor.h"

#include "platform/core/Logging.h"
#include "platform/image/PendingPicture.h"
#include "render/FrameRenderer.h"

#include <QThread>
#include <QThreadPool>

#include <memory>

namespace nembor {

DecodedPicture CompositorRequest::sourceFrame(int trackID) const {
    for (const auto& [id, picture] : sourceFrames)
        if (id == trackID) return picture;
    return {};
}

namespace {

// A decoded frame as the renderer takes it, converted only when asked. Its key lies below 0, apart
// from every picture's own.
image::PendingPicture pending(const DecodedPicture& picture) {
    if (picture.isNull()) return {};
    return image::PendingPicture(image::PendingPicture::Decoded{
        picture.size(), -qint64(picture.serial()), [picture] { return picture.image(); },
        [picture](const std::function<void(const image::Yuv420View&)>& use) {
            return picture.withPlanes(use);
        },
        &DecodedPicture::blankPicture});
}

// One frame of the request. A frame given that does not convert fails the request rather than
// render without it. The recording's frame is converted only where the frame needs its pixels: a
// still screen is reduced from the decoder's planes.
NemborCompositor::Result renderFrame(const DecodedPicture& source, const DecodedPicture& camera,
                                     const DecodedPicture& held, const RenderPlan& plan, double time,
                                     QSize size) {
    QImage pictures[2];
    const DecodedPicture* given[2] = {&camera, &held};
    for (int i = 0; i < 2; ++i) {
        pictures[i] = given[i]->image();
        if (!given[i]->isNull() && pictures[i].isNull()) return std::unexpected(CompositorError{});
    }
    const image::PendingPicture screen = pending(source);
    QImage frame = FrameRenderer::shared().render(screen, pictures[0], pictures[1], plan, time, size.width(),
                                                  size.height());
    if (screen.failed()) return std::unexpected(CompositorError{});
    return frame;
}

} // namespace

NemborCompositor::NemborCompositor(int threads)
    : limit(threads > 0 ? threads : std::max(QThread::idealThreadCount(), 1)) {
    QThreadPool* pool = QThreadPool::globalInstance();
    static std::mutex raising;
    const std::lock_guard guard(raising);
    if (pool->maxThreadCount() < limit + 1) pool->setMaxThreadCount(limit + 1);
}

NemborCompositor::~NemborCompositor() {
    cancelAllPendingRequests();
}

void NemborCompositor::startWaiting() {
    while (running < limit && !waiting.empty()) {
        ++running;
        QThreadPool::globalInstance()->start([this, job = std::move(waiting.front())] {
            // A job reports its own failures; one that throws regardless must not end the
            // program from the pool's thread, nor leave the compositor counting it as running.
            try {
                job();
            } catch (...) {
                qCWarning(logComposition) << "A render job failed.";
            }
            const std::lock_guard guard(lock);
            --running;
            startWaiting();
            if (running == 0 && waiting.empty()) idle.notify_all();
        });
        waiting.pop_front();
    }
}

void NemborCompositor::startRequest(CompositorRequest request, Completion done) {
    const NemborInstruction* instruction = request.instruction;
    if (!instruction || !instruction->plan || request.renderSize.isEmpty()) {
        done(std::unexpected(CompositorError{}));
        return;
    }
    const DecodedPicture camera =
        instruction->cameraTrackID ? request.sourceFrame(*instruction->cameraTrackID) : DecodedPicture();
    const DecodedPicture held =
        instruction->heldTrackID ? request.sourceFrame(*instruction->heldTrackID) : DecodedPicture();
    const DecodedPicture source = request.sourceFrame(instruction->sourceTrackID);
    const double time = request.compositionTime.seconds();
    const QSize size = request.renderSize;
    const std::shared_ptr<const RenderPlan> plan = instruction->plan;
    auto job = [source, camera, held, plan, time, size, done = std::move(done)] {
        // A frame that cannot be drawn (its pictures do not fit in memory, or any other failure of
        // the renderer) fails alone; nothing escapes onto the pool's thread.
        Result result = std::unexpected(CompositorError{});
        try {
            result = renderFrame(source, camera, held, *plan, time, size);
        } catch (const std::exception& e) {
            qCWarning(logComposition) << "A frame could not be drawn:" << e.what();
        } catch (...) {
            qCWarning(logComposition) << "A frame could not be drawn.";
        }
        done(std::move(result));
    };
    const std::lock_guard guard(lock);
    waiting.emplace_back(std::move(job));
    startWaiting();
}

void NemborCompositor::prepare() {
    const std::lock_guard guard(lock);
    waiting.emplace_back([] { FrameRenderer::shared(); });
    startWaiting();
}

std::future<NemborCompositor::Result> NemborCompositor::render(CompositorRequest request) {
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> future = promise->get_future();
    startRequest(std::move(request), [promise](Result result) { promise->set_value(std::move(result)); });
    return future;
}

void NemborCompositor::cancelAllPendingRequests() {
    std::unique_lock guard(lock);
    idle.wait(guard, [&] { return running == 0 && waiting.empty(); });
}

} // namespace nembor
