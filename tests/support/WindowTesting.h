#pragma once

// What window tests share: showing a window and waiting for it, finding a control by its accessible
// name (as a screen reader or the end-to-end driver does), real pointer and key input at computed
// points, the light and dark appearance, the window's picture at a fixed size and the walk of the
// focus chain.

#include <QAbstractAnimation>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace nembor::test {

// The accessible name of a widget: what a screen reader reads (a button's title when it has no
// name of its own).
QString accessibleName(const QWidget* widget);

// The first visible widget in root (root included) whose accessible name is name; nullptr when none.
QWidget* findByName(QWidget* root, const QString& name);
// The same, over every top-level window of the application.
QWidget* findAnywhere(const QString& name);

// Shows the window, activates it and waits until it is exposed; false when it never was.
bool showAndWait(QWidget* window);

// A real press and release of the left button at a point of the widget (its centre by default).
void click(QWidget* widget, QPoint at = QPoint(-1, -1));
// Clicks the visible control named name in root; fails the test when there is none.
void clickNamed(QWidget* root, const QString& name);

// Opens the widget's context menu as a right click at `at` does (its centre by default) and
// chooses the item titled `item` with the arrow keys and Return, whether the menu runs its own
// loop or pops up. False when no menu opened or it has no such enabled item.
bool chooseFromContextMenu(QWidget* widget, const QString& item, QPoint at = QPoint(-1, -1));

// Puts the application in the light or dark appearance (the application palette from the theme
// table), as the appearance setting does.
void setAppearance(bool dark);

// The window's picture at a fixed size in both appearances, compared with the goldens
// <name>-light.png and <name>-dark.png (or written by scripts/pictures).
void expectWindowPictures(QWidget* window, const QString& name, QSize size);

// Walks the Tab chain of a shown window forward and then back (at most limit steps each way) and
// gives a description of every focused control that has no accessible name, nor a named ancestor
// distinct from the window. Empty when every focused control can be told apart.
QStringList unnamedInFocusChain(QWidget* window, int limit = 200);

// Waits (processing events) until the condition holds or timeoutMs passes; gives the condition.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Holds every animation at its first frame while it exists, so a busy bar holds still in a picture.
class StillAnimations : public QAnimationDriver {
public:
    StillAnimations() { install(); }
    ~StillAnimations() override { uninstall(); }
    qint64 elapsed() const override { return 0; }
};

// The highest contrast of any pixel of a picture with its most common colour (its background).
double contrastWithBackground(const QImage& picture);

} // namespace nembor::test
