#include "guide-editor-ui/GuideWindowController.h"

#include "guide-editor-ui/GuideEditorView.h"
#include "guide-editor-ui/GuideStepList.h"
#include "model/ProjectLibrary.h"
#include "platform/core/Files.h"
#include "platform/core/UndoManager.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/DocumentWindows.h"
#include "window-kit/WindowGeometry.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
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

GuideWindow::GuideWindow(const QString& url, const QString& key, GuideSession::ServicesMaker services,
                         std::optional<Unsaved> unsaved)
    : key_(key), undoManager_(new UndoManager(this)) {
    setObjectName(QStringLiteral("GuideWindow"));
    // The package's name until the guide is read.
    setWindowTitle(QFileInfo(QDir::cleanPath(url)).completeBaseName());
    setMinimumSize(900, 560);
    resize(1180, 760);
    session_ = new GuideSession(url, undoManager_, std::move(services), this);
    pages_ = new QStackedWidget(this);
    if (unsaved) {
        // The notice stands above the editor for as long as the window shows the unsaved guide.
        auto* central = new QWidget(this);
        auto* column = new QVBoxLayout(central);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* notice = new QFrame(central);
        notice->setObjectName(QStringLiteral("unsavedNotice"));
        notice->setFrameShape(QFrame::StyledPanel);
        auto* row = new QHBoxLayout(notice);
        row->setContentsMargins(12, 8, 12, 8);
        auto* text = new QLabel(unsaved->notice, notice);
        text->setObjectName(QStringLiteral("unsavedNoticeText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text, 1);
        auto* save = new QPushButton(tr("Save Guide Elsewhere…"), notice);
        save->setObjectName(QStringLiteral("saveElsewhere"));
        save->setAccessibleName(save->text());
        connect(save, &QPushButton::clicked, this, &GuideWindow::saveElsewhere);
        row->addWidget(save, 0, Qt::AlignVCenter);
        column->addWidget(notice);
        column->addWidget(pages_, 1);
        setCentralWidget(central);
    } else {
        setCentralWidget(pages_);
    }
    installActions();
    if (!keepWindowGeometry(this, QStringLiteral("GuideWindow"))) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) setGeometry(defaultDocumentWindowFrame(screen->availableGeometry()).toRect());
    }
    connect(session_, &GuideSession::stateChanged, this, &GuideWindow::showState);
    connect(undoManager_, &UndoManager::changed, this, &GuideWindow::refreshUndo);
    showState();
    if (unsaved)
        session_->loadFrom(unsaved->guide);
    else
        session_->load();
}

void GuideWindow::saveElsewhere() {
    GuideEditorModel* model = session_->model();
    if (!model) return;
    model->saveElsewhere(this, [this, unsaved = session_->url()](const QString& package) {
        close();
        // The unsaved package goes, unless the new one lies in it (a place the copy refuses): what
        // was just saved is never removed with it.
        if (documentWindowKey(package) != documentWindowKey(unsaved) && !resolvesInside(unsaved, package))
            QDir(unsaved).removeRecursively();
        GuideWindowController::open(package);
    });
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

GuideWindow* GuideWindowController::openUnsaved(const QString& path, const Guide& guide,
                                                const QString& reason) {
    //: Above a guide whose file could not be saved at the end of its capture; %1 says why
    const QString notice =
        QCoreApplication::translate("nembor::GuideWindow",
                                    "This guide could not be saved. %1 Its steps are kept and offered again "
                                    "when Kavrel Nembor starts; to keep it now, save it elsewhere.")
            .arg(quotedSentence(reason));
    return registry().open(path, [&](const QString& key) {
        return new GuideWindow(path, key, registry().services, GuideWindow::Unsaved{guide, notice});
    });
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
