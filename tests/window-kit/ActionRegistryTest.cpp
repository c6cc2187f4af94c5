#include "window-kit/ActionRegistry.h"

#include "support/WindowTesting.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace nembor {
namespace {

TEST(ActionRegistry, AShortcutRunsTheActiveWindowsOwnHandlerElseTheApplicationsOne) {
    ActionRegistry registry;
    int application = 0, own = 0;
    registry.declare(QStringLiteral("edit.undo"), QStringLiteral("Undo"),
                     {QKeySequence(QStringLiteral("Ctrl+Z"))}, [&] { ++application; });
    registry.setMenus({{QStringLiteral("Edit"), {QStringLiteral("edit.undo")}}});

    QMainWindow plain, editor;
    registry.installMenuBar(&plain);
    registry.installMenuBar(&editor);
    registry.setWindowHandler(&editor, QStringLiteral("edit.undo"), [&] { ++own; });

    ASSERT_TRUE(test::showAndWait(&plain));
    QTest::keyClick(&plain, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(application, 1);

    ASSERT_TRUE(test::showAndWait(&editor));
    QTest::keyClick(&editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(application, 1);

    // With nothing to undo the window disables the action, and the shortcut does nothing.
    registry.setWindowEnabled(&editor, QStringLiteral("edit.undo"), false);
    EXPECT_FALSE(registry.action(QStringLiteral("edit.undo"))->isEnabled());
    EXPECT_FALSE(registry.trigger(QStringLiteral("edit.undo")));
    EXPECT_EQ(own, 1);
}

TEST(ActionRegistry, EveryWindowsMenuBarListsTheSameActionsInTheDeclaredMenus) {
    ActionRegistry registry;
    registry.declare(QStringLiteral("file.open"), QStringLiteral("Open Project…"), {}, [] {});
    registry.declare(QStringLiteral("app.quit"), QStringLiteral("Quit Nembor"), {}, [] {});
    registry.setMenus({{QStringLiteral("File"),
                        {QStringLiteral("file.open"), QStringLiteral("-"), QStringLiteral("app.quit"),
                         QStringLiteral("unknown")}}});
    QMainWindow a, b;
    QMenuBar* barA = registry.installMenuBar(&a);
    QMenuBar* barB = registry.installMenuBar(&b);
    ASSERT_EQ(barA->actions().size(), 1);
    const QList<QAction*> itemsA = barA->findChild<QMenu*>()->actions();
    const QList<QAction*> itemsB = barB->findChild<QMenu*>()->actions();
    ASSERT_EQ(itemsA.size(), 3); // the unknown id is left out
    EXPECT_EQ(itemsA[0], registry.action(QStringLiteral("file.open")));
    EXPECT_TRUE(itemsA[1]->isSeparator());
    EXPECT_EQ(itemsA[2], itemsB[2]);
    // An action without any handler is disabled.
    registry.declare(QStringLiteral("editor.split"), QStringLiteral("Split"));
    EXPECT_FALSE(registry.action(QStringLiteral("editor.split"))->isEnabled());
}

} // namespace
} // namespace nembor
