#include "support/WindowTesting.h"

#include "platform/gui/Theme.h"
#include "support/PictureCompare.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QHash>
#include <QMenu>
#include <QTimer>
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

bool chooseFromContextMenu(QWidget* widget, const QString& item, QPoint at) {
    // What is still to happen (a new row shown, a closed alert gone) happens first, as it would
    // before a person's click.
    QApplication::processEvents();
    if (!widget || !widget->isVisible()) return false;
    if (at == QPoint(-1, -1)) at = widget->rect().center();
    auto chosen = std::make_shared<std::optional<bool>>();
    // Polls for the menu: a menu that runs its own loop opens inside the click below.
    auto* poll = new QTimer();
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, chosen, item] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;

        poll->stop();
        poll->deleteLater();
        QAction* wanted = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == item && action->isEnabled() && action->isVisible()) wanted = action;
        if (!wanted) {
            *chosen = false;
            menu->close();
            return;
        }
        for (int step = 0; step < menu->actions().size() && menu->activeAction() != wanted; ++step)
            QTest::keyClick(menu, Qt::Key_Down);
        *chosen = menu->activeAction() == wanted;
        QTest::keyClick(menu, *chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    poll->start();
    // What the desktop sends for a right click (test input reaches widgets without the window
    // system, which would make it from the press).
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &request);

    const bool answered = waitUntil([&] { return chosen->has_value(); }, 2000);
    if (!answered) {
        poll->stop();
        poll->deleteLater();
    }
    QApplication::processEvents();
    return answered && **chosen;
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

double contrastWithBackground(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    double most = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        most = std::max(most, contrastRatio(QColor(it.key()), QColor(background)));
    return most;
}

} // namespace nembor::test
