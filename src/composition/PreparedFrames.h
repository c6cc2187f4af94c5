#pragma once

// Pictures of a composition made ahead, in the background, around a time: while a preview is
// paused, its pictures near the playhead (more of them in the direction the playhead last moved)
// are rendered at the preview's size by a few threads of their own, each with its own decoders,
// so that a seek to one of them shows it without decoding from the key frame before it.
//
// Work goes by runs of one second of output, which decode independently of one another (the
// recordings here have a key frame every second): a thread takes the run holding the wanted
// picture nearest the time, decodes it from its start and renders only the pictures wanted.
// Pictures are kept within a number of bytes, opaque ones as 24-bit pictures (a quarter less),
// handed out as the renderer made them; those farthest from the time go first. Everything is
// dropped when the size changes; nothing is made while stopped (while playing).
//
// Threads: every function may be called from any thread. The composition must outlive the object;
// the destructor stops the threads after the picture each is making.

#include "composition/Composition.h"
#include "platform/media/MediaTime.h"

#include <QImage>
#include <QSize>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace nembor {

class PreparedFrames {
public:
    struct Options {
        int threads = 2;
        std::size_t bytes = std::size_t(96) << 20;
    };

    PreparedFrames(const Composition& composition, Options options);
    ~PreparedFrames();
    PreparedFrames(const PreparedFrames&) = delete;
    PreparedFrames& operator=(const PreparedFrames&) = delete;

    // The picture of output frame `index` made at `size`; null when it is not ready.
    QImage find(std::int64_t index, QSize size) const;
    bool contains(std::int64_t index, QSize size) const;

    // Makes the pictures around frame `index` at `size`, more of them ahead when `direction` is
    // positive, behind when negative. Pictures of another size are dropped; so are those no
    // longer among the wanted ones.
    void prepareAround(std::int64_t index, int direction, QSize size);
    // Stops making pictures and drops those made, with the threads' decoders (to keep the memory
    // of playing what it was), until the next prepareAround.
    void stop();

    // The number of pictures kept (for tests).
    std::size_t size() const;

private:
    struct Kept {
        QImage picture; // 24-bit when the rendered picture was opaque
        bool compact = false;
    };

    void work();
    // The cost of frame `index` from the time and direction (lower is wanted sooner); called with
    // `mutex` held.
    std::int64_t costOf(std::int64_t index) const;
    std::int64_t wantedCost() const;
    // The run holding the cheapest wanted picture not kept and not being made; -1 when none.
    std::int64_t nextRun() const;
    bool wanted(std::int64_t index) const { return costOf(index) <= wantedCost(); }
    void dropUnwanted();

    const Composition& composition_;
    const Options options_;
    const int rate_;
    const std::int64_t frames_;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool active = false;
    bool stopping = false;
    std::uint64_t generation = 0; // bumped when the size changes or everything is dropped
    QSize size_;
    std::int64_t centre = 0;
    int direction_ = 0;
    std::size_t perFrame = 0; // bytes of a kept picture at size_ (the first one kept tells)
    std::map<std::int64_t, Kept> kept;
    std::set<std::int64_t> runsTaken;  // being made
    std::set<std::int64_t> runsFailed; // could not be read at this size
    std::vector<std::thread> threads;
};

} // namespace nembor
