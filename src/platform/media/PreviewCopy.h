#pragma once

// Seek-friendly copies of recordings, for pictures asked for while a person seeks or scrubs.
//
// A screen recording keeps a key frame a second or so: an exact frame far from its key frame
// decodes every frame before it. Its preview copy is an H.264 movie of the same frames, at the same
// times, with a key frame every `keyFrameInterval` frames and no frame reordering, reduced to at
// most about two million pixels (halved until it fits), so that any one of its frames decodes in a
// few milliseconds.
//
// Copies live in a cache folder of their own (the user's cache, never beside the recording: a
// package is exchanged as it is). A copy is named by a hash of the recording's canonical path,
// size and modification time, so a recording that changes gets a new copy and the old one ages
// out. It is written to a temporary name beside it and renamed once complete, so a copy that
// stopped half-way is never taken for one; temporaries of copies nobody writes any more are
// removed. Past the folder's cap the copies used least recently go first.
//
// PreviewCopyStore's functions block and may run on any thread; PreviewCopyJob runs them on a
// thread of its own at lowered priority.

#include "platform/media/MediaError.h"

#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace nembor {

struct PreviewCopy {
    QString path;        // the copy's file
    QSize size;          // its pictures' size
    QSize recordingSize; // the recording's pictures' size (as shown: its display matrix applied)
    bool operator==(const PreviewCopy&) const = default;
};

class PreviewCopyStore {
public:
    // The copies' own folder in the user's cache.
    static QString defaultFolder();
    static constexpr std::int64_t defaultCapBytes = std::int64_t(2) << 30; // 2 GiB
    static constexpr int keyFrameInterval = 10;

    explicit PreviewCopyStore(QString folder = defaultFolder(), std::int64_t capBytes = defaultCapBytes);
    const QString& folder() const { return folder_; }

    // The size of the copy of a recording whose pictures are `recording` in size: halved while it
    // holds more than 1920 × 1200 pixels; even sides.
    static QSize copySize(QSize recording);
    // Where the copy of the recording as it is now goes; empty when the recording cannot be read.
    QString pathFor(const QString& recording) const;

    // The copy made earlier for the recording as it is now, marked as just used; nothing when
    // there is none.
    std::optional<PreviewCopy> find(const QString& recording) const;
    // Makes the copy of the recording (it takes as long as decoding the whole recording). `stop` is
    // asked between frames; when it returns true the temporary file is removed and the copy fails.
    // Clears stale temporaries first and trims the folder to its cap afterwards.
    std::expected<PreviewCopy, MediaError> make(const QString& recording,
                                                const std::function<bool()>& stop = {}) const;

    // Removes the temporaries that no running copy writes: left by a program that was stopped.
    void removeStaleTemporaries() const;
    // Removes the copies used least recently until the folder holds at most the cap; `keep` stays.
    void trim(const QString& keep = {}) const;

private:
    QString folder_;
    std::int64_t capBytes_;
};

// Finds or makes the copy of one recording on a thread of its own, at lowered priority.
class PreviewCopyJob {
public:
    // Called once on the job's thread: the copy, or why there is none (stopped included).
    using Done = std::function<void(std::expected<PreviewCopy, MediaError>)>;

    PreviewCopyJob(PreviewCopyStore store, QString recording, Done done);
    // Stops the copy being made (its temporary is removed) and waits for the thread.
    ~PreviewCopyJob();
    // Holds the copy between two frames until resumed (while the movie plays, say), so that its
    // work and memory do not come on top of the window's. Any thread.
    void setPaused(bool paused);
    PreviewCopyJob(const PreviewCopyJob&) = delete;
    PreviewCopyJob& operator=(const PreviewCopyJob&) = delete;

private:
    std::shared_ptr<std::atomic<bool>> stop_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> paused_ = std::make_shared<std::atomic<bool>>(false);
    std::thread thread_;
};

} // namespace nembor
