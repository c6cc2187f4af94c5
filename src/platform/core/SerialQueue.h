#pragma once

// A serial queue: one thread of its own that runs the tasks given to it one at a time, in the
// order they were given. Any thread may add tasks; the destructor runs what is queued and joins.

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

namespace nembor {

class SerialQueue {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const QString& label() const { return label_; }

    // Adds a task and returns at once.
    void async(std::function<void()> task);

    // Adds a task and waits for its result. Never call from a task of the same queue.
    template <class F> auto sync(F&& task) -> decltype(task()) {
        using R = decltype(task());
        std::packaged_task<R()> packaged(std::forward<F>(task));
        auto future = packaged.get_future();
        async([&packaged] { packaged(); });
        return future.get();
    }

    // True on the queue's own thread.
    bool isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();

    QString label_;
    std::mutex mutex_; // guards tasks_ and stopping_
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace nembor
