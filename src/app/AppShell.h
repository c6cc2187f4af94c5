#pragma once

// The running application: its launch sequence, the home window, the project and guide windows,
// the auxiliary windows, the application-wide actions and menus, and what a later launch hands
// over. Other windows plug in through the makers and commands below; the shell gives every
// top-level window it makes the application's menu bar (the small auxiliary windows get its
// shortcuts).
//
// Threads: main thread only.

#include "app/AppDelegate.h"
#include "app/AuxiliaryWindows.h"
#include "app/DocumentWindows.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QMessageBox;
class QProgressDialog;

namespace nembor {

class ActionRegistry;

class AppShell : public QObject {
    Q_OBJECT

public:
    // The shell over the application's own services.
    explicit AppShell(QObject* parent = nullptr);
    // The shell over given services (tests); the actions go to the given registry.
    AppShell(LaunchServices services, ActionRegistry& registry, QObject* parent = nullptr);
    ~AppShell() override;

    // The launch services of the application's shared models; the openers and the welcome window
    // go through this shell.
    LaunchServices systemServices();

    AppDelegate& delegate() { return *delegate_; }
    DocumentWindows& documents() { return documents_; }
    AuxiliaryWindows& auxiliaryWindows() { return auxiliary_; }
    ActionRegistry& actions() { return registry_; }

    // The home window: made by the maker (an empty main window titled with the short name, 960 ×
    // 640, until the home window's own maker is set), kept for the run.
    using HomeWindowMaker = std::function<QWidget*()>;
    void setHomeWindowMaker(HomeWindowMaker maker) { homeMaker_ = std::move(maker); }
    QWidget* homeWindow() const { return home_; }
    void showHomeWindow();

    // Commands that belong to other windows.
    void setSettingsCommand(std::function<void()> show) { showSettings_ = std::move(show); }

    // Shows the home window, runs the launch sequence and opens the documents given at launch.
    void start(const QStringList& documents);
    // A later launch: its documents, or a reopen when it was given none. The window that comes
    // forward is raised and activated as the desktop allows, and the launch's startup
    // notification (activationToken) is ended.
    void openFromLaterLaunch(const QStringList& documents, const QString& activationToken = {});
    // A reopen stops a running capture; otherwise the home window comes to the front, over the
    // application's other windows.
    void reopen(const QString& activationToken = {});

    // "Open Project…": the panel in the projects folder; every chosen package is routed.
    void showOpenProjectPanel();
    void showAboutWindow();
    void showSettings();
    // The small window with the progress of the sample being made, at the part given (0 to 1), in
    // front; none closes it.
    void showSampleProgress(std::optional<double> part);
    QWidget* sampleProgressWindow() const;

    // The alert naming the handed-over documents that were not opened, shown without waiting:
    // while it shows, a later call replaces its text (and keeps its first dismissed, which runs
    // once the alert is gone).
    void showUnopenedDocuments(const QString& message, std::function<void()> dismissed);
    QMessageBox* unopenedDocumentsAlert() const;

    // Gives a top-level window the application's menu bar.
    void installMenuBar(QWidget* window);

    // The desktop's recently-used list: a package that opened is noted there for this application
    // (off the main thread), and File > Open Recent lists what it noted as the library's cards
    // name them (a guide by its title, and told apart from a project). The list is read off the
    // main thread: the menu shows what was last read and is rebuilt when a reading finishes
    // (recentDocumentsRead). The file is the user's own unless given (tests).
    void noteRecentDocument(const QString& package);
    // Notes every project and guide package once its window has opened it; one that fails to open
    // is not noted.
    void noteOpenedDocuments();
    void setRecentDocumentsFile(const QString& file);
    QMenu* recentMenu() const { return recentMenu_.get(); }
    // Reads the list again (on a worker); recentDocumentsRead follows.
    void refreshRecentDocuments();

    // One item of File > Open Recent.
    struct RecentItem {
        QString path;
        QString title; // as the library's card shows it
        bool guide = false;
    };
    // The text of an item of File > Open Recent.
    static QString recentItemText(const RecentItem& item);

Q_SIGNALS:
    // A reading of the recently-used list finished and the menu shows it.
    void recentDocumentsRead();

private:
    void declareActions();
    void fillRecentMenu();
    void clearRecentDocuments();
    QWidget* makeAboutWindow();

    ActionRegistry& registry_;
    DocumentWindows documents_;
    AuxiliaryWindows auxiliary_;
    AppDelegate* delegate_ = nullptr;
    HomeWindowMaker homeMaker_;
    QPointer<QWidget> home_;
    QPointer<QProgressDialog> sampleProgress_;
    QPointer<QMessageBox> unopenedAlert_;
    QString recentFile_;
    bool notesOpenedDocuments_ = false;
    std::unique_ptr<QMenu> recentMenu_;
    std::vector<RecentItem> recentItems_;
    quint64 recentGeneration_ = 0; // of the latest reading: an older one's result is dropped
    std::function<void()> showSettings_;
};

// The placeholder home window: an empty main window titled with the short name, 960 × 640.
QWidget* makeEmptyHomeWindow();

} // namespace nembor
