#include "editor-ui/EditorWindowController.h"

#include "editor-ui/EditorView.h"
#include "editor-ui/TimelineControls.h"
#include "editor-ui/ZoomStrip.h"
#include "guide-editor/GuideEditorModel.h"
#include "model/PackageWindows.h"
#include "platform/core/UndoManager.h"
#include "platform/gui/Theme.h"
#include "platform/icons/SystemSymbol.h"
#include "settings-kit/PlainText.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/DocumentWindows.h"
#include "window-kit/SymbolIcon.h"
#include "window-kit/WindowGeometry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nembor {

namespace {

DocumentWindows<EditorWindow, EditorModelServices>& registry() {
    static DocumentWindows<EditorWindow, EditorModelServices> shared;
    return shared;
}

// A package going to the Trash closes its window first (which saves its edits); a window that
// stays open keeps its package where it is.
const bool closerInstalled = [] {
    PackageWindows::setEditorWindowCloser(
        [](const QString& path) { return EditorWindowController::close(path); });
    return true;
}();

} // namespace

QRectF defaultEditorWindowFrame(const QRectF& visible) {
    return defaultDocumentWindowFrame(visible);
}

EditorWindow::EditorWindow(const QString& url, const QString& key, EditorSession::ServicesMaker services)
    : key_(key), undoManager_(new UndoManager(this)) {
    setObjectName(QStringLiteral("EditorWindow"));
    setWindowTitle(QFileInfo(QDir::cleanPath(url)).completeBaseName());
    setMinimumSize(820, 520);
    resize(1180, 760);
    session_ = new EditorSession(url, undoManager_, std::move(services), this);

    pages_ = new QStackedWidget(this);
    setCentralWidget(pages_);
    installActions();

    if (!keepWindowGeometry(this, QStringLiteral("EditorWindow"))) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) setGeometry(defaultEditorWindowFrame(screen->availableGeometry()).toRect());
    }
    connect(session_, &EditorSession::stateChanged, this, &EditorWindow::showState);
    connect(undoManager_, &UndoManager::changed, this, &EditorWindow::refreshUndo);
    showState();
    session_->load();
}

EditorWindow::~EditorWindow() {
    if (!closed_) session_->close();
}

void EditorWindow::installActions() {
    declareActionOnce(QStringLiteral("edit.undo"), tr("Undo"), QKeySequence::keyBindings(QKeySequence::Undo));
    declareActionOnce(QStringLiteral("edit.redo"), tr("Redo"), QKeySequence::keyBindings(QKeySequence::Redo));
    declareActionOnce(QStringLiteral("editor.split"), tr("Split"), {QKeySequence(Qt::CTRL | Qt::Key_B)});
    declareActionOnce(QStringLiteral("editor.delete"), tr("Delete"),
                      {QKeySequence(Qt::CTRL | Qt::Key_Backspace)});
    declareActionOnce(QStringLiteral("editor.addText"), tr("Add Text"), {QKeySequence(Qt::CTRL | Qt::Key_T)});
    declareActionOnce(QStringLiteral("editor.export"), tr("Export"), {QKeySequence(Qt::CTRL | Qt::Key_E)});
    declareActionOnce(QStringLiteral("editor.exportAs"), tr("Export As…"),
                      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)});
    ActionRegistry& actions = ActionRegistry::shared();
    actions.installMenuBar(this);
    actions.setWindowHandler(this, QStringLiteral("edit.undo"), [this] { undoManager_->undo(); });
    actions.setWindowHandler(this, QStringLiteral("edit.redo"), [this] { undoManager_->redo(); });
    const auto withModel = [this](void (*command)(EditorModel&)) {
        return [this, command] {
            if (EditorModel* model = session_->model(); model && model->tab() == EditorModel::Tab::video)
                command(*model);
        };
    };
    actions.setWindowHandler(this, QStringLiteral("editor.split"), withModel(&EditorCommands::split));
    actions.setWindowHandler(this, QStringLiteral("editor.delete"),
                             withModel(&EditorCommands::deleteSelection));
    actions.setWindowHandler(this, QStringLiteral("editor.addText"), withModel(&EditorCommands::addText));
    actions.setWindowHandler(this, QStringLiteral("editor.export"), [this] {
        if (EditorModel* model = session_->model()) model->exportVideo();
    });
    actions.setWindowHandler(this, QStringLiteral("editor.exportAs"), [this] {
        if (EditorModel* model = session_->model()) model->exportVideoAs(this);
    });
    // Declared by the application; a window without a project leaves it disabled.
    actions.setWindowHandler(this, QStringLiteral("edit.removePausesAndFillerWords"), [this] {
        if (EditorModel* model = session_->model()) model->openCleanup();
    });
    refreshUndo();
}

void EditorWindow::refreshUndo() {
    ActionRegistry& actions = ActionRegistry::shared();
    actions.setWindowEnabled(this, QStringLiteral("edit.undo"), undoManager_->canUndo());
    actions.setWindowEnabled(this, QStringLiteral("edit.redo"), undoManager_->canRedo());
    actions.setWindowEnabled(this, QStringLiteral("edit.removePausesAndFillerWords"),
                             session_->state() == EditorSession::State::ready);
}

void EditorWindow::showState() {
    QWidget* old = pages_->currentWidget();
    QWidget* next = nullptr;
    switch (session_->state()) {
    case EditorSession::State::loading:
        next = documentStatePage(pages_, {}, {}, {}, tr("Loading the project"), [this] { close(); });
        break;
    case EditorSession::State::downloading:
        next = documentStatePage(
            pages_, {}, tr("Downloading the project"),
            tr("It is stored in a cloud folder and opens as soon as it is on this computer."),
            tr("Downloading the project"), [this] { close(); });
        break;
    case EditorSession::State::failed:
        next = documentStatePage(pages_, QStringLiteral("exclamationmark.triangle"),
                                 tr("The project cannot be opened"), session_->failure(), {});
        break;
    case EditorSession::State::ready:
        showReady();
        next = readyPage_;
        break;
    }
    refreshUndo();
    pages_->addWidget(next);
    pages_->setCurrentWidget(next);
    // The timeline takes the keys first, so that the window's shortcuts work before any click.
    if (editorView_ && next == readyPage_) editorView_->strip().setFocus();
    if (old && old != next) {
        pages_->removeWidget(old);
        old->deleteLater();
    }
    if (next == readyPage_) showLoadNote();
}

void EditorWindow::showLoadNote() {
    const EditorModel* model = session_->model();
    if (!model || !model->loadNote() || loadAlert_) return;
    loadAlert_ = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                 tr("This project's edits could not be read"), QMessageBox::NoButton, this);
    loadAlert_->setInformativeText(*model->loadNote());
    showAsPlainText(loadAlert_);
    loadAlert_->addButton(tr("OK"), QMessageBox::AcceptRole);
    loadAlert_->setWindowModality(Qt::WindowModal);
    loadAlert_->setAttribute(Qt::WA_DeleteOnClose);
    loadAlert_->open();
}

void EditorWindow::showReady() {
    EditorModel& model = *session_->model();
    readyPage_ = new QWidget(pages_);
    auto* column = new QVBoxLayout(readyPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tab picker, centred in a bar of its own over the content.
    tabPicker_ = new QWidget(readyPage_);
    tabPicker_->setObjectName(QStringLiteral("tabPicker"));
    tabPicker_->setAccessibleName(tr("Show", "The picker of the Video and Guide tabs"));
    auto* pickerRow = new QHBoxLayout(tabPicker_);
    pickerRow->setContentsMargins(0, 6, 0, 6);
    pickerRow->setSpacing(0);
    pickerRow->addStretch(1);
    auto* group = new QButtonGroup(tabPicker_);
    for (QToolButton** button : {&videoTab_, &guideTab_}) {
        *button = new QToolButton(tabPicker_);
        (*button)->setCheckable(true);
        (*button)->setFocusPolicy(Qt::TabFocus);
        group->addButton(*button);
        pickerRow->addWidget(*button);
    }
    pickerRow->addStretch(1);
    column->addWidget(tabPicker_);

    tabs_ = new QStackedWidget(readyPage_);
    editorView_ = new EditorView(model, tabs_);
    tabs_->addWidget(editorView_);
    guidePage_ = new QWidget(tabs_);
    guidePage_->setObjectName(QStringLiteral("guidePage"));
    auto* guideColumn = new QVBoxLayout(guidePage_);
    guideColumn->setContentsMargins(0, 0, 0, 0);
    tabs_->addWidget(guidePage_);
    column->addWidget(tabs_, 1);

    connect(videoTab_, &QToolButton::clicked, this, [&model] { model.setTab(EditorModel::Tab::video); });
    connect(guideTab_, &QToolButton::clicked, this, [&model] {
        model.ensureGuideModel();
        model.setTab(EditorModel::Tab::guide);
    });
    connect(&model, &EditorModel::tabChanged, this, &EditorWindow::refreshTabs);
    connect(&model, &EditorModel::guideModelChanged, this, [this, &model] {
        if (GuideEditorModel* guide = model.guideModel())
            connect(guide, &GuideEditorModel::guideChanged, this, &EditorWindow::refreshTabs,
                    Qt::UniqueConnection);
        refreshTabs();
    });
    if (GuideEditorModel* guide = model.guideModel())
        connect(guide, &GuideEditorModel::guideChanged, this, &EditorWindow::refreshTabs);
    refreshTabs();
}

// The guide's editor in the Guide tab, made once the project's guide model exists.
void EditorWindow::placeGuideView() {
    EditorModel* model = session_->model();
    GuideEditorModel* guide = model ? model->guideModel() : nullptr;
    if (!guidePage_ || guide == shownGuide_) return;
    shownGuide_ = guide;
    for (QWidget* old : guidePage_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    if (QWidget* view = guide ? EditorView::makeGuideView(*guide, guidePage_) : nullptr)
        guidePage_->layout()->addWidget(view);
}

void EditorWindow::refreshTabs() {
    EditorModel* model = session_->model();
    if (!model || !tabs_) return;
    placeGuideView();
    videoTab_->setText(tr("Video"));
    const GuideEditorModel* guide = model->guideModel();
    guideTab_->setText(guide ? tr("Guide (%1)").arg(guide->guide().steps.size()) : tr("Guide"));
    const bool showsGuide = model->tab() == EditorModel::Tab::guide && guide;
    videoTab_->setChecked(!showsGuide);
    guideTab_->setChecked(showsGuide);
    tabs_->setCurrentIndex(showsGuide ? 1 : 0);
}

void EditorWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) ActionRegistry::shared().refreshEnabled();
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    const EditorModel* model = session_->model();
    if (!closed_ && !exportAnswered_ && model && model->isExporting()) {
        // Closing would stop the export: ask first.
        event->ignore();
        if (isVisible()) askAboutExport();
        return;
    }
    QMainWindow::closeEvent(event);
    if (!event->isAccepted() || closed_) return;
    closed_ = true;
    session_->cancel();
    session_->close();
    Q_EMIT closing();
    registry().forget(key_);
    deleteLater();
}

void EditorWindow::askAboutExport() {
    if (exportQuestion_) return;
    auto* question = new QMessageBox(this);
    question->setIcon(QMessageBox::Warning);
    question->setWindowTitle(windowTitle());
    question->setText(tr("“%1” is still exporting").arg(windowTitle()));
    question->setInformativeText(tr("The export can finish in the background, where the window closes "
                                    "once it is done. Stopping it writes no file."));
    showAsPlainText(question);
    QPushButton* background = question->addButton(tr("Finish in Background"), QMessageBox::AcceptRole);
    QPushButton* stop = question->addButton(tr("Stop Export"), QMessageBox::DestructiveRole);
    QPushButton* keep = question->addButton(tr("Cancel"), QMessageBox::RejectRole);
    question->setDefaultButton(background);
    question->setEscapeButton(keep);
    question->setWindowModality(Qt::WindowModal);
    question->setAttribute(Qt::WA_DeleteOnClose);
    // The answer is carried out once the question is gone, as it may close this window.
    connect(question, &QMessageBox::buttonClicked, this, [this, background, stop](QAbstractButton* button) {
        if (button == background)
            QMetaObject::invokeMethod(this, &EditorWindow::finishInBackground, Qt::QueuedConnection);
        if (button != stop) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (EditorModel* model = session_->model()) model->cancelExport();
                exportAnswered_ = true;
                close();
            },
            Qt::QueuedConnection);
    });
    exportQuestion_ = question;
    question->open();
}

void EditorWindow::finishInBackground() {
    EditorModel* model = session_->model();
    if (!model || !model->isExporting()) {
        exportAnswered_ = true;
        close();
        return;
    }
    hide();
    connect(model, &EditorModel::exportProgressChanged, this, [this, model] {
        if (model->isExporting() || closed_) return;
        disconnect(model, &EditorModel::exportProgressChanged, this, nullptr);
        // Shown again meanwhile (opened from the library): it stays.
        if (isVisible()) return;
        if (model->exportError()) {
            // The failure is told in the window, which shows again for it.
            show();
            raise();
            activateWindow();
            return;
        }
        exportAnswered_ = true;
        close();
    });
}

QString EditorWindowController::keyOf(const QString& path) {
    return documentWindowKey(path);
}

EditorWindow* EditorWindowController::open(const QString& path) {
    return registry().open(path);
}

bool EditorWindowController::close(const QString& path) {
    EditorWindow* window = registry().windowFor(path);
    return !window || window->close();
}

EditorWindow* EditorWindowController::windowFor(const QString& path) {
    return registry().windowFor(path);
}

EditorModel* EditorWindowController::keyEditorModel() {
    const EditorWindow* window = registry().windowOf(QApplication::activeWindow());
    return window && window->session().state() == EditorSession::State::ready ? window->session().model()
                                                                              : nullptr;
}

void EditorWindowController::setModelServices(EditorSession::ServicesMaker services) {
    registry().services = std::move(services);
}

void EditorWindowController::setRecentDocumentNoter(std::function<void(const QString&)> noter) {
    registry().noteRecent = std::move(noter);
}

} // namespace nembor
