#pragma once

// The application's actions, each under a stable id ("app.quit", "file.openProject", "editor.split"),
// made once and shared by every top-level window: the menu bar of each window is built from the same
// QAction objects, so a shortcut, a title or an enabled state is declared in one place and tests
// trigger an action by its id.
//
// An action does what its handler says. A window that has its own meaning for an action (Undo in a
// project window, Split, Export) installs a window handler for it; triggering the action then runs
// the handler of the active window when it has one, else the application-wide handler. An action
// with neither is disabled while that window is active.
//
// The menus are declared once too (setMenus): titles and the ids they list, "-" for a divider.
// installMenuBar gives a window its own menu bar made from them, as every top-level window here has
// its own; windows without a menu bar (the small auxiliary ones) take the actions' shortcuts with
// installShortcuts.
//
// Threads: main thread only.

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenuBar;
class QWidget;

namespace nembor {

// One menu of the menu bar: its title and the ids of its items, "-" standing for a divider.
struct MenuDeclaration {
    QString title;
    QStringList items;
};

class ActionRegistry : public QObject {
    Q_OBJECT
public:
    // The application's registry, made on first use.
    static ActionRegistry& shared();

    explicit ActionRegistry(QObject* parent = nullptr);
    ~ActionRegistry() override;

    // Declares an action (once per id; declaring it again updates its text and shortcuts). The
    // handler runs when no active window has a handler of its own; none leaves the action to
    // window handlers. Gives the action.
    QAction* declare(const QString& id, const QString& text, const QList<QKeySequence>& shortcuts = {},
                     std::function<void()> handler = {});
    // The action of an id; nullptr when none was declared.
    QAction* action(const QString& id) const;
    QStringList ids() const;

    // Sets or replaces the application-wide handler of an id.
    void setHandler(const QString& id, std::function<void()> handler);
    // A window's own handler for an id, used while that window (or one of its children) is the
    // active window; removed with the window. An empty handler removes the window's entry.
    void setWindowHandler(QWidget* window, const QString& id, std::function<void()> handler);
    // Enables or disables a window's own handling of an id (Undo with nothing to undo); an action
    // without a window handler keeps following its application-wide handler.
    void setWindowEnabled(QWidget* window, const QString& id, bool enabled);

    // Runs an action as if chosen from the menu; false when it is unknown or disabled.
    bool trigger(const QString& id);

    // The menus of every menu bar, in order.
    void setMenus(std::vector<MenuDeclaration> menus);
    const std::vector<MenuDeclaration>& menus() const { return menus_; }

    // A new menu bar for a window, filled from the menus. For a QMainWindow it is set as the
    // window's menu bar; otherwise the caller places it. Every declared action is also added to the
    // window so that its shortcut works there.
    QMenuBar* installMenuBar(QWidget* window);
    // The shortcuts of every declared action in a window that has no menu bar.
    void installShortcuts(QWidget* window);

    // Brings every action's enabled state in line with the active window.
    void refreshEnabled();

private:
    struct Entry {
        QAction* action = nullptr;
        std::function<void()> handler;
    };
    struct WindowEntry {
        std::function<void()> handler;
        bool enabled = true;
    };

    void run(const QString& id);
    QWidget* activeWindow() const;
    const WindowEntry* windowEntry(QWidget* window, const QString& id) const;

    QHash<QString, Entry> entries_;
    QStringList order_;
    QHash<QWidget*, QHash<QString, WindowEntry>> windowHandlers_;
    std::vector<MenuDeclaration> menus_;
};

} // namespace nembor
