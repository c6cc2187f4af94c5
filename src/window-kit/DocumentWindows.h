#pragma once

// What the project and guide windows share: the registry key of a package path, the first frame
// of a window, the page that shows a load's state (a spinner, a note or a failure), declaring an
// action once, and the load of a package's document on a worker.
//
// Threads: main thread only, except `read` of loadDocument, which runs on a worker.

#include <QRectF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QKeySequence;
class QObject;
class QWidget;
template <typename T> class QList;

namespace nembor {

// The canonical form of a package path (links resolved, "." and ".." removed, no trailing
// slash), or its clean absolute form when it does not exist.
QString documentWindowKey(const QString& path);

// The first frame of a document window on a screen whose visible frame is `visible`: 92 % of it,
// at most 1280 × 820, centred.
QRectF defaultDocumentWindowFrame(const QRectF& visible);

// A centred column: a spinner named `busyName` (when not empty), the symbol, the title in a
// larger font and the text in the secondary colour, each only when given.
QWidget* documentStatePage(QWidget* parent, const QString& symbol, const QString& title, const QString& text,
                           const QString& busyName);

// Declares an action unless the application already has (it may give it other words).
void declareActionOnce(const QString& id, const QString& text, const QList<QKeySequence>& shortcuts);

// Loads a package's document: on a worker, waits until the package's files are on this computer
// (`downloading` runs on the main thread when a download starts) and then runs `read`, which keeps
// what it decodes and gives the sentence of its failure (empty when it read well). `done` runs on
// the main thread with that sentence and whether a download happened, unless `cancelled` is set
// by then or `context` is gone.
void loadDocument(QObject* context, const QString& url, std::shared_ptr<std::atomic<bool>> cancelled,
                  std::function<void()> downloading, std::function<QString(const QString& url)> read,
                  std::function<void(const QString& failure, bool downloaded)> done);

} // namespace nembor
