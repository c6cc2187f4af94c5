#pragma once

// What the guide window's tests share: user defaults, storage folders and a library of their own
// (nothing touches the real ones), desktop functions that answer the panels with what the test
// set and remember what they were asked (the clipboard is the real one), and guide packages with
// real step pictures.

#include "guide-editor-ui/GuideStepList.h"
#include "guide-editor-ui/GuideWindowController.h"
#include "guide-editor/GuideEditorModel.h"
#include "guides/GuidePackage.h"
#include "model/ProjectLibrary.h"
#include "model/StorageLocations.h"
#include "platform/core/SettingsStore.h"
#include "platform/gui/ClipboardPicture.h"
#include "settings-kit/WrappingText.h"
#include "support/TestPaths.h"
#include "support/WindowTesting.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QToolTip>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace nembor::test {

// Opens a menu button's menu with a real click and, once the menu is up, runs `whileOpen` on it and
// clicks its item `item` (an empty item closes the menu instead). False when no menu came up or it
// had no such item.
inline bool chooseFromMenu(QWidget* menuButton, const QString& item,
                           const std::function<void(QMenu&)>& whileOpen = {}) {
    bool chosen = false;
    QTimer poll;
    poll.setInterval(20);
    // The menu runs a loop of its own; the timer acts inside it once the menu is shown.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        poll.stop();
        if (whileOpen) whileOpen(*menu);
        for (QAction* action : menu->actions())
            if (!item.isEmpty() && action->text() == item && action->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
                chosen = true;
                return;
            }
        menu->close();
    });
    poll.start();
    QTest::mouseClick(menuButton, Qt::LeftButton);
    poll.stop();
    // The window is active again once the menu has gone, as on a desktop.
    QWidget* window = menuButton->window();
    window->activateWindow();
    waitUntil([window] { return QApplication::activeWindow() == window; });
    return chosen;
}

// The texts and controls of a shown window that a person cannot read or reach whole: a control
// that runs past the right edge of what shows it (its scroll area's viewport, else the window), a
// wrapped label or text shorter than its lines need at its width, a label of one line narrower than
// its text. Empty when everything shows whole.
inline QStringList cutOff(QWidget* window) {
    QStringList found;
    const auto describe = [](QWidget* widget) {
        const auto* label = qobject_cast<QLabel*>(widget);
        const auto* wrapping = dynamic_cast<WrappingText*>(widget);
        QString name = label ? label->text() : wrapping ? wrapping->text() : accessibleName(widget);
        if (name.isEmpty()) name = widget->objectName();
        return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" “") + name +
               QStringLiteral("”");
    };
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible()) continue;
        auto* label = qobject_cast<QLabel*>(widget);
        auto* wrapping = dynamic_cast<WrappingText*>(widget);
        const bool control = qobject_cast<QLineEdit*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
                             wrapping;
        if (!(label && !label->text().isEmpty()) && !control) continue;
        QWidget* area = window;
        for (QWidget* parent = widget->parentWidget(); parent && parent != window;
             parent = parent->parentWidget()) {
            auto* scroll = qobject_cast<QAbstractScrollArea*>(parent->parentWidget());
            if (scroll && scroll->viewport() == parent) {
                area = parent;
                break;
            }
        }
        const QRect shown(widget->mapTo(window, QPoint(0, 0)), widget->size());
        const QRect room(area->mapTo(window, QPoint(0, 0)), area->size());
        if (shown.left() < room.left() || shown.right() > room.right())
            found << describe(widget) + QStringLiteral(" runs past the edge");
        if (wrapping && wrapping->height() < wrapping->heightForWidth(wrapping->width()))
            found << describe(widget) + QStringLiteral(" is %1 high, its lines need %2")
                                            .arg(wrapping->height())
                                            .arg(wrapping->heightForWidth(wrapping->width()));
        if (!label) continue;
        if (label->wordWrap() && label->height() < label->heightForWidth(label->width()))
            found << describe(widget) + QStringLiteral(" is %1 high, its lines need %2")
                                            .arg(label->height())
                                            .arg(label->heightForWidth(label->width()));
        else if (!label->wordWrap() && label->pixmap().isNull() && label->width() < label->sizeHint().width())
            found << describe(widget) + QStringLiteral(" is cut");
    }
    return found;
}

// The help tags shown while the pointer rests on the points of `area` (viewport pixels) `every`
// pixels apart, each once.
inline QStringList helpTagsIn(GuideStepListView& list, const QRect& area, int every) {
    // A help tag lingers a moment after it is hidden: an earlier one is let go first.
    QToolTip::hideText();
    waitUntil([] { return !QToolTip::isVisible(); });
    QStringList tags;
    for (int y = area.top(); y < area.bottom(); y += every)
        for (int x = area.left(); x < area.right(); x += every) {
            QHelpEvent hover(QEvent::ToolTip, QPoint(x, y), list.viewport()->mapToGlobal(QPoint(x, y)));
            QApplication::sendEvent(list.viewport(), &hover);
            if (QToolTip::isVisible() && !tags.contains(QToolTip::text())) tags << QToolTip::text();
        }
    QToolTip::hideText();
    waitUntil([] { return !QToolTip::isVisible(); });
    return tags;
}

// The help tags shown while the pointer rests along a step row's line of badges, in order, each
// once.
inline QStringList helpTagsOnRow(GuideStepListView& list, const QUuid& step) {
    const QRect row = list.visualItemRect(list.item(list.rowOf(step)));
    return helpTagsIn(list, QRect(QPoint(row.left(), row.center().y()), row.bottomRight()), 2);
}

// Types a text into a widget key by key, letters outside ASCII included.
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

class GuideWindowEnvironment {
public:
    static GuideWindowEnvironment& shared() {
        static GuideWindowEnvironment* environment = [] {
            auto* made = new GuideWindowEnvironment(); // never destroyed; its folder goes at exit
            removeAtExit(made->root());
            return made;
        }();
        return *environment;
    }

    QString root() const { return root_.path(); }
    StorageLocations& storage() { return *storage_; }
    SettingsStore& defaults() { return *defaults_; }
    // The library the guide models tell of their saves.
    ProjectLibrary& library() { return *library_; }

    // What the panels answer next: the files chosen, the place to save to (none: cancelled).
    QStringList nextFiles;
    std::optional<QString> nextSave;
    int beeps = 0;
    std::vector<QString> openedProjects;

    // A guide package with `count` steps, each with a picture of its own (a coloured window with
    // a button on it) and the titles given; more steps than titles get none.
    QString makeGuide(const QString& title, int count, const QStringList& titles = {}) {
        const QString package = makeGuidePackage(QDir(root()).filePath(QStringLiteral("Guides"))).value();
        Guide guide;
        guide.id = QUuid::createUuid();
        guide.title = title;
        guide.created = QDateTime(QDate(2026, 3, 4), QTime(10, 0), Qt::UTC);
        for (int i = 0; i < count; ++i) {
            GuideStep step;
            step.id = QUuid::createUuid();
            step.title = i < titles.size() ? titles[i] : QString();
            step.image = storeStepPicture(stepPicture(i), package).value();
            step.pixelWidth = 960;
            step.pixelHeight = 600;
            guide.steps.push_back(step);
        }
        EXPECT_TRUE(saveGuide(guide, package).has_value());
        return package;
    }

    static QImage stepPicture(int index) {
        static const QColor colours[] = {QColor(70, 130, 200), QColor(90, 170, 110), QColor(200, 120, 60),
                                         QColor(150, 90, 180), QColor(60, 160, 170)};
        QImage picture(960, 600, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(245, 245, 247));
        QPainter painter(&picture);
        painter.fillRect(QRect(0, 0, 960, 60), colours[index % 5]);
        painter.fillRect(QRect(40, 100, 300, 440), QColor(225, 225, 230));
        painter.fillRect(QRect(400, 120, 500, 30), QColor(200, 200, 205));
        painter.fillRect(QRect(400, 180, 420, 30), QColor(200, 200, 205));
        painter.setBrush(colours[index % 5]);
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRect(700, 480, 200, 60), 10, 10);
        return picture;
    }

    // Opens a package in its window and waits until the guide is loaded.
    GuideWindow* openReady(const QString& package) {
        GuideWindow* window = GuideWindowController::open(package);
        EXPECT_TRUE(waitUntil([window] { return window->session().state() == GuideSession::State::ready; }));
        return window;
    }

    // Lets every worker finish and its result arrive.
    static void settle() {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

private:
    GuideWindowEnvironment() {
        defaults_ = std::make_unique<SettingsStore>(root_.filePath(QStringLiteral("defaults.conf")));
        SettingsStore::setShared(defaults_.get());
        StorageLocations::Environment places;
        places.projectsOverride = root_.filePath(QStringLiteral("Projects"));
        places.documentsFolder = root_.filePath(QStringLiteral("Documents"));
        places.applicationSupportFolder = root_.filePath(QStringLiteral("Support"));
        places.cachesFolder = root_.filePath(QStringLiteral("Caches"));
        places.moviesFolder = root_.filePath(QStringLiteral("Movies"));
        places.realHomeFolder = root_.path();
        storage_ = std::make_unique<StorageLocations>(*defaults_, places);
        library_ = std::make_unique<ProjectLibrary>();
        GuideWindowController::setModelServices([this] {
            GuideEditorModel::Services services;
            services.defaults = defaults_.get();
            services.storage = storage_.get();
            services.library = library_.get();
            return services;
        });
        GuideWindowController::setClosedHandler({});
        GuideEditorModel::Desktop desktop;
        desktop.chooseFiles = [this](const QString&, const QString&, const QStringList&, bool, QWidget*,
                                     std::function<void(QStringList)> done) { done(nextFiles); };
        desktop.chooseSaveFile = [this](const QString&, const QString&, const QString&, const QString&,
                                        QWidget*,
                                        std::function<void(std::optional<QString>)> done) { done(nextSave); };
        desktop.clipboardImage = clipboardPicture;
        desktop.clipboardHasImage = clipboardHoldsPicture;
        desktop.beep = [this] { ++beeps; };
        desktop.openProject = [this](const QString& project) { openedProjects.push_back(project); };
        GuideEditorModel::setSharedDesktop(std::move(desktop));
    }

    QTemporaryDir root_;
    std::unique_ptr<SettingsStore> defaults_;
    std::unique_ptr<StorageLocations> storage_;
    std::unique_ptr<ProjectLibrary> library_;
};

} // namespace nembor::test
