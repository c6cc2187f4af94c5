#pragma once

// The video compositor: one request per output frame, each rendered by the shared frame renderer
// from the request's source, camera and held frames and the render plan of its instruction.
// Requests render on the threads of Qt's global pool, at most the compositor's number at once;
// render() hands back a future per frame, so a caller that keeps its futures in request order
// receives the frames in time order however they finish.
//
// Why the global pool: Qt's raster painting splits each large fill, blend and conversion into
// pieces for the global pool's threads, and waits for them, unless it is already running on one
// of them. From frames rendering on every core, those pieces only added hand-offs (half the
// export's context switches); on the global pool's threads the painting stays on the frame's own
// thread. The pool is raised to one thread more than the compositor uses, so that other painting
// still finds a thread free.
//
// Threads: startRequest() and render() may be called from any thread; checks and failures happen
// on the calling thread, before anything reaches the pool. Completions run on a pool thread.
// cancelAllPendingRequests() waits until every request started has finished; nothing is dropped.
// The compositor holds no state between frames; its lock guards its queue only.

#include "composition/Composition.h"
#include "platform/media/VideoFrameReader.h"

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <deque>
#include <expected>
#include <functional>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

namespace nembor {

// Why a frame could not be composed. Domain "KavrelNembor.Compositor", code 1, for every cause:
// a request without an instruction, a render size that gives no picture, and a source frame that
// could not be converted.
struct CompositorError {
    int code = 1;
    bool operator==(const CompositorError&) const = default;
};

struct CompositorRequest {
    const NemborInstruction* instruction = nullptr; // must outlive the request
    MediaTime compositionTime;                      // output time of the frame
    QSize renderSize;
    // By track id; a track without a frame is left out. Decoded frames convert on the thread that
    // renders the request.
    std::vector<std::pair<int, DecodedPicture>> sourceFrames;

    // The frame of a track, a null picture when the request has none.
    DecodedPicture sourceFrame(int trackID) const;
};

class NemborCompositor {
public:
    using Result = std::expected<QImage, CompositorError>;
    using Completion = std::function<void(Result)>;

    // A compositor rendering at most `threads` frames at once (the number of cores when 0).
    explicit NemborCompositor(int threads = 0);
    ~NemborCompositor(); // waits for the requests in flight
    NemborCompositor(const NemborCompositor&) = delete;
    NemborCompositor& operator=(const NemborCompositor&) = delete;

    // Starts one frame; `done` receives the picture, or the error at once on the calling thread.
    void startRequest(CompositorRequest request, Completion done);
    // The same, as a future.
    std::future<Result> render(CompositorRequest request);
    // Sets up the shared frame renderer on a render thread now, ahead of the first request, which
    // otherwise waits for it. Counts as a request.
    void prepare();
    // Returns when every request started before it has finished.
    void cancelAllPendingRequests();

    int maxThreads() const { return limit; }

private:
    // Starts waiting requests while fewer than `limit` render; called with `lock` held.
    void startWaiting();

    int limit;
    std::mutex lock;
    std::condition_variable idle;
    std::deque<std::function<void()>> waiting; // guarded by lock
    int running = 0;                           // guarded by lock
};

} // namespace nembor
