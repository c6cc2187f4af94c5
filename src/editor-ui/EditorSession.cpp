#include "editor-ui/EditorSession.h"

#include "editor/MediaPreviewPlayer.h"
#include "model/PackageLayout.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Files.h"
#include "platform/core/Logging.h"
#include "platform/core/UndoManager.h"
#include "window-kit/DocumentWindows.h"

#include <QCoreApplication>
#include <QDir>

namespace nembor {

EditorSession::EditorSession(QString url, UndoManager* undoManager, ServicesMaker services, QObject* parent)
    : QObject(parent), url_(std::move(url)), undoManager_(undoManager), services_(std::move(services)) {}

EditorSession::~EditorSession() {
    cancel();
    close();
}

void EditorSession::load() {
    if (started_) return;
    started_ = true;
    auto project = std::make_shared<std::optional<Project>>();
    loadDocument(
        this, url_, cancelled_,
        [this] {
            if (state_ == State::loading) setState(State::downloading);
        },
        [project](const QString& url) {
            auto read = ProjectLibrary::readProject(url);
            if (!read) return read.error().message;
            *project = std::move(*read);
            return QString();
        },
        [this, project](const QString& failure, bool downloaded) { finish(*project, failure, downloaded); });
}

namespace {

std::optional<PreviewCopyStore>& sharedPreviewCopies() {
    static std::optional<PreviewCopyStore> store;
    return store;
}

} // namespace

void EditorSession::setSharedPreviewCopies(std::optional<PreviewCopyStore> store) {
    sharedPreviewCopies() = std::move(store);
}

void EditorSession::finish(const std::optional<Project>& project, const QString& failure, bool downloaded) {
    if (!project) {
        qCWarning(logEditor) << "project not opened:" << url_ << failure;
        failure_ = failure;
        setState(State::failed);
        return;
    }
    model_ = std::make_unique<EditorModel>(ProjectFile{url_, *project},
                                           services_ ? services_() : EditorModelServices{});
    model_->setUndoManager(undoManager_.data());
    // Seeks and scrubbing read a seek-friendly copy of the recording, made while the window is open.
    if (auto* media = dynamic_cast<MediaPreviewPlayer*>(&model_->player()); media && sharedPreviewCopies())
        media->startPreviewCopies(*sharedPreviewCopies());
    setState(State::ready);
    if (downloaded) ProjectLibrary::shared().reload();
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
