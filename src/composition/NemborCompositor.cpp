#include "composition/NemborCompositor.h"

#include "render/FrameRenderer.h"

#include <QThread>
#include <QThreadPool>

#include <array>
#include <memory>

namespace nembor {

DecodedPicture CompositorRequest::sourceFrame(int trackID) const {
    for (const auto& [id, picture] : sourceFrames)
        if (id == trackID) return picture;
    return {};
}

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
            job();
            const std::lock_guard guard(lock);
            --running;
            startWaiting();
            if (running == 0 && waiting.empty()) idle.notify_all();
        });
        waiting.pop_front();
    }
}

namespace {

// The frame of one request from its source, camera and held frames: a frame given that does not
// convert fails the request rather than render without it.
NemborCompositor::Result renderFrames(const std::array<DecodedPicture, 3>& given, const RenderPlan& plan,
                                      double time, QSize size) {
    QImage pictures[3];
    for (int i = 0; i < 3; ++i) {
        pictures[i] = given[i].image();
        if (!given[i].isNull() && pictures[i].isNull()) return std::unexpected(CompositorError{});
    }
    return FrameRenderer::shared().render(pictures[0], pictures[1], pictures[2], plan, time, size.width(),
                                          size.height());
}

bool renderable(const CompositorRequest& request) {
    return request.instruction && request.instruction->plan && !request.renderSize.isEmpty();
}

// The source, camera and held frames of a request, in the order renderFrames takes them.
std::array<DecodedPicture, 3> framesOf(const CompositorRequest& request) {
    const NemborInstruction& instruction = *request.instruction;
    return {request.sourceFrame(instruction.sourceTrackID),
            instruction.cameraTrackID ? request.sourceFrame(*instruction.cameraTrackID) : DecodedPicture(),
            instruction.heldTrackID ? request.sourceFrame(*instruction.heldTrackID) : DecodedPicture()};
}

} // namespace

NemborCompositor::Result NemborCompositor::renderHere(const CompositorRequest& request) {
    if (!renderable(request)) return std::unexpected(CompositorError{});
    return renderFrames(framesOf(request), *request.instruction->plan, request.compositionTime.seconds(),
                        request.renderSize);
}

void NemborCompositor::startRequest(CompositorRequest request, Completion done) {
    if (!renderable(request)) {
        done(std::unexpected(CompositorError{}));
        return;
    }
    const auto frames = framesOf(request);
    const double time = request.compositionTime.seconds();
    const QSize size = request.renderSize;
    const std::shared_ptr<const RenderPlan> plan = request.instruction->plan;
    auto job = [frames, plan, time, size, done = std::move(done)] {
        done(renderFrames(frames, *plan, time, size));
    };
    const std::lock_guard guard(lock);
    waiting.emplace_back(std::move(job));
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
