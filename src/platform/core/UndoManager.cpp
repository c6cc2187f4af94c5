#include "platform/core/UndoManager.h"

#include <algorithm>
#include <utility>

namespace nembor {

UndoManager::UndoManager(QObject* parent) : QObject(parent) {}

void UndoManager::registerUndo(QObject* target, std::function<void()> action) {
    if (!action) return;
    if (target && watched.insert(target).second)
        connect(target, &QObject::destroyed, this, [this](QObject* gone) {
            watched.erase(gone);
            removeAllActions(gone);
        });
    Action entry{QPointer<QObject>(target), std::move(action)};
    if (undoing || redoing) {
        collecting.actions.push_back(std::move(entry));
        return;
    }
    undoSteps.push_back(Step{{std::move(entry)}, {}});
    redoSteps.clear();
    Q_EMIT changed();
}

void UndoManager::runStep(std::vector<Step>& from, bool& flag) {
    if (undoing || redoing) return;
    while (!from.empty()) {
        Step step = std::move(from.back());
        from.pop_back();
        const bool live = std::any_of(step.actions.begin(), step.actions.end(),
                                      [](const Action& a) { return !a.target.isNull(); });
        if (!live) continue;
        flag = true;
        collecting = Step{{}, step.name};
        for (auto it = step.actions.rbegin(); it != step.actions.rend(); ++it)
            if (!it->target.isNull()) it->run();
        flag = false;
        Step made = std::move(collecting);
        collecting = {};
        if (!made.actions.empty()) (&from == &undoSteps ? redoSteps : undoSteps).push_back(std::move(made));
        break;
    }
    Q_EMIT changed();
}

void UndoManager::setActionName(const QString& name) {
    if (undoing || redoing) {
        collecting.name = name;
        return;
    }
    if (undoSteps.empty()) return;
    undoSteps.back().name = name;
    Q_EMIT changed();
}

QString UndoManager::undoActionName() const {
    return undoSteps.empty() ? QString() : undoSteps.back().name;
}

QString UndoManager::redoActionName() const {
    return redoSteps.empty() ? QString() : redoSteps.back().name;
}

bool UndoManager::mayMergeInto(const QObject* target) const {
    if (undoSteps.empty() || !redoSteps.empty()) return false;
    const auto& actions = undoSteps.back().actions;
    return std::all_of(actions.begin(), actions.end(),
                       [target](const Action& a) { return a.target.data() == target; });
}

void UndoManager::undo() {
    runStep(undoSteps, undoing);
}

void UndoManager::redo() {
    runStep(redoSteps, redoing);
}

void UndoManager::removeAllActions(const QObject* target) {
    auto prune = [target](std::vector<Step>& steps) {
        for (auto& step : steps)
            std::erase_if(step.actions, [target](const Action& a) {
                return a.target.data() == target || a.target.isNull();
            });
        std::erase_if(steps, [](const Step& s) { return s.actions.empty(); });
    };
    prune(undoSteps);
    prune(redoSteps);
    Q_EMIT changed();
}

void UndoManager::removeAllActions() {
    undoSteps.clear();
    redoSteps.clear();
    Q_EMIT changed();
}

} // namespace nembor
