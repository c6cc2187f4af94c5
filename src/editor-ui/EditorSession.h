#pragma once

// The load of one project package for its window: it checks that the package's files are on this
// computer, reads and decodes "project.json" and everything else the model needs at once (the
// pointer log, the style, the guide and the first plan's tracks: ProjectPreload, within its caps)
// on a worker, and then makes the editor model from them on the main thread. The window shows the
// state: loading, downloading (while a cloud folder brings a file), ready with the model, or
// failed with a sentence for the user. Ready and failed are final; nothing is ever written into
// the package by a load. Cancelling stops the worker between the files it reads.
//
// Threads: main thread only. The worker's result comes back by a queued call tagged with the
// load's generation; a closed session (cancel()) drops it and makes no model.

#include "editor/EditorModel.h"
#include "platform/media/PreviewCopy.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace nembor {

class UndoManager;

class EditorSession : public QObject {
    Q_OBJECT
public:
    enum class State { loading, downloading, ready, failed };

    // Makes the services of the session's editor model; empty: the application's own.
    using ServicesMaker = std::function<EditorModelServices()>;

    EditorSession(QString url, UndoManager* undoManager, ServicesMaker services = {},
                  QObject* parent = nullptr);
    ~EditorSession() override;

    const QString& url() const { return url_; }
    State state() const { return state_; }
    // The sentence shown while failed.
    const QString& failure() const { return failure_; }
    // The editor model while ready.
    EditorModel* model() const { return model_.get(); }

    // Starts the load (once).
    void load();
    // Drops a load in flight: no model is made and the state stays.
    void cancel();
    // Closes the model of a ready session (saves the style now); the window calls it on closing.
    void close();

    // Where the preview copies of the sessions opened from now on are found or made (see
    // MediaPreviewPlayer::startPreviewCopies): the program gives the user's cache; without one, as
    // under tests, no copy is made.
    static void setSharedPreviewCopies(std::optional<PreviewCopyStore> store);

Q_SIGNALS:
    void stateChanged();

private:
    void finish(const std::optional<Project>& project, std::shared_ptr<ProjectPreload> preload,
                const QString& failure, bool downloaded);
    void setState(State state);

    QString url_;
    QPointer<UndoManager> undoManager_;
    ServicesMaker services_;
    State state_ = State::loading;
    QString failure_;
    std::unique_ptr<EditorModel> model_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    bool started_ = false;
    bool closed_ = false;
};

} // namespace nembor
