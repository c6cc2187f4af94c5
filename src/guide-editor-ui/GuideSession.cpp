#include "guide-editor-ui/GuideSession.h"

#include "guides/GuidePackage.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Logging.h"
#include "platform/core/UndoManager.h"
#include "window-kit/DocumentWindows.h"

namespace nembor {

GuideSession::GuideSession(QString url, UndoManager* undoManager, ServicesMaker services, QObject* parent)
    : QObject(parent), url_(std::move(url)), undoManager_(undoManager), services_(std::move(services)) {}

GuideSession::~GuideSession() {
    cancel();
}

void GuideSession::load() {
    if (started_) return;
    started_ = true;
    auto guide = std::make_shared<std::optional<Guide>>();
    loadDocument(
        this, url_, cancelled_,
        [this] {
            if (state_ == State::loading) setState(State::downloading);
        },
        [guide](const QString& url) {
            auto loaded = loadGuide(url);
            if (!loaded) return loaded.error().message;
            *guide = std::move(*loaded);
            return QString();
        },
        [this, guide](const QString& failure, bool downloaded) { finish(*guide, failure, downloaded); });
}

void GuideSession::loadFrom(const Guide& guide) {
    if (started_) return;
    started_ = true;
    finish(guide, {}, false);
}

void GuideSession::finish(const std::optional<Guide>& guide, const QString& failure, bool downloaded) {
    if (!guide) {
        qCWarning(logGuideEditorUi) << "guide not opened:" << url_ << failure;
        failure_ = failure;
        setState(State::failed);
        return;
    }
    model_ = std::make_unique<GuideEditorModel>(url_, *guide, true,
                                                services_ ? services_() : GuideEditorModel::Services{});
    model_->setUndoManager(undoManager_.data());
    setState(State::ready);
    if (downloaded) ProjectLibrary::shared().reload();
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
