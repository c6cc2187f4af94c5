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
    auto preload = std::make_shared<ProjectPreload>();
    loadDocument(
        this, url_, cancelled_,
        [this] {
            if (state_ == State::loading) setState(State::downloading);
        },
        [project, preload, cancelled = cancelled_](const QString& url) {
            auto decoded = ProjectLibrary::readProject(url);
            if (!decoded) return decoded.error().message;
            // Everything else the model needs at once is read here too, off the window's thread.
            auto read = ProjectPreload::read(ProjectFile{url, *decoded}, *cancelled);
            if (!read) return read.error();
            *preload = std::move(*read);
            *project = std::move(*decoded);
            return QString();
        },
        [this, project, preload](const QString& failure, bool downloaded) {
            finish(*project, preload, failure, downloaded);
        });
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

void EditorSession::finish(const std::optional<Project>& project, std::shared_ptr<ProjectPreload> preload,
                           const QString& failure, bool downloaded) {
    if (!project) {
        qCWarning(logEditor) << "project not opened:" << url_ << failure;
        failure_ = failure;
        setState(State::failed);
        return;
    }
    EditorModelServices services = services_ ? services_() : EditorModelServices{};
    services.preload = std::move(preload);
    model_ = std::make_unique<EditorModel>(ProjectFile{url_, *project}, std::move(services));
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
