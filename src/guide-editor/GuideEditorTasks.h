#pragma once

// Work of the guide editor model that runs on a worker thread: `work` gets only copies of values
// and returns a value; `done` gets that value on the thread of `context` (the main thread), and
// not at all once `context` is gone. Nothing is ever cancelled.

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace nembor {

template <class Work, class Done> void runInBackground(QObject* context, Work work, Done done) {
    using Result = std::invoke_result_t<Work>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcher<Result>::finished, context,
                     [watcher, done = std::move(done)]() mutable {
                         watcher->deleteLater();
                         done(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(std::move(work)));
}

} // namespace nembor
