#include "support/WindowTesting.h"

#include "platform/gui/Theme.h"
#include "support/PictureCompare.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

namespace nembor::test {

QString accessibleName(const QWidget* widget) {
    if (!widget) return {};
    if (!widget->accessibleName().isEmpty()) return widget->accessibleName();
    if (QAccessibleInterface* face = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget)))
        return face->text(QAccessible::Name);
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    return {};
}

QWidget* findByName(QWidget* root, const QString& name) {
    if (!root) return nullptr;
    if (root->isVisible() && accessibleName(root) == name) return root;
    const auto children = root->findChildren<QWidget*>();
    for (QWidget* child : children)
        if (child->isVisible() && accessibleName(child) == name) return child;
    return nullptr;
}

QWidget* findAnywhere(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            if (QWidget* found = findByName(window, name)) return found;
    return nullptr;
}

bool showAndWait(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowExposed(window);
}

void click(QWidget* widget, QPoint at) {
    ASSERT_NE(widget, nullptr);
    if (at == QPoint(-1, -1)) at = widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

void clickNamed(QWidget* root, const QString& name) {
    QWidget* control = findByName(root, name);
    ASSERT_NE(control, nullptr) << "no visible control named " << name.toStdString();
    click(control);
}

void setAppearance(bool dark) {
    QApplication::setPalette(themePalette(dark));
    QApplication::processEvents();
}

void expectWindowPictures(QWidget* window, const QString& name, QSize size) {
    window->resize(size);
    for (const bool dark : {false, true}) {
        setAppearance(dark);
        QApplication::processEvents();
        const QImage picture = window->grab().toImage();
        expectMatchesGolden(picture, name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")));
    }
    setAppearance(false);
}

namespace {

QString describe(const QWidget* widget) {
    return QStringLiteral("%1 \"%2\"")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
}

bool hasName(const QWidget* widget, const QWidget* window) {
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget())
        if (!accessibleName(w).isEmpty()) return true;
    return false;
}

} // namespace

QStringList unnamedInFocusChain(QWidget* window, int limit) {
    QStringList problems;
    for (const bool forward : {true, false}) {
        for (int step = 0; step < limit; ++step) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window,
                            forward ? Qt::Key_Tab : Qt::Key_Backtab);
            QWidget* focused = QApplication::focusWidget();
            if (!focused) break;
            if (!hasName(focused, window)) {
                const QString text = describe(focused);
                if (!problems.contains(text)) problems << text;
            }
        }
    }
    return problems;
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace nembor::test
