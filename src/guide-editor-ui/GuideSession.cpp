#include "guide-editor-ui/GuideSession.h"

#include "guides/GuidePackage.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Logging.h"
#include "platform/core/UndoManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QtConcurrent/QtConcurrentRun>

namespace nembor {

struct GuideSession::Loaded {
    std::optional<Guide> guide;
    QString failure;
    bool downloaded = false;
};

GuideSession::GuideSession(QString url, UndoManager* undoManager, ServicesMaker services, QObject* parent)
    : QObject(parent), url_(std::move(url)), undoManager_(undoManager), services_(std::move(services)) {}

GuideSession::~GuideSession() {
    cancel();
}

void GuideSession::load() {
    if (started_) return;
    started_ = true;
    auto* watcher = new QFutureWatcher<Loaded>(this);
    connect(watcher, &QFutureWatcher<Loaded>::finished, this, [this, watcher] {
        watcher->deleteLater();
        if (cancelled_->load()) return;
        finish(watcher->result());
    });
    QPointer<GuideSession> self(this);
    watcher->setFuture(QtConcurrent::run([url = url_, cancelled = cancelled_, self] {
        Loaded loaded;
        auto present = ProjectLibrary::ensureDownloaded(url, [&loaded, self] {
            loaded.downloaded = true;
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
        auto guide = loadGuide(url);
        if (!guide) {
            loaded.failure = guide.error().message;
            return loaded;
        }
        loaded.guide = std::move(*guide);
        return loaded;
    }));
}

void GuideSession::finish(const Loaded& loaded) {
    if (!loaded.guide) {
        qCWarning(logGuideEditorUi) << "guide not opened:" << url_ << loaded.failure;
        failure_ = loaded.failure;
        setState(State::failed);
        return;
    }
    model_ = std::make_unique<GuideEditorModel>(url_, *loaded.guide, true,
                                                services_ ? services_() : GuideEditorModel::Services{});
    model_->setUndoManager(undoManager_.data());
    setState(State::ready);
    if (loaded.downloaded) ProjectLibrary::shared().reload();
}

void GuideSession::cancel() {
    cancelled_->store(true);
}

void GuideSession::close() {
    if (model_) model_->close();
}

void GuideSession::setState(State state) {
    if (state_ == state) return;
    state_ = state;
    Q_EMIT stateChanged();
}

} // namespace nembor
