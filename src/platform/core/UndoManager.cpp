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
        collecting.push_back(std::move(entry));
        return;
    }
    undoSteps.push_back(Step{std::move(entry)});
    redoSteps.clear();
    Q_EMIT changed();
}

void UndoManager::runStep(std::vector<Step>& from, bool& flag) {
    if (undoing || redoing) return;
    while (!from.empty()) {
        Step step = std::move(from.back());
        from.pop_back();
        const bool live =
            std::any_of(step.begin(), step.end(), [](const Action& a) { return !a.target.isNull(); });
        if (!live) continue;
        flag = true;
        collecting.clear();
        for (auto it = step.rbegin(); it != step.rend(); ++it)
            if (!it->target.isNull()) it->run();
        flag = false;
        Step made = std::move(collecting);
        collecting.clear();
        if (!made.empty()) (&from == &undoSteps ? redoSteps : undoSteps).push_back(std::move(made));
        break;
    }
    Q_EMIT changed();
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
            std::erase_if(
                step, [target](const Action& a) { return a.target.data() == target || a.target.isNull(); });
        std::erase_if(steps, [](const Step& s) { return s.empty(); });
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
