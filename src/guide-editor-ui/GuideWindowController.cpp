#include "guide-editor-ui/GuideWindowController.h"

#include "guide-editor-ui/GuideEditorView.h"
#include "guide-editor-ui/GuideStepList.h"
#include "model/ProjectLibrary.h"
#include "platform/core/UndoManager.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/DocumentWindows.h"
#include "window-kit/WindowGeometry.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace nembor {

namespace {

DocumentWindows<GuideWindow, GuideEditorModel::Services>& registry() {
    static DocumentWindows<GuideWindow, GuideEditorModel::Services> shared = [] {
        DocumentWindows<GuideWindow, GuideEditorModel::Services> windows;
        windows.closed = [] { ProjectLibrary::shared().reload(); };
        return windows;
    }();
    return shared;
}

} // namespace

GuideWindow::GuideWindow(const QString& url, const QString& key, GuideSession::ServicesMaker services)
    : key_(key), undoManager_(new UndoManager(this)) {
    setObjectName(QStringLiteral("GuideWindow"));
    // The package's name until the guide is read.
    setWindowTitle(QFileInfo(QDir::cleanPath(url)).completeBaseName());
    setMinimumSize(900, 560);
    resize(1180, 760);
    session_ = new GuideSession(url, undoManager_, std::move(services), this);
    pages_ = new QStackedWidget(this);
    setCentralWidget(pages_);
    installActions();
    if (!keepWindowGeometry(this, QStringLiteral("GuideWindow"))) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) setGeometry(defaultDocumentWindowFrame(screen->availableGeometry()).toRect());
    }
    connect(session_, &GuideSession::stateChanged, this, &GuideWindow::showState);
    connect(undoManager_, &UndoManager::changed, this, &GuideWindow::refreshUndo);
    showState();
    session_->load();
}

GuideWindow::~GuideWindow() {
    if (!closed_) {
        session_->cancel();
        session_->close();
    }
}

void GuideWindow::installActions() {
    declareActionOnce(QStringLiteral("edit.undo"), tr("Undo"), QKeySequence::keyBindings(QKeySequence::Undo));
    declareActionOnce(QStringLiteral("edit.redo"), tr("Redo"), QKeySequence::keyBindings(QKeySequence::Redo));
    declareActionOnce(QStringLiteral("guide.export"), tr("Export Guide…"),
                      {QKeySequence(Qt::CTRL | Qt::Key_E)});
    declareActionOnce(QStringLiteral("guide.pastePicture"), tr("Paste Picture"), {});
    ActionRegistry& actions = ActionRegistry::shared();
    actions.installMenuBar(this);
    actions.setWindowHandler(this, QStringLiteral("edit.undo"), [this] { undoManager_->undo(); });
    actions.setWindowHandler(this, QStringLiteral("edit.redo"), [this] { undoManager_->redo(); });
    actions.setWindowHandler(this, QStringLiteral("guide.export"), [this] {
        GuideEditorModel* model = session_->model();
        if (model && !model->guide().steps.empty() && !model->exporting())
            model->exportGuide(model->exportFormat(), this);
    });
    const auto pastePicture = [this] {
        if (GuideEditorModel* model = session_->model()) model->pastePicture();
    };
    actions.setWindowHandler(this, QStringLiteral("guide.pastePicture"), pastePicture);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &GuideWindow::refreshPaste);
    if (actions.action(QStringLiteral("edit.paste")))
        actions.setWindowHandler(this, QStringLiteral("edit.paste"), [pastePicture] {
            // Text fields paste text; elsewhere the clipboard's picture becomes a step.
            QWidget* focus = QApplication::focusWidget();
            if (auto* line = qobject_cast<QLineEdit*>(focus))
                line->paste();
            else if (auto* text = qobject_cast<QPlainTextEdit*>(focus))
                text->paste();
            else
                pastePicture();
        });
    refreshUndo();
    refreshPaste();
}

void GuideWindow::refreshPaste() {
    const GuideEditorModel* model = session_->model();
    ActionRegistry::shared().setWindowEnabled(this, QStringLiteral("guide.pastePicture"),
                                              model && model->canPastePicture());
}

void GuideWindow::refreshUndo() {
    ActionRegistry& actions = ActionRegistry::shared();
    actions.setWindowEnabled(this, QStringLiteral("edit.undo"), undoManager_->canUndo());
    actions.setWindowEnabled(this, QStringLiteral("edit.redo"), undoManager_->canRedo());
}

void GuideWindow::showState() {
    QWidget* old = pages_->currentWidget();
    QWidget* next = nullptr;
    switch (session_->state()) {
    case GuideSession::State::loading:
        next = documentStatePage(pages_, {}, {}, {}, tr("Loading the guide"), [this] { close(); });
        break;
    case GuideSession::State::downloading:
        next = documentStatePage(
            pages_, {}, tr("Downloading the guide"),
            tr("It is stored in a cloud folder and opens as soon as it is on this computer."),
            tr("Downloading the guide"), [this] { close(); });
        break;
    case GuideSession::State::failed:
        next = documentStatePage(pages_, QStringLiteral("exclamationmark.triangle"),
                                 tr("The guide cannot be opened"), session_->failure(), {});
        break;
    case GuideSession::State::ready: {
        // The title bar shows the guide's own title from here on, following every rename.
        GuideEditorModel* model = session_->model();
        const auto showTitle = [this, model] { setWindowTitle(model->guide().displayTitle()); };
        showTitle();
        connect(model, &GuideEditorModel::guideChanged, this, showTitle);
        editorView_ = new GuideEditorView(*model, pages_);
        next = editorView_;
        refreshPaste();
        break;
    }
    }
    pages_->addWidget(next);
    pages_->setCurrentWidget(next);
    if (editorView_ && next == editorView_) editorView_->stepList().view().setFocus();
    if (old && old != next) {
        pages_->removeWidget(old);
        old->deleteLater();
    }
}

void GuideWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) ActionRegistry::shared().refreshEnabled();
}

void GuideWindow::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    if (!event->isAccepted() || closed_) return;
    closed_ = true;
    session_->cancel();
    session_->close();
    Q_EMIT closing();
    registry().forget(key_);
    deleteLater();
}

QString GuideWindowController::keyOf(const QString& path) {
    return documentWindowKey(path);
}

GuideWindow* GuideWindowController::open(const QString& path) {
    return registry().open(path);
}

void GuideWindowController::close(const QString& path) {
    registry().close(path);
}

GuideWindow* GuideWindowController::windowFor(const QString& path) {
    return registry().windowFor(path);
}

void GuideWindowController::setModelServices(GuideSession::ServicesMaker services) {
    registry().services = std::move(services);
}

void GuideWindowController::setRecentDocumentNoter(std::function<void(const QString&)> noter) {
    registry().noteRecent = std::move(noter);
}

void GuideWindowController::setClosedHandler(std::function<void()> closed) {
    registry().closed = std::move(closed);
}

} // namespace nembor
