#pragma once

// What the project and guide windows share: the registry key of a package path, the registry of
// the open windows of one kind, the first frame of a window, the page that shows a load's state (a
// spinner, a note or a failure), declaring an action once, and the load of a package's document on
// a worker.
//
// Threads: main thread only, except `read` of loadDocument, which runs on a worker.

#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>

class QKeySequence;
class QObject;
template <typename T> class QList;

namespace nembor {

// The canonical form of a package path (links resolved, "." and ".." removed, no trailing
// slash), or its clean absolute form when it does not exist.
QString documentWindowKey(const QString& path);

// Shows a window, brings it to the front and makes it the active one.
void bringDocumentWindowForward(QWidget* window);

// The open windows of one kind of document, one per package, found by the canonical key of its
// path. `Window` is a top-level widget made as `Window(path, key, services)` that calls
// `forget(key)` once it has closed; `Services` is what a new window's model is made with.
template <typename Window, typename Services> class DocumentWindows {
public:
    using ServicesMaker = std::function<Services()>;

    // Shows the window of the package at `path`, making it first when there is none; a new one
    // is noted as a recent document.
    Window* open(const QString& path) {
        bool made = false;
        Window* window = open(path, [&](const QString& key) {
            made = true;
            return new Window(path, key, services);
        });
        if (made && noteRecent) noteRecent(path);
        return window;
    }
    // The same with the new window made by `make` from the key (one that shows a document held in
    // memory, not read from the package), and not noted as a recent document.
    Window* open(const QString& path, const std::function<Window*(const QString& key)>& make) {
        const QString key = documentWindowKey(path);
        if (Window* window = windows_.value(key)) {
            bringDocumentWindowForward(window);
            return window;
        }
        auto* window = make(key);
        windows_.insert(key, window);
        bringDocumentWindowForward(window);
        return window;
    }
    // Closes the package's window, if it has one.
    void close(const QString& path) {
        if (Window* window = windowFor(path)) window->close();
    }
    // The window of a package, if open.
    Window* windowFor(const QString& path) const { return windows_.value(documentWindowKey(path)); }
    // The window that `widget` belongs to, if it is one of these.
    Window* windowOf(const QWidget* widget) const {
        if (!widget) return nullptr;
        for (const QPointer<Window>& window : windows_)
            if (window && window.data() == widget->window()) return window;
        return nullptr;
    }
    // Called by a window when it has closed: it is no longer found, and `closed` runs.
    void forget(const QString& key) {
        windows_.remove(key);
        if (closed) closed();
    }

    // The services of new windows' models (tests give theirs); empty: the application's own.
    ServicesMaker services;
    // Called with each package newly opened.
    std::function<void(const QString& path)> noteRecent;
    // Called after a window closed.
    std::function<void()> closed;

private:
    QHash<QString, QPointer<Window>> windows_;
};

// The first frame of a document window on a screen whose visible frame is `visible`: 92 % of it,
// at most 1280 × 820, centred.
QRectF defaultDocumentWindowFrame(const QRectF& visible);

// A centred column: a spinner named `busyName` (when not empty), the symbol, the title in a
// larger font and the text in the secondary colour, each only when given, and with `cancel` a
// "Cancel" button (Escape presses it too) that calls it.
QWidget* documentStatePage(QWidget* parent, const QString& symbol, const QString& title, const QString& text,
                           const QString& busyName, std::function<void()> cancel = {});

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
