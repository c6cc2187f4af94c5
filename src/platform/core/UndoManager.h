#pragma once

// The undo history of one window: a stack of undo steps and a stack of redo steps, shared by every
// model that edits in that window (the video editor and its embedded guide editor stand on one
// history, in the order their edits were made).
//
// A model registers an action that puts back what it just changed. Outside an undo or a redo the
// action opens a new undo step and clears the redo stack. While an undo runs, whatever the undone
// actions register becomes one redo step; while a redo runs, one undo step (the redo stack stays).
// Merging of quick changes is the models' business: a model that wants a change to join its last
// step simply registers nothing for it, each with its own merge mark, and only while that step is
// still the newest one (mayMergeInto).
//
// A step may carry a name for the Undo and Redo menu items ("Undo Remove Pauses and Filler Words"):
// setActionName names the newest undo step, and the name goes with the step between the stacks.
//
// Actions name their target. When a target is destroyed its actions go, as they do with
// removeAllActions(); a step left without actions disappears.
//
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <set>
#include <vector>

namespace nembor {

class UndoManager : public QObject {
    Q_OBJECT
public:
    explicit UndoManager(QObject* parent = nullptr);

    // Registers an action of `target` into the current step (see above).
    void registerUndo(QObject* target, std::function<void()> action);

    bool canUndo() const { return !undoSteps.empty(); }
    bool canRedo() const { return !redoSteps.empty(); }
    int undoCount() const { return int(undoSteps.size()); }
    int redoCount() const { return int(redoSteps.size()); }
    bool isUndoing() const { return undoing; }
    bool isRedoing() const { return redoing; }

    // Names the newest undo step (inside an undo or a redo: the step being made).
    void setActionName(const QString& name);
    // The newest step's name, empty when it has none or there is no step.
    QString undoActionName() const;
    QString redoActionName() const;
    // True when no redo step waits and the newest undo step holds actions of `target` only: a
    // model that wants to merge a quick change into its last step checks this, so that a change
    // never joins a step of its own that another model's step has since covered (undo would then
    // take the newer change back only after the other model's older one), nor one below an undone
    // step.
    bool mayMergeInto(const QObject* target) const;

    // Runs the newest undo (redo) step's actions, newest first. Nothing when there is none or when
    // called from inside an action.
    void undo();
    void redo();

    // Forgets every action of `target`, in both stacks.
    void removeAllActions(const QObject* target);
    void removeAllActions();

Q_SIGNALS:
    // After every change of either stack.
    void changed();

private:
    struct Action {
        QPointer<QObject> target;
        std::function<void()> run;
    };
    struct Step {
        std::vector<Action> actions;
        QString name;
    };

    void runStep(std::vector<Step>& from, bool& flag);

    std::vector<Step> undoSteps;
    std::vector<Step> redoSteps;
    Step collecting;                  // what the running undo or redo registers, and its name
    std::set<const QObject*> watched; // targets whose destruction removes their actions
    bool undoing = false;
    bool redoing = false;
};

} // namespace nembor
