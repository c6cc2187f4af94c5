#pragma once

// What the section tests share: a section shown alone in the inspector's width over the real
// editor model of the editor fixture, and a menu item chosen with real input.

#include "editor/EditorFixture.h"
#include "inspector/InspectorView.h"
#include "support/WindowTesting.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace nembor::test {

// A column holding one section with the margins of the inspector's pages, as wide as the
// inspector unless told.
class SectionHost : public QWidget {
public:
    explicit SectionHost(int width = InspectorView::columnWidth) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(InspectorView::pageMargins);
        setFixedWidth(width);
    }
    template <class Section> Section* hold(Section* section) {
        static_cast<QVBoxLayout*>(layout())->addWidget(section);
        static_cast<QVBoxLayout*>(layout())->addStretch(1);
        return section;
    }
};

// The visible children of a type and object name (rows being replaced are hidden until they go).
template <class T> QList<T*> shownChildren(QWidget* root, const QString& name) {
    QList<T*> shown;
    for (T* child : root->findChildren<T*>(name))
        if (child->isVisibleTo(root)) shown.push_back(child);
    return shown;
}

// Opens the tool button's menu with a click and clicks the item with the text in it.
inline void chooseFromMenu(QToolButton* button, const QString& item) {
    bool chosen = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (action->text() == item && action->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
        menu->close();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(chosen) << "no enabled menu item " << item.toStdString();
}

// Whether the menu of the tool button has the item enabled.
inline bool menuItemEnabled(QToolButton* button, const QString& item) {
    for (QAction* action : button->menu()->actions())
        if (action->text() == item) return action->isEnabled();
    return false;
}

} // namespace nembor::test
