#include "window-kit/ActionRegistry.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <QWindow>

namespace nembor {

ActionRegistry& ActionRegistry::shared() {
    static ActionRegistry* registry = new ActionRegistry(QCoreApplication::instance());
    return *registry;
}

ActionRegistry::ActionRegistry(QObject* parent) : QObject(parent) {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::focusWindowChanged, this, &ActionRegistry::refreshEnabled);
}

ActionRegistry::~ActionRegistry() = default;

QAction* ActionRegistry::declare(const QString& id, const QString& text, const QList<QKeySequence>& shortcuts,
                                 std::function<void()> handler) {
    auto it = entries_.find(id);
    if (it == entries_.end()) {
        auto* action = new QAction(text, this);
        action->setObjectName(id);
        connect(action, &QAction::triggered, this, [this, id] { run(id); });
        it = entries_.insert(id, Entry{action, {}});
        order_ << id;
    }
    it->action->setText(text);
    it->action->setShortcuts(shortcuts);
    if (handler) it->handler = std::move(handler);
    refreshEnabled();
    return it->action;
}

QAction* ActionRegistry::action(const QString& id) const {
    const auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : it->action;
}

QStringList ActionRegistry::ids() const {
    return order_;
}

void ActionRegistry::setHandler(const QString& id, std::function<void()> handler) {
    const auto it = entries_.find(id);
    if (it == entries_.end()) return;
    it->handler = std::move(handler);
    refreshEnabled();
}

void ActionRegistry::setWindowHandler(QWidget* window, const QString& id, std::function<void()> handler) {
    if (!window) return;
    window = window->window();
    if (!windowHandlers_.contains(window))
        connect(window, &QObject::destroyed, this, [this, window] {
            windowHandlers_.remove(window);
            refreshEnabled();
        });
    auto& handlers = windowHandlers_[window];
    if (handler)
        handlers[id].handler = std::move(handler);
    else
        handlers.remove(id);
    refreshEnabled();
}

void ActionRegistry::setWindowEnabled(QWidget* window, const QString& id, bool enabled) {
    if (!window) return;
    auto it = windowHandlers_.find(window->window());
    if (it == windowHandlers_.end()) return;
    auto entry = it->find(id);
    if (entry == it->end()) return;
    entry->enabled = enabled;
    refreshEnabled();
}

QWidget* ActionRegistry::activeWindow() const {
    QWidget* window = QApplication::activeWindow();
    return window ? window->window() : nullptr;
}

const ActionRegistry::WindowEntry* ActionRegistry::windowEntry(QWidget* window, const QString& id) const {
    if (!window) return nullptr;
    const auto it = windowHandlers_.find(window);
    if (it == windowHandlers_.end()) return nullptr;
    const auto entry = it->find(id);
    return entry == it->end() ? nullptr : &*entry;
}

void ActionRegistry::run(const QString& id) {
    if (const WindowEntry* own = windowEntry(activeWindow(), id)) {
        if (own->enabled && own->handler) own->handler();
        return;
    }
    const auto it = entries_.find(id);
    if (it != entries_.end() && it->handler) it->handler();
}

bool ActionRegistry::trigger(const QString& id) {
    QAction* action = this->action(id);
    if (!action) return false;
    refreshEnabled();
    if (!action->isEnabled()) return false;
    action->trigger();
    return true;
}

void ActionRegistry::refreshEnabled() {
    QWidget* window = activeWindow();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        const WindowEntry* own = windowEntry(window, it.key());
        it->action->setEnabled(own ? own->enabled : bool(it->handler));
    }
}

void ActionRegistry::setMenus(std::vector<MenuDeclaration> menus) {
    menus_ = std::move(menus);
}

QMenuBar* ActionRegistry::installMenuBar(QWidget* window) {
    auto* bar = new QMenuBar(window);
    bar->setObjectName(QStringLiteral("menuBar"));
    for (const MenuDeclaration& declaration : menus_) {
        QMenu* menu = bar->addMenu(declaration.title);
        for (const QString& item : declaration.items) {
            if (item == QLatin1String("-")) {
                menu->addSeparator();
            } else if (QAction* action = this->action(item)) {
                menu->addAction(action);
            }
        }
    }
    if (auto* main = qobject_cast<QMainWindow*>(window)) main->setMenuBar(bar);
    installShortcuts(window);
    return bar;
}

void ActionRegistry::installShortcuts(QWidget* window) {
    for (const QString& id : std::as_const(order_))
        if (!window->actions().contains(entries_[id].action)) window->addAction(entries_[id].action);
}

} // namespace nembor
