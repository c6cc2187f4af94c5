#include "platform/core/UndoManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace nembor {
namespace {

// A value edited through the history the way a model does it: every change registers the old value.
struct Edited : QObject {
    Edited(UndoManager& manager, int start) : history(manager), value(start) {}
    void set(int next) {
        const int old = std::exchange(value, next);
        history.registerUndo(this, [this, old] { set(old); });
    }
    UndoManager& history;
    int value;
};

TEST(UndoManager, TwoModelsShareOneHistoryInTheOrderOfTheirEdits) {
    UndoManager history;
    Edited video(history, 0);
    auto guide = std::make_unique<Edited>(history, 100);
    video.set(1);
    guide->set(101);
    video.set(2);
    EXPECT_EQ(history.undoCount(), 3);

    history.undo();
    EXPECT_EQ(video.value, 1);
    history.undo();
    EXPECT_EQ(guide->value, 100);
    EXPECT_EQ(history.redoCount(), 2);
    history.redo();
    EXPECT_EQ(guide->value, 101);
    EXPECT_EQ(history.undoCount(), 2);
    EXPECT_EQ(history.redoCount(), 1);

    // A new edit drops what could be redone.
    video.set(5);
    EXPECT_FALSE(history.canRedo());

    // A model that goes away takes its steps with it; the other's stay in order.
    guide.reset();
    EXPECT_EQ(history.undoCount(), 2);
    history.undo();
    EXPECT_EQ(video.value, 1);
    history.undo();
    EXPECT_EQ(video.value, 0);
    EXPECT_FALSE(history.canUndo());
}

TEST(UndoManager, EverythingAnUndoRegistersIsOneRedoStep) {
    UndoManager history;
    Edited a(history, 0);
    Edited b(history, 0);
    a.set(1);
    // An action registered by hand: undoing it runs it, and what it registers becomes the redo.
    history.registerUndo(&b, [&] { b.set(7); });
    history.undo();
    EXPECT_EQ(b.value, 7);
    EXPECT_EQ(history.redoCount(), 1);
    history.redo();
    EXPECT_EQ(b.value, 0);
    history.removeAllActions(&b);
    EXPECT_EQ(history.undoCount(), 1);
    history.undo();
    EXPECT_EQ(a.value, 0);
}

TEST(UndoManager, AModelMayMergeOnlyIntoItsOwnNewestStepWithNothingToRedo) {
    UndoManager history;
    Edited video(history, 0);
    Edited guide(history, 100);
    EXPECT_FALSE(history.mayMergeInto(&guide));
    guide.set(101);
    EXPECT_TRUE(history.mayMergeInto(&guide));
    EXPECT_FALSE(history.mayMergeInto(&video));
    video.set(1);
    EXPECT_FALSE(history.mayMergeInto(&guide));
    history.undo();
    EXPECT_FALSE(history.mayMergeInto(&guide)); // a redo waits
}

} // namespace
} // namespace nembor
