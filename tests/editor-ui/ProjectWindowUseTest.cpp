// The project window as a person uses it: closing while an export runs, a project whose edits
// cannot be read, moving an open project to the Trash, Space, the wheel over the inspector, the
// inspector's room at every window size and the preview's floating controls.

#include "EditorUiFixture.h"

#include "editor-ui/PreviewView.h"
#include "editor-ui/ZoomStrip.h"
#include "model/PackageLayout.h"
#include "model/ZoomEdit.h"
#include "model/ProjectLibrary.h"
#include "model/ProjectStyle.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/TimeScale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

namespace nembor::test {

namespace {

class ProjectWindowUseTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (EditorWindow* window : opened)
            if (window) {
                if (EditorModel* model = window->session().model()) model->cancelExport();
                window->close();
            }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    EditorWindow* open(const QString& name) {
        package = EditorUiEnvironment::shared().copyOfSample(name);
        EditorWindow* window = openReady(package);
        opened.push_back(window);
        return window;
    }

    static EditorModel& modelOf(EditorWindow* window) { return *window->session().model(); }

    // Starts an export of the window's project into a folder of the test's own.
    void startExport(EditorWindow* window) { exportFromFooter(window, exports.path()); }

    QStringList exported() const { return QDir(exports.path()).entryList(QDir::Files); }

    // The question asked on closing, once it shows.
    static QMessageBox* question(EditorWindow* window) {
        QMessageBox* box = nullptr;
        waitUntil([&] {
            box = window->exportQuestion();
            return box && box->isVisible();
        });
        return box;
    }

    static QScrollArea* page(EditorWindow* window) {
        for (auto* area : window->editorView()->inspector()->findChildren<QScrollArea*>())
            if (area->accessibleName() == QStringLiteral("Page content")) return area;
        return nullptr;
    }

    QString package;
    QTemporaryDir exports;
    std::vector<QPointer<EditorWindow>> opened;
};

// A wheel notch (or several; negative scrolls down) at a point of the widget, to the control under it.
void wheel(QWidget* widget, QPoint at, int notches) {
    QWidget* target = widget->childAt(at) ? widget->childAt(at) : widget;
    const QPointF local = target->mapFrom(widget, QPointF(at));
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

} // namespace

TEST_F(ProjectWindowUseTest, ClosingWhileExportingAsksAndLosesNothing) {
    EditorWindow* window = open(QStringLiteral("CloseExporting"));
    startExport(window);
    EditorModel& model = modelOf(window);

    // Moving the project to the Trash closes its window first: here it asks instead, and the
    // package stays where it is.
    ProjectLibrary library;
    library.moveToTrash(package);
    EXPECT_TRUE(QFileInfo::exists(package));
    QMessageBox* asked = question(window);
    ASSERT_NE(asked, nullptr);
    clickNamed(asked, QStringLiteral("Cancel"));
    QApplication::processEvents();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(model.isExporting());

    // Finish in the background: the window hides, and closes itself once the file is written.
    EXPECT_FALSE(window->close());
    asked = question(window);
    ASSERT_NE(asked, nullptr);
    clickNamed(asked, QStringLiteral("Finish in Background"));
    ASSERT_TRUE(waitUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(EditorWindowController::windowFor(package), window);
    QPointer<EditorWindow> watched = window;
    ASSERT_TRUE(waitUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return !watched;
        },
        120000))
        << "the window never closed after its export";
    EXPECT_EQ(exported().size(), 1);
    EXPECT_EQ(EditorWindowController::windowFor(package), nullptr);

    // Stop Export: the window closes and no file is written.
    QDir(exports.path()).removeRecursively();
    QDir().mkpath(exports.path());
    window = open(QStringLiteral("StopExporting"));
    startExport(window);
    watched = window;
    EXPECT_FALSE(window->close());
    asked = question(window);
    ASSERT_NE(asked, nullptr);
    clickNamed(asked, QStringLiteral("Stop Export"));
    ASSERT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !watched;
    }));
    QTest::qWait(200);
    EXPECT_TRUE(exported().isEmpty());
}

TEST_F(ProjectWindowUseTest, AnOpenProjectMovedToTheTrashClosesItsWindowAfterSaving) {
    QTemporaryDir data;
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    EditorWindow* window = open(QStringLiteral("Trashed"));
    QPointer<EditorWindow> watched = window;
    modelOf(window).changeStyle([](ProjectStyle& style) { style.padding = 0.17; });

    ProjectLibrary library;
    library.moveToTrash(package);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(watched);
    EXPECT_FALSE(QFileInfo::exists(package));
    const QString trashed =
        QDir(data.path()).filePath(QStringLiteral("Trash/files/") + QFileInfo(package).fileName());
    auto style = decodeJsonBytes<ProjectStyle>(
        readWholeFile(QDir(trashed).filePath(QString::fromLatin1(PackageLayout::styleFile)))
            .value_or(QByteArray()));
    ASSERT_TRUE(style);
    EXPECT_EQ(style->padding, 0.17) << "the edit was not saved before the package moved";
    while (library.loading())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    qputenv("XDG_DATA_HOME", previous);
}

TEST_F(ProjectWindowUseTest, UnreadableEditsAreToldByNameAndTheEditMenuNeedsAProject) {
    package = EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Unreadable"));
    QFile style(QDir(package).filePath(QString::fromLatin1(PackageLayout::styleFile)));
    ASSERT_TRUE(style.open(QIODevice::WriteOnly));
    style.write("{\"texts\": [");
    style.close();
    EditorWindow* window = openReady(package);
    opened.push_back(window);
    ASSERT_TRUE(waitUntil([&] { return window->loadAlert() && window->loadAlert()->isVisible(); }));
    QMessageBox* alert = window->loadAlert();
    EXPECT_EQ(alert->text(), QStringLiteral("This project's edits could not be read"));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("“style-unreadable.json”")))
        << alert->informativeText().toStdString();
    clickNamed(alert, QStringLiteral("OK"));
    EXPECT_TRUE(waitUntil([&] { return !window->loadAlert(); }));

    // The pauses and filler words command works in a project window, and only there.
    ActionRegistry& actions = ActionRegistry::shared();
    QAction* removePauses = actions.declare(QStringLiteral("edit.removePausesAndFillerWords"),
                                            QStringLiteral("Remove Pauses and Filler Words…"));
    ASSERT_TRUE(showAndWait(window));
    actions.refreshEnabled();
    EXPECT_TRUE(removePauses->isEnabled());
    QWidget other;
    ASSERT_TRUE(showAndWait(&other));
    actions.refreshEnabled();
    EXPECT_FALSE(removePauses->isEnabled());
    EXPECT_FALSE(actions.trigger(QStringLiteral("edit.removePausesAndFillerWords")));
    other.close();
    ASSERT_TRUE(showAndWait(window));
    EXPECT_TRUE(actions.trigger(QStringLiteral("edit.removePausesAndFillerWords")));
    EXPECT_TRUE(modelOf(window).showsCleanup());
    modelOf(window).closeCleanup();
}

TEST_F(ProjectWindowUseTest, SpacePlaysAndPausesUnlessTyping) {
    EditorWindow* window = open(QStringLiteral("Space"));
    EditorModel& model = modelOf(window);
    const auto space = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QApplication::processEvents();
    };
    // The timeline has the focus when the window opens.
    ASSERT_EQ(QApplication::focusWidget(), &window->editorView()->strip());
    space();
    EXPECT_TRUE(model.isPlaying());
    space();
    EXPECT_FALSE(model.isPlaying());

    // A clicked check box in the inspector keeps its state: Space plays.
    clickNamed(window->editorView()->inspector(), QStringLiteral("Look"));
    QCheckBox* box = nullptr;
    for (QCheckBox* candidate : page(window)->widget()->findChildren<QCheckBox*>())
        if (!box && candidate->isVisible() && candidate->isEnabled()) box = candidate;
    ASSERT_NE(box, nullptr);
    page(window)->ensureWidgetVisible(box);
    click(box);
    const bool checked = box->isChecked();
    ASSERT_EQ(QApplication::focusWidget(), box);
    space();
    EXPECT_TRUE(model.isPlaying());
    EXPECT_EQ(box->isChecked(), checked);
    space();
    EXPECT_FALSE(model.isPlaying());

    // A box reached with Tab takes Space itself, as everywhere.
    window->editorView()->strip().setFocus();
    box->setFocus(Qt::TabFocusReason);
    space();
    EXPECT_FALSE(model.isPlaying());
    EXPECT_NE(box->isChecked(), checked);

    // In a text field Space types.
    model.addText();
    QApplication::processEvents();
    QWidget* field = nullptr;
    for (QWidget* candidate : window->editorView()->inspector()->findChildren<QWidget*>())
        if (!field && candidate->isVisible() &&
            (qobject_cast<QLineEdit*>(candidate) || qobject_cast<QPlainTextEdit*>(candidate)))
            field = candidate;
    ASSERT_NE(field, nullptr);
    click(field);
    ASSERT_EQ(QApplication::focusWidget(), field);
    const ProjectStyle before = model.style();
    space();
    EXPECT_FALSE(model.isPlaying());
    EXPECT_NE(model.style().texts, before.texts) << "the space was not typed";
}

TEST_F(ProjectWindowUseTest, TheWheelScrollsTheInspectorAndLeavesItsControls) {
    EditorWindow* window = open(QStringLiteral("Wheel"));
    settle(window, QSize(1180, 760));
    clickNamed(window->editorView()->inspector(), QStringLiteral("Look"));
    QScrollArea* area = page(window);
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);

    // A slider and a pop-up under the pointer: neither changes, the page scrolls a full step.
    for (const bool combo : {false, true}) {
        QWidget* control = nullptr;
        for (QWidget* candidate : area->widget()->findChildren<QWidget*>()) {
            const bool kind = combo ? qobject_cast<QComboBox*>(candidate) != nullptr
                                    : qobject_cast<QSlider*>(candidate) != nullptr;
            if (!control && kind && candidate->isVisible()) control = candidate;
        }
        ASSERT_NE(control, nullptr) << "combo " << combo;
        area->ensureWidgetVisible(control);
        QApplication::processEvents();
        const QVariant before = combo ? QVariant(qobject_cast<QComboBox*>(control)->currentIndex())
                                      : QVariant(qobject_cast<QSlider*>(control)->value());
        const int scrolled = bar->value();
        const int notch = scrolled < bar->maximum() ? -1 : 1;
        const int room = notch < 0 ? bar->maximum() - scrolled : scrolled;
        wheel(control, control->rect().center(), notch);
        const QVariant after = combo ? QVariant(qobject_cast<QComboBox*>(control)->currentIndex())
                                     : QVariant(qobject_cast<QSlider*>(control)->value());
        EXPECT_EQ(after, before) << "combo " << combo;
        EXPECT_GE(std::abs(bar->value() - scrolled), std::min(40, room)) << "combo " << combo;
        EXPECT_GT(room, 0);
        EXPECT_FALSE(control->hasFocus());
        // A wheel from the desktop would focus a control that takes focus by the wheel.
        EXPECT_NE(control->focusPolicy(), Qt::WheelFocus) << "combo " << combo;
    }

    // A slider with the focus takes the wheel.
    bar->setValue(0);
    QApplication::processEvents();
    QSlider* slider = nullptr;
    for (QSlider* candidate : area->widget()->findChildren<QSlider*>())
        if (!slider && candidate->isVisible()) slider = candidate;
    ASSERT_NE(slider, nullptr);
    area->ensureWidgetVisible(slider);
    const int scrolled = bar->value();
    slider->setFocus(Qt::TabFocusReason);
    const int value = slider->value();
    wheel(slider, slider->rect().center(), slider->value() > slider->minimum() ? -1 : 1);
    EXPECT_NE(slider->value(), value);
    EXPECT_EQ(bar->value(), scrolled);
}

// At every size the window allows the inspector's page keeps most of its column, with the export
// footer's custom rows and a long export folder too.
TEST_F(ProjectWindowUseTest, TheInspectorPageKeepsMostOfTheColumn) {
    EditorWindow* window = open(QStringLiteral("Room"));
    QTemporaryDir deep;
    const QString folder = deep.filePath(
        QStringLiteral("a folder with a rather long name/and another one inside it/Exports of the week"));
    QDir().mkpath(folder);
    EditorUiEnvironment::shared().storage().setFolder(folder, StorageLocations::Kind::exports, true);
    modelOf(window).changeStyle([](ProjectStyle& style) { style.destination = ExportDestination::custom; });
    QWidget* inspector = window->editorView()->inspector();
    for (const QSize size : {window->minimumSize(), QSize(1280, 820), QSize(1800, 1100)}) {
        window->resize(size);
        EXPECT_TRUE(waitUntil([&] { return page(window)->height() >= inspector->height() / 2; }, 1000))
            << size.width() << "x" << size.height() << ": " << page(window)->height() << " of "
            << inspector->height();
        EXPECT_EQ(inspector->width(), EditorView::inspectorWidth);
        // The Export button stays in sight.
        auto* button = inspector->findChild<QPushButton*>(QStringLiteral("exportButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(inspector->rect().contains(QRect(button->mapTo(inspector, QPoint()), button->size())));
    }
    // The folder line is cut to the column, whatever the path.
    auto* line = inspector->findChild<QLabel*>(QStringLiteral("exportFolderLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->text().endsWith(QStringLiteral("Exports of the week")));
    EXPECT_LE(line->minimumSizeHint().width(), EditorView::inspectorWidth);
    auto* footer = inspector->findChild<QWidget*>(QStringLiteral("outputFooter"));
    ASSERT_NE(footer, nullptr);
    EXPECT_LE(footer->minimumSizeHint().width(), EditorView::inspectorWidth);
    EXPECT_LE(footer->width(), EditorView::inspectorWidth);
    EditorUiEnvironment::shared().storage().setFolder(exports.path(), StorageLocations::Kind::exports, true);
}

// A click mark that falls on a zoom's depth label is left out, so the label stays readable.
TEST_F(ProjectWindowUseTest, ClickMarksLeaveTheZoomLabelReadable) {
    EditorWindow* window = open(QStringLiteral("ZoomLabel"));
    EditorModel& model = modelOf(window);
    ASSERT_FALSE(model.log().clicks.empty());
    ZoomStrip& strip = window->editorView()->strip();
    const TimeScale& scale = strip.timeScale();
    const double click = model.log().clicks.front().time;
    // A zoom that starts a few points before the click puts the click under its label's first digit.
    const double start = click - 9 * scale.secondsPerPoint();
    ASSERT_GT(start, 0);
    model.changeStyle([&](ProjectStyle& style) {
        style.zooms =
            std::vector{ZoomEdit{QUuid::createUuid(), start, click + 1.2, std::nullopt, std::nullopt}};
    });
    QApplication::processEvents();
    const QPoint mark(int(std::lround(scale.x(click))), int(std::lround(strip.layout().zooms + 10)));
    const QImage picture = strip.grab().toImage();
    // The mark is drawn in the text colour (dark in the light appearance); the label is white on
    // the bar, the bar itself a light orange.
    EXPECT_GT(picture.pixelColor(mark).lightnessF(), 0.45) << "a click mark covers the label";
}

TEST_F(ProjectWindowUseTest, PreviewControlsShowWhileThePointerIsOverThePreview) {
    EditorWindow* window = open(QStringLiteral("PlayBar"));
    PreviewView& preview = window->editorView()->preview();
    ZoomStrip& strip = window->editorView()->strip();
    QTest::mouseMove(&strip, strip.rect().center());
    QApplication::processEvents();
    EXPECT_FALSE(preview.showsControls());
    QTest::mouseMove(&preview, preview.rect().center());
    QApplication::processEvents();
    EXPECT_TRUE(preview.showsControls());
    QTest::mouseMove(&strip, strip.rect().center());
    QApplication::processEvents();
    EXPECT_FALSE(preview.showsControls());
    // Reached with the keyboard, it shows them so that Tab goes on into them.
    preview.setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(preview.showsControls());
    QTest::keyClick(&preview, Qt::Key_Tab);
    EXPECT_TRUE(preview.showsControls());
    EXPECT_TRUE(preview.isAncestorOf(QApplication::focusWidget()));
}

} // namespace nembor::test
