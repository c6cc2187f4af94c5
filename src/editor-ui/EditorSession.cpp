#include "editor-ui/EditorSession.h"

#include "model/PackageLayout.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Files.h"
#include "platform/core/Logging.h"
#include "platform/core/UndoManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace nembor {

namespace {

// "project.json" is small; anything larger is not a project record.
constexpr qint64 largestProjectRecord = qint64(16) << 20;

} // namespace

struct EditorSession::Loaded {
    std::optional<Project> project;
    QString failure;
    bool downloaded = false;
};

EditorSession::EditorSession(QString url, UndoManager* undoManager, ServicesMaker services, QObject* parent)
    : QObject(parent), url_(std::move(url)), undoManager_(undoManager), services_(std::move(services)) {}

EditorSession::~EditorSession() {
    cancel();
    close();
}

void EditorSession::load() {
    if (started_) return;
    started_ = true;
    auto* watcher = new QFutureWatcher<Loaded>(this);
    connect(watcher, &QFutureWatcher<Loaded>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (cancelled_->load()) return;
        finish(watcher->result());
    });
    QPointer<EditorSession> self(this);
    watcher->setFuture(QtConcurrent::run([url = url_, cancelled = cancelled_, self] {
        Loaded loaded;
        auto present = ProjectLibrary::ensureDownloaded(url, [&loaded, self] {
            loaded.downloaded = true;
            // Told on the main thread; the weak pointer's count is atomic, so copying it here is safe.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self] {
                    if (self && self->state_ == State::loading) self->setState(State::downloading);
                },
                Qt::QueuedConnection);
        });
        if (cancelled->load()) return loaded;
        if (!present) {
            loaded.failure = present.error().message;
            return loaded;
        }
        auto bytes = readWholeFile(QDir(url).filePath(QLatin1String(PackageLayout::projectFile)),
                                   largestProjectRecord);
        if (!bytes) {
            loaded.failure = bytes.error().message;
            return loaded;
        }
        auto project = ProjectLibrary::decode<Project>(*bytes);
        if (!project) {
            loaded.failure = project.error().message();
            return loaded;
        }
        loaded.project = std::move(*project);
        return loaded;
    }));
}

void EditorSession::finish(const Loaded& loaded) {
    if (!loaded.project) {
        qCWarning(logEditor) << "project not opened:" << url_ << loaded.failure;
        failure_ = loaded.failure;
        setState(State::failed);
        return;
    }
    model_ = std::make_unique<EditorModel>(ProjectFile{url_, *loaded.project},
                                           services_ ? services_() : EditorModelServices{});
    model_->setUndoManager(undoManager_.data());
    setState(State::ready);
    if (loaded.downloaded) ProjectLibrary::shared().reload();
}

void EditorSession::cancel() {
    cancelled_->store(true);
}

void EditorSession::close() {
    if (!model_ || closed_) return;
    closed_ = true;
    model_->close();
}

void EditorSession::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    Q_EMIT stateChanged();
}

} // namespace nembor
