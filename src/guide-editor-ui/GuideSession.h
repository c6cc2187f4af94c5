#pragma once

// The load of one guide package for its window: it waits until the package's files are on this
// computer, reads and decodes "guide.json" on a worker, and then makes the guide editor model on
// the main thread. The window shows the state: loading, downloading (while a cloud folder brings a
// file), ready with the model, or failed with a sentence for the user. Ready and failed are final.
// A load that failed makes no model, so nothing is ever written into that package: no save at
// the close, no picture added, no cleanup of its pictures.
//
// Threads: main thread only. The worker's result comes back by a queued call; a cancelled session
// drops it and makes no model.

#include "guide-editor/GuideEditorModel.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace nembor {

class UndoManager;

class GuideSession : public QObject {
    Q_OBJECT
public:
    enum class State { loading, downloading, ready, failed };
    using ServicesMaker = std::function<GuideEditorModel::Services()>;

    GuideSession(QString url, UndoManager* undoManager, ServicesMaker services = {},
                 QObject* parent = nullptr);
    ~GuideSession() override;

    const QString& url() const { return url_; }
    State state() const { return state_; }
    const QString& failure() const { return failure_; }
    GuideEditorModel* model() const { return model_.get(); }

    // Starts the load (once).
    void load();
    // Makes the model at once from a guide held in memory (its "guide.json" could not be saved),
    // in place of a load; the package's pictures are its own.
    void loadFrom(const Guide& guide);
    // Drops a load in flight: no model is made and the state stays.
    void cancel();
    // Closes a ready model: saves now and removes the picture files nothing names.
    void close();

Q_SIGNALS:
    void stateChanged();

private:
    void finish(const std::optional<Guide>& guide, const QString& failure, bool downloaded);
    void setState(State state);

    QString url_;
    QPointer<UndoManager> undoManager_;
    ServicesMaker services_;
    State state_ = State::loading;
    QString failure_;
    std::unique_ptr<GuideEditorModel> model_;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    bool started_ = false;
};

} // namespace nembor
