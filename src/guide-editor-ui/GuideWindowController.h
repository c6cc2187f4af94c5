#pragma once

// The guide windows: one window per guide package, found again by the package's canonical path
// (symbolic links resolved, "." and ".." segments and a trailing slash removed), so that every
// way of naming one package leads to its one window. open() is the only way anything opens a
// guide window; close() closes one before its package goes away.
//
// A window shows its session's state: a spinner while loading, the downloading note, the failure
// ("The guide cannot be opened" with the reason; nothing is written into the package), or the
// guide editor once ready. Its title is the package's name until the guide is read, then the
// guide's display title, following renames. Closing the window cancels a load in flight, closes the guide
// model (it saves at once and removes picture files nothing names), forgets the window and reloads the
// library. The frame is kept under "GuideWindow", shared by every guide window.
//
// Threads: main thread only.

#include "guide-editor-ui/GuideSession.h"

#include <QMainWindow>
#include <QString>

#include <functional>
#include <optional>

class QStackedWidget;

namespace nembor {

class GuideEditorView;
class UndoManager;

class GuideWindow : public QMainWindow {
    Q_OBJECT
public:
    // A guide held in memory, shown in place of the package's "guide.json" (which could not be
    // saved), with a notice above the editor that says so and offers to save the guide elsewhere.
    struct Unsaved {
        Guide guide;
        QString notice;
    };

    GuideWindow(const QString& url, const QString& key, GuideSession::ServicesMaker services,
                std::optional<Unsaved> unsaved = std::nullopt);
    ~GuideWindow() override;

    const QString& key() const { return key_; }
    GuideSession& session() const { return *session_; }
    UndoManager& undoManager() const { return *undoManager_; }
    // The editor while ready; nullptr otherwise.
    GuideEditorView* editorView() const { return editorView_; }

Q_SIGNALS:
    void closing();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showState();
    void installActions();
    void refreshUndo();
    void refreshPaste();
    // The notice's Save Guide Elsewhere: the guide becomes a package where the person chooses,
    // which this window gives way to; the unsaved package, now held there, goes.
    void saveElsewhere();

    QString key_;
    UndoManager* undoManager_ = nullptr;
    GuideSession* session_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    GuideEditorView* editorView_ = nullptr;
    bool closed_ = false;
};

class GuideWindowController {
public:
    // Shows the window of the package at `path`, making it first when there is none.
    static GuideWindow* open(const QString& path);
    // Shows the window of a guide whose "guide.json" in `path` could not be saved (`reason`), from
    // the guide held in memory; the package's pictures are its own. Not a recent document.
    static GuideWindow* openUnsaved(const QString& path, const Guide& guide, const QString& reason);
    // Closes the package's window, if it has one.
    static void close(const QString& path);
    static GuideWindow* windowFor(const QString& path);
    // The registry key of a path: its canonical form.
    static QString keyOf(const QString& path);
    // The guide model services of new windows (tests give theirs); empty: the application's own.
    static void setModelServices(GuideSession::ServicesMaker services);
    // Called with each package newly opened (the application notes it as a recent document).
    static void setRecentDocumentNoter(std::function<void(const QString& path)> noter);
    // Called after a guide window closed (the application reloads its library).
    static void setClosedHandler(std::function<void()> closed);
};

} // namespace nembor
