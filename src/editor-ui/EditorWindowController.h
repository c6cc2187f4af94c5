#pragma once

// The project windows: one window per project package, found again by the package's canonical
// path (symbolic links resolved, "." and ".." segments and a trailing slash removed), so that
// every way of naming one package leads to its one window. open() is the only way anything opens
// a project window; close() closes one before its package goes away; keyEditorModel() is the
// editor model of the active project window once its project is loaded.
//
// A window shows its session's state: a spinner while loading, the downloading note, the failure
// ("The project cannot be opened" with the reason; nothing is written into the package), or the
// Video and Guide tabs once ready; a project whose edits could not be read opens with an alert
// that names the file they were kept in. Closing the window cancels a load in flight, closes the
// editor model (the style is saved at once) and forgets the window. While a video export runs,
// closing asks first: finish the export in the background (the window hides and closes once the
// export is done, or shows again with its failure), stop it, or keep the window. The frame is
// kept under "EditorWindow", shared by every project window.
//
// Threads: main thread only.

#include "editor-ui/EditorSession.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace nembor {

class EditorView;
class GuideEditorModel;
class UndoManager;

// The frame of a new project window on a screen whose visible frame is `visible`, when no frame
// was saved: at most 92 % of it and 1280 × 820, centred.
QRectF defaultEditorWindowFrame(const QRectF& visible);

class EditorWindow : public QMainWindow {
    Q_OBJECT
public:
    EditorWindow(const QString& url, const QString& key, EditorSession::ServicesMaker services);
    ~EditorWindow() override;

    const QString& key() const { return key_; }
    EditorSession& session() const { return *session_; }
    UndoManager& undoManager() const { return *undoManager_; }
    // The Video tab's view while ready; nullptr otherwise.
    EditorView* editorView() const { return editorView_; }
    // The question asked on closing while an export runs, while it is open.
    QMessageBox* exportQuestion() const { return exportQuestion_; }
    // The alert telling that the project's edits could not be read, while it is open.
    QMessageBox* loadAlert() const { return loadAlert_; }

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showState();
    void showReady();
    void refreshTabs();
    void placeGuideView();
    void installActions();
    void refreshUndo();
    void askAboutExport();
    void finishInBackground();
    void showLoadNote();

    QString key_;
    UndoManager* undoManager_ = nullptr;
    EditorSession* session_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* readyPage_ = nullptr;
    QStackedWidget* tabs_ = nullptr;
    EditorView* editorView_ = nullptr;
    QWidget* guidePage_ = nullptr;
    QPointer<GuideEditorModel> shownGuide_;
    QWidget* tabPicker_ = nullptr;
    QToolButton* videoTab_ = nullptr;
    QToolButton* guideTab_ = nullptr;
    QPointer<QMessageBox> exportQuestion_;
    QPointer<QMessageBox> loadAlert_;
    bool exportAnswered_ = false; // the close question was answered: closing goes ahead
    bool closed_ = false;
};

class EditorWindowController {
public:
    // Shows the window of the package at `path`, making it first when there is none.
    static EditorWindow* open(const QString& path);
    // Closes the package's window, if it has one; false when that window stays open (its question
    // about a running export is asked instead).
    static bool close(const QString& path);
    // The editor model of the active project window when its project is loaded; nullptr otherwise.
    static EditorModel* keyEditorModel();
    // The window of a package, if open.
    static EditorWindow* windowFor(const QString& path);
    // The registry key of a path: its canonical form.
    static QString keyOf(const QString& path);
    // The editor model services of new windows (tests give theirs); empty: the application's own.
    static void setModelServices(EditorSession::ServicesMaker services);
    // Called with each package newly opened (the application notes it as a recent document).
    static void setRecentDocumentNoter(std::function<void(const QString& path)> noter);
};

} // namespace nembor
