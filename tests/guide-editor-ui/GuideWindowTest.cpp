// The guide window driven with real pointer and key input: opening, drawing on the canvas,
// deleting, reordering steps, the inspector's fields, exporting and making a video, each checked
// on the model and undone again.

#include "GuideWindowFixture.h"

#include "guide-editor-ui/GuideCanvas.h"
#include "guide-editor-ui/GuideEditorView.h"
#include "guide-editor-ui/GuideExportFooter.h"
#include "guide-editor-ui/GuideInspector.h"
#include "guide-editor-ui/GuideSections.h"
#include "guide-editor-ui/GuideStepList.h"
#include "window-kit/ActionRegistry.h"
#include "window-kit/DocumentWindows.h"
#include "model/PackageWindows.h"
#include "platform/gui/Theme.h"
#include "settings-kit/PlainText.h"
#include "support/MarkupNames.h"

#include <QAccessible>
#include <QClipboard>
#include <QHash>
#include <QLabel>
#include <QMimeData>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

namespace nembor::test {
namespace {

using Tool = GuideEditorModel::Tool;

class GuideWindowTest : public ::testing::Test {
protected:
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    std::vector<QPointer<GuideWindow>> windows;

    GuideWindow* open(const QString& package) {
        GuideWindow* window = environment.openReady(package);
        windows.emplace_back(window);
        EXPECT_TRUE(showAndWait(window));
        window->resize(1180, 760);
        QCoreApplication::processEvents();
        return window;
    }

    void TearDown() override {
        for (const auto& window : windows)
            if (window) window->close();
        GuideWindowEnvironment::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static GuideEditorModel& modelOf(GuideWindow* window) { return *window->session().model(); }

    // Why a step's picture could not be written during its capture, as the file system says it.
    // The package's name is one whose dashes and dots are all followed by digits, where a line may
    // not break without help: the longest run a path holds.
    static QString notSavedReason(const QString& package) {
        return QFileInfo(package).absolutePath() +
               QStringLiteral("/0B1C2D3E-4150-6172-8394-15B6C7D8E9F0.kavrelguide/Images/"
                              "6F1C0E2A-1B7D-4F7E-9C1A-2B3C4D5E6F70.png could not be written: No space "
                              "left on device");
    }

    // The help tags shown while the pointer rests on a step row's picture box, each once.
    static QStringList helpTagsOnBox(GuideStepListView& list, const QUuid& step) {
        const QRect row = list.visualItemRect(list.item(list.rowOf(step)));
        return helpTagsIn(
            list, QRect(QPoint(row.left() + 10, row.top() + 4), QPoint(row.left() + 70, row.bottom() - 4)),
            4);
    }

    static void undo(GuideWindow* window) {
        QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }

    // Drags on a widget from one point to another with real pointer events.
    static void dragOn(QWidget* widget, QPoint from, QPoint to) {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseMove(widget, from + (to - from) / 2);
        QTest::mouseMove(widget, to);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
    }
};

TEST_F(GuideWindowTest, OneWindowPerPackageWhateverTheFormOfItsPath) {
    const QString package = environment.makeGuide(QStringLiteral("Forms"), 1);
    GuideWindow* window = open(package);
    const QString other = QDir(package).filePath(QStringLiteral("Images/../"));
    EXPECT_EQ(GuideWindowController::open(other), window);
    EXPECT_EQ(GuideWindowController::open(package + QStringLiteral("/.")), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Forms"));
    EXPECT_GE(window->minimumWidth(), 900);
}

TEST_F(GuideWindowTest, AGuideThatCannotBeReadShowsWhyAndIsNeverWritten) {
    // A missing package and one whose "guide.json" is damaged: both show the failure; the damaged
    // one's files are left exactly as they were after the window closes.
    const QString missing = QDir(environment.root()).filePath(QStringLiteral("Guides/none.kavrelguide"));
    GuideWindow* lost = GuideWindowController::open(missing);
    windows.emplace_back(lost);
    ASSERT_TRUE(waitUntil([lost] { return lost->session().state() == GuideSession::State::failed; }));
    EXPECT_TRUE(findByName(lost, QStringLiteral("The guide cannot be opened")));
    EXPECT_TRUE(lost->session().failure().contains(QStringLiteral("guide.json")))
        << lost->session().failure().toStdString();

    const QString damaged = environment.makeGuide(QStringLiteral("Damaged"), 2);
    QFile file(QDir(damaged).filePath(guideDocumentName));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"steps\": [");
    file.close();
    // A stray picture that a working guide would clean up at its close.
    ASSERT_TRUE(storeStepPicture(GuideWindowEnvironment::stepPicture(0), damaged).has_value());
    const auto listing = [&damaged] {
        QStringList names;
        for (const QString& name : {QString(), guideImagesFolderName})
            for (const QFileInfo& entry : QDir(QDir(damaged).filePath(name)).entryInfoList(QDir::Files))
                names << entry.fileName() + QString::number(entry.size());
        return names;
    };
    const QStringList before = listing();
    GuideWindow* window = GuideWindowController::open(damaged);
    ASSERT_TRUE(waitUntil([window] { return window->session().state() == GuideSession::State::failed; }));
    EXPECT_FALSE(window->session().model());
    window->close();
    GuideWindowEnvironment::settle();
    EXPECT_EQ(listing(), before);
    EXPECT_FALSE(GuideWindowController::windowFor(damaged));
}

// A package name and a guide title that look like markup show as typed wherever the window quotes
// them: the page that says the guide cannot be opened, the cover, an alert. None draws big red
// letters or reads the picture the title names.
TEST_F(GuideWindowTest, NamesAndTitlesThatLookLikeMarkupShowAsTyped) {
    const QString picture = QDir(environment.root()).filePath(QStringLiteral("secret.png"));
    ASSERT_TRUE(makeRedPicture(picture));
    const QString title = markupTitle(picture);
    GuideWindow* lost = GuideWindowController::open(
        QDir(environment.root())
            .filePath(QStringLiteral("Guides/") + markupName() + QStringLiteral(".kavrelguide")));
    windows.emplace_back(lost);
    ASSERT_TRUE(waitUntil([lost] { return lost->session().state() == GuideSession::State::failed; }));
    ASSERT_TRUE(showAndWait(lost));

    GuideWindow* window = open(environment.makeGuide(title, 1));
    GuideEditorModel& model = modelOf(window);
    model.setSelection(GuideEditorModel::Selection::cover());
    QCoreApplication::processEvents();
    model.setMessage(QStringLiteral("“%1” could not be saved.").arg(title));
    ASSERT_TRUE(waitUntil([window] {
        auto* alert = window->findChild<QMessageBox*>(QStringLiteral("guideAlert"));
        return alert && alert->isVisible();
    }));
    auto* alert = window->findChild<QMessageBox*>(QStringLiteral("guideAlert"));

    const struct {
        const char* place;
        QWidget* shown;
        QString quoted;
    } places[] = {
        {"cannot be opened", lost->findChild<QLabel*>(QStringLiteral("stateMessage")), markupName()},
        {"cover", window->findChild<QLabel*>(QStringLiteral("coverTitle")), title},
        {"alert", alert, title},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.place);
        ASSERT_NE(place.shown, nullptr);
        QList<QLabel*> labels = place.shown->findChildren<QLabel*>();
        if (auto* label = qobject_cast<QLabel*>(place.shown)) labels << label;
        bool quotes = false;
        for (QLabel* label : labels)
            if (label->text().contains(place.quoted)) {
                quotes = true;
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        EXPECT_TRUE(quotes);
        EXPECT_EQ(redPixels(place.shown), 0);
    }
    alert->accept();
}

TEST_F(GuideWindowTest, DrawsAnArrowAndARedactionThenDeletesAndUndoes) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Drawing"), 3));
    GuideEditorModel& model = modelOf(window);
    GuideCanvas* canvas = window->editorView()->canvas();
    ASSERT_TRUE(canvas);
    const QUuid step = canvas->stepID();
    const auto marks = [&] { return model.guide().steps.front().annotations; };
    const auto at = [canvas](double x, double y) { return canvas->layout().viewPoint({x, y}).toPoint(); };

    clickNamed(window, QStringLiteral("Arrow"));
    EXPECT_EQ(model.tool(), Tool::arrow);
    dragOn(canvas, at(0.2, 0.2), at(0.5, 0.4));
    ASSERT_EQ(marks().size(), 1u);
    EXPECT_EQ(marks()[0].kind, GuideAnnotation::Kind::arrow);
    EXPECT_NEAR(marks()[0].start.x, 0.2, 0.01);
    EXPECT_NEAR(marks()[0].end.y, 0.4, 0.01);
    EXPECT_EQ(model.selectedAnnotationID(), marks()[0].id);

    clickNamed(window, QStringLiteral("Redact"));
    dragOn(canvas, at(0.6, 0.6), at(0.8, 0.7));
    ASSERT_EQ(marks().size(), 2u);
    EXPECT_EQ(marks()[1].kind, GuideAnnotation::Kind::redaction);
    // The inspector lists both.
    QCoreApplication::processEvents();
    EXPECT_TRUE(findByName(window, QStringLiteral("Remove Arrow")));
    EXPECT_TRUE(findByName(window, QStringLiteral("Remove Redaction")));

    // Select the arrow with the pointer and delete it with the key while the canvas has focus.
    clickNamed(window, QStringLiteral("Select"));
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(0.35, 0.3));
    EXPECT_EQ(model.selectedAnnotationID(), marks()[0].id);
    EXPECT_TRUE(canvas->hasFocus());
    QTest::keyClick(canvas, Qt::Key_Delete);
    ASSERT_EQ(marks().size(), 1u);
    EXPECT_EQ(marks()[0].kind, GuideAnnotation::Kind::redaction);

    // Moving the redaction is one undo step however many moves the drag had.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(0.7, 0.65));
    const GuideAnnotation before = marks()[0];
    dragOn(canvas, at(0.7, 0.65), at(0.6, 0.55));
    EXPECT_NEAR(marks()[0].start.x, before.start.x - 0.1, 0.01);

    // Escape drops the selection; Delete with nothing selected only beeps.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at(0.6, 0.55));
    EXPECT_TRUE(model.selectedAnnotationID());
    QTest::keyClick(canvas, Qt::Key_Escape);
    EXPECT_FALSE(model.selectedAnnotationID());
    const int beeps = environment.beeps;
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(marks().size(), 1u);
    EXPECT_EQ(environment.beeps, beeps + 1);

    undo(window);
    EXPECT_EQ(marks()[0], before);
    undo(window);
    EXPECT_EQ(marks().size(), 2u);
    undo(window);
    EXPECT_EQ(marks().size(), 1u);
    undo(window);
    EXPECT_TRUE(marks().empty());
    EXPECT_EQ(model.guide().steps.front().id, step);
}

TEST_F(GuideWindowTest, AMarkTakenAwayByUndoIsNoLongerSelected) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Undone mark"), 1));
    GuideEditorModel& model = modelOf(window);
    GuideCanvas* canvas = window->editorView()->canvas();
    ASSERT_TRUE(canvas);
    const auto marks = [&] { return model.guide().steps.front().annotations; };
    const auto at = [canvas](double x, double y) { return canvas->layout().viewPoint({x, y}).toPoint(); };
    clickNamed(window, QStringLiteral("Arrow"));
    dragOn(canvas, at(0.2, 0.2), at(0.5, 0.4));
    ASSERT_EQ(marks().size(), 1u);
    EXPECT_EQ(model.selectedAnnotationID(), marks()[0].id);

    undo(window);
    EXPECT_TRUE(marks().empty());
    EXPECT_FALSE(model.selectedAnnotationID());
    // Delete has nothing to delete: it beeps and the redo step stays.
    const int beeps = environment.beeps;
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(environment.beeps, beeps + 1);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(marks().size(), 1u);
}

TEST_F(GuideWindowTest, MarksOnThePictureFollowASwitchOfAppearanceAtOnce) {
    for (const bool dark : {true, false}) {
        setAppearance(!dark);
        GuideWindow* window = open(environment.makeGuide(QStringLiteral("Marked"), 1));
        GuideEditorModel& model = modelOf(window);
        model.changeGuide([](Guide& guide) {
            guide.steps.front().annotations = {
                GuideAnnotation::clickRing(0.5, 0.5, 960, 600),
                {QUuid::createUuid(), GuideAnnotation::Kind::redaction, {0.1, 0.1}, {0.3, 0.3}}};
        });
        model.selectStep(model.guide().steps.front().id);
        model.setSelectedAnnotationID(std::nullopt);
        QCoreApplication::processEvents();

        setAppearance(dark); // while the window is open, with the same step shown
        const QImage picture = window->grab().toImage();
        int rows = 0;
        for (QWidget* row : window->findChildren<QWidget*>(QStringLiteral("markRow"))) {
            if (!row->isVisible()) continue;
            ++rows;
            // The symbol, the title and the bin: text at 4.5:1, symbols at 3:1.
            for (QWidget* part : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const auto* label = qobject_cast<QLabel*>(part);
                const bool text = label && !label->text().isEmpty();
                const QRect place(part->mapTo(window, QPoint(0, 0)), part->size());
                EXPECT_GE(test::contrastWithBackground(picture.copy(place)), text ? 4.5 : 3.0)
                    << accessibleName(row).toStdString() << " " << part->metaObject()->className()
                    << (dark ? " dark" : " light");
            }
        }
        EXPECT_EQ(rows, 2);
        window->close();
    }
    setAppearance(false);
}

TEST_F(GuideWindowTest, StepListAndSelectedMarkStandOutInTheAppearanceTheyAreShownIn) {
    // The appearance the window is opened in, then the switches while it is shown.
    const std::vector<std::vector<bool>> cases = {{true}, {false, true}, {false}, {true, false}};
    for (const std::vector<bool>& appearances : cases) {
        const bool dark = appearances.back();
        const std::string named = std::string(dark ? "dark" : "light") + " after " +
                                  std::to_string(appearances.size()) + " appearance(s)";
        setAppearance(appearances.front());
        GuideWindow* window = open(environment.makeGuide(QStringLiteral("Contrast"), 2));
        GuideEditorModel& model = modelOf(window);
        model.changeGuide([](Guide& guide) {
            guide.steps.front().annotations = {
                {QUuid::createUuid(), GuideAnnotation::Kind::highlight, {0.3, 0.05}, {0.8, 0.15}}};
        });
        const GuideStep step = model.guide().steps.front();
        model.selectStep(step.id);
        model.setSelectedAnnotationID(step.annotations.front().id);
        ASSERT_TRUE(step.image);
        model.displayImage(step);
        ASSERT_TRUE(waitUntil([&] { return model.displayImages().contains(*step.image); }));
        for (std::size_t i = 1; i < appearances.size(); ++i)
            setAppearance(appearances[i]);
        GuideWindowEnvironment::settle();
        const QImage picture = window->grab().toImage();
        const auto seen = [&](QWidget* widget, QRect rect) {
            return contrastWithBackground(picture.copy(rect.translated(widget->mapTo(window, QPoint(0, 0)))));
        };

        // The bar's + and − and the cover row's document symbol: symbols at 3:1.
        for (const QString& name : {QStringLiteral("Add Step"), QStringLiteral("Delete Step")}) {
            QWidget* button = findByName(window, name);
            ASSERT_TRUE(button && button->isEnabled()) << name.toStdString();
            EXPECT_GE(seen(button, button->rect()), 3.0) << name.toStdString() << ", " << named;
        }
        GuideStepListView& list = window->editorView()->stepList().view();
        const QRect cover = list.visualItemRect(list.item(0));
        EXPECT_GE(seen(list.viewport(), QRect(cover.topLeft(), QSize(cover.height(), cover.height()))), 3.0)
            << "document symbol, " << named;
        // The "Steps" heading: text at 4.5:1.
        EXPECT_GE(seen(list.viewport(), list.visualItemRect(list.item(1))), 4.5) << "Steps, " << named;

        // The selected mark's dashed outline, between its corner handles: 3:1 against the picture.
        GuideCanvas* canvas = window->editorView()->canvas();
        const CanvasLayout layout = canvas->layout();
        const QRectF box = layout.viewRect(
            GuideRect::spanning(step.annotations.front().start, step.annotations.front().end));
        const QRect edge(QPoint(int(box.left()) + 12, int(box.top()) - 6),
                         QPoint(int(box.right()) - 12, int(box.top()) - 3));
        EXPECT_GE(seen(canvas, edge), 3.0) << "selected mark, " << named;
        window->close();
    }
    setAppearance(false);
}

TEST_F(GuideWindowTest, CropsWithThePointerAndTheInspectorShowsTheWholePictureAgain) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Cropping"), 1));
    GuideEditorModel& model = modelOf(window);
    GuideCanvas* canvas = window->editorView()->canvas();
    clickNamed(window, QStringLiteral("Crop"));
    const auto at = [canvas](double x, double y) { return canvas->layout().viewPoint({x, y}).toPoint(); };
    dragOn(canvas, at(0.25, 0.25), at(0.75, 0.75));
    ASSERT_TRUE(model.guide().steps[0].crop);
    EXPECT_NEAR(model.guide().steps[0].crop->width, 0.5, 0.01);
    clickNamed(window, QStringLiteral("Show the Whole Picture"));
    EXPECT_FALSE(model.guide().steps[0].crop);
    undo(window);
    EXPECT_TRUE(model.guide().steps[0].crop);
}

TEST_F(GuideWindowTest, DraggingStepThreeAboveStepOneMovesIt) {
    GuideWindow* window = open(environment.makeGuide(
        QStringLiteral("Order"), 4, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}));
    GuideEditorModel& model = modelOf(window);
    GuideStepListView& list = window->editorView()->stepList().view();
    const auto titles = [&] {
        QStringList names;
        for (const GuideStep& step : model.guide().steps)
            names << step.title;
        return names;
    };
    const QRect first = list.visualItemRect(list.item(list.rowOf(model.guide().steps[0].id)));
    const QRect third = list.visualItemRect(list.item(list.rowOf(model.guide().steps[2].id)));
    dragOn(list.viewport(), third.center(), QPoint(first.center().x(), first.top() + 4));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("Three"), QStringLiteral("One"), QStringLiteral("Two"),
                                     QString()}));
    undo(window);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three"),
                                     QString()}));

    // Clicking rows selects; Delete in the list deletes the selected step; the cover row selects
    // the cover.
    const QRect second = list.visualItemRect(list.item(list.rowOf(model.guide().steps[1].id)));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(model.selectedStep()->title, QStringLiteral("Two"));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(model.guide().steps.size(), 3u);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    EXPECT_EQ(model.selection(), GuideEditorModel::Selection::cover());
    EXPECT_EQ(window->editorView()->shownPane(), CentrePane::cover);
    EXPECT_FALSE(findByName(window, QStringLiteral("Tool"))->isEnabled());
}

TEST_F(GuideWindowTest, StepAndGuideSectionsWriteThroughTheModel) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Texts"), 2));
    GuideEditorModel& model = modelOf(window);
    auto* title = qobject_cast<QLineEdit*>(findByName(window, QStringLiteral("Title")));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->placeholderText(), QStringLiteral("Step 1"));
    title->setFocus();
    QTest::keyClicks(title, QStringLiteral("Open the menu"));
    EXPECT_EQ(model.guide().steps[0].title, QStringLiteral("Open the menu"));
    auto* text = qobject_cast<QPlainTextEdit*>(findByName(window, QStringLiteral("What to do in this step")));
    ASSERT_TRUE(text);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("Click File."));
    EXPECT_EQ(model.guide().steps[0].text, QStringLiteral("Click File."));
    // Typing that follows on closely is one undo step.
    undo(window);
    EXPECT_TRUE(model.guide().steps[0].text.isEmpty());
    EXPECT_TRUE(model.guide().steps[0].title.isEmpty());
    EXPECT_TRUE(title->text().isEmpty());

    // The cover: the guide's title, and the accent colour with Use Default.
    model.selectStep(std::nullopt);
    auto* guideTitle = qobject_cast<QLineEdit*>(findByName(window, QStringLiteral("Title")));
    ASSERT_TRUE(guideTitle);
    EXPECT_EQ(guideTitle->placeholderText(), QStringLiteral("Untitled Guide"));
    guideTitle->setFocus();
    guideTitle->selectAll();
    QTest::keyClick(guideTitle, Qt::Key_Backspace);
    EXPECT_TRUE(model.guide().title.isEmpty());
    EXPECT_FALSE(findByName(window, QStringLiteral("Use Default")));
    window->editorView()->inspector().guideSections().chooseAccent(QColor(20, 120, 220, 100));
    ASSERT_TRUE(model.guide().branding.accent);
    EXPECT_DOUBLE_EQ(model.guide().branding.accent->alpha, 1.0);
    clickNamed(window, QStringLiteral("Use Default"));
    EXPECT_FALSE(model.guide().branding.accent);
    EXPECT_FALSE(findByName(window, QStringLiteral("Use Default")));
    undo(window);
    EXPECT_TRUE(model.guide().branding.accent);
    EXPECT_TRUE(findByName(window, QStringLiteral("Use Default")));
}

TEST_F(GuideWindowTest, RenamingTheGuideRetitlesItsWindowAndItsLibraryCard) {
    const QString package = environment.makeGuide(QStringLiteral("Before"), 1);
    ProjectLibrary& library = environment.library();
    const QString id = PackageWindows::standardizedPath(package);
    const auto listedTitle = [&]() -> QString {
        for (const LibraryItem& item : library.items())
            if (item.id() == id && item.guide) return item.guide->title;
        return {};
    };
    library.reload(QFileInfo(package).absolutePath());
    ASSERT_TRUE(waitUntil([&] { return listedTitle() == QStringLiteral("Before"); }));

    GuideWindow* window = open(package);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Before"));
    QTest::mouseClick(window->editorView()->stepList().view().viewport(), Qt::LeftButton, {},
                      window->editorView()
                          ->stepList()
                          .view()
                          .visualItemRect(window->editorView()->stepList().view().item(0))
                          .center());
    auto* title = qobject_cast<QLineEdit*>(findByName(window, QStringLiteral("Title")));
    ASSERT_TRUE(title);
    title->setFocus();
    title->selectAll();
    const QString renamed = QStringLiteral("Schulungsvideo Nr. 42 ✓ ÉÀÇ ñ");
    typeText(title, renamed);
    EXPECT_EQ(window->windowTitle(), renamed);
    // The card follows once the title is saved, and reading the package again (as after a
    // restart) gives the same; the package keeps its name.
    EXPECT_TRUE(waitUntil([&] { return listedTitle() == renamed; }));
    EXPECT_EQ(ProjectLibrary::libraryItem(package)->guide->title, renamed);
    EXPECT_TRUE(QFileInfo::exists(package));
    undo(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Before"));
}

TEST_F(GuideWindowTest, ExportsAPdfWithCtrlEAndShowsTheFile) {
    // A project window's Export has the same shortcut; in a guide window Ctrl+E exports the guide.
    declareActionOnce(QStringLiteral("editor.export"), QStringLiteral("Export"),
                      {QKeySequence(Qt::CTRL | Qt::Key_E)});
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Export"), 3));
    GuideEditorModel& model = modelOf(window);
    const QString pdf = QDir(environment.root()).filePath(QStringLiteral("Exports/Export.pdf"));
    QDir().mkpath(QFileInfo(pdf).absolutePath());
    environment.nextSave = pdf;
    model.setExportFormat(GuideExportFormat::pdf);
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return model.exportedURL().has_value(); }, 60000));
    environment.nextSave.reset();
    EXPECT_FALSE(model.exportError()) << model.exportError().value_or(QString()).toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("Pages:")));

    auto* name = window->findChild<QLabel*>(QStringLiteral("exportedName"));
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("Export.pdf"));
    QString revealed;
    GuideExportFooter::setRevealer([&revealed](const QString& path) { revealed = path; });
    clickNamed(window, QStringLiteral("Show in Folder"));
    GuideExportFooter::setRevealer({});
    EXPECT_EQ(QFileInfo(revealed).fileName(), QStringLiteral("Export.pdf"));
}

TEST_F(GuideWindowTest, AGuideWithoutStepsCannotBeExportedAndOffersImport) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Empty"), 0));
    GuideEditorModel& model = modelOf(window);
    EXPECT_EQ(window->editorView()->shownPane(), CentrePane::noSteps);
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("exportButton"))->isEnabled());
    EXPECT_FALSE(window->findChild<QPushButton*>(QStringLiteral("videoButton"))->isEnabled());
    QTest::keyClick(window, Qt::Key_E, Qt::ControlModifier);
    EXPECT_FALSE(model.exporting());

    // "Import Pictures…" imports the chosen file as a step, and the canvas shows it.
    const QString picture = QDir(environment.root()).filePath(QStringLiteral("import.png"));
    ASSERT_TRUE(GuideWindowEnvironment::stepPicture(2).save(picture));
    environment.nextFiles = {picture};
    clickNamed(window, QStringLiteral("Import Pictures…"));
    environment.nextFiles.clear();
    ASSERT_TRUE(waitUntil([&] { return model.guide().steps.size() == 1; }));
    EXPECT_EQ(window->editorView()->shownPane(), CentrePane::canvas);
    EXPECT_TRUE(window->findChild<QPushButton*>(QStringLiteral("exportButton"))->isEnabled());
}

TEST_F(GuideWindowTest, PastePictureIsOfferedWhileTheClipboardHoldsAPicture) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Pasting"), 1));
    GuideEditorModel& model = modelOf(window);
    QWidget* add = findByName(window, QStringLiteral("Add Step"));
    ASSERT_TRUE(add);
    const QString pictureFile = QDir(environment.root()).filePath(QStringLiteral("copied.png"));
    const QString textFile = QDir(environment.root()).filePath(QStringLiteral("copied.txt"));
    ASSERT_TRUE(GuideWindowEnvironment::stepPicture(3).scaled(480, 300).save(pictureFile));
    QFile text(textFile);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    const auto copy = [](auto fill) {
        auto* data = new QMimeData;
        fill(*data);
        QGuiApplication::clipboard()->setMimeData(data);
    };
    const auto copyText = [&] { copy([](QMimeData& data) { data.setText(QStringLiteral("Share")); }); };
    const struct {
        const char* what;
        std::function<void()> copy;
        bool offered;
    } cases[] = {
        {"text", copyText, false},
        {"image data",
         [&] { copy([](QMimeData& data) { data.setImageData(GuideWindowEnvironment::stepPicture(1)); }); },
         true},
        {"a picture file",
         [&] { copy([&](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(pictureFile)}); }); }, true},
        {"a file that is no picture",
         [&] { copy([&](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(textFile)}); }); }, false},
    };
    const auto pasteItem = [](QMenu& menu) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->text() == QStringLiteral("Paste Picture")) return action;
        return nullptr;
    };
    for (const auto& c : cases) {
        c.copy();
        std::optional<bool> offered;
        chooseFromMenu(add, {}, [&](QMenu& menu) {
            if (QAction* paste = pasteItem(menu)) offered = paste->isEnabled();
        });
        EXPECT_EQ(offered, c.offered) << c.what;
    }

    // The open menu follows what is copied meanwhile; choosing the item pastes the picture file.
    copyText();
    std::optional<bool> before, after;
    EXPECT_TRUE(chooseFromMenu(add, QStringLiteral("Paste Picture"), [&](QMenu& menu) {
        before = pasteItem(menu)->isEnabled();
        copy([&](QMimeData& data) { data.setUrls({QUrl::fromLocalFile(pictureFile)}); });
        after = pasteItem(menu)->isEnabled();
    }));
    EXPECT_EQ(before, false);
    EXPECT_EQ(after, true);
    ASSERT_TRUE(waitUntil([&] { return model.guide().steps.size() == 2; }));
    EXPECT_TRUE(std::ranges::any_of(model.guide().steps, [](const GuideStep& step) {
        return step.pixelWidth == 480 && step.pixelHeight == 300;
    }));
    QGuiApplication::clipboard()->clear();
}

TEST_F(GuideWindowTest, MakeAVideoOpensTheNewProject) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Video"), 2, {QStringLiteral("Start")}));
    GuideEditorModel& model = modelOf(window);
    environment.openedProjects.clear();
    clickNamed(window, QStringLiteral("Make a Video"));
    EXPECT_TRUE(model.makingVideo());
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("videoButton"))->text(),
              QStringLiteral("Making the Video…"));
    ASSERT_TRUE(waitUntil([&] { return !model.makingVideo(); }, 120000));
    ASSERT_EQ(environment.openedProjects.size(), 1u);
    const QString project = environment.openedProjects[0];
    EXPECT_TRUE(QFileInfo::exists(QDir(project).filePath(QStringLiteral("project.json"))));
    EXPECT_EQ(QFileInfo(project).dir().absolutePath(),
              QDir(environment.storage().projectsFolder()).absolutePath());
}

TEST_F(GuideWindowTest, EveryTextShowsWholeAtEveryWindowSize) {
    // Each centre panel and each inspector page, with long texts, a logo and every mark.
    const QString package = environment.makeGuide(QStringLiteral("Ein sehr langer Titel für das "
                                                                 "Schulungsvideo Nr. 42 ✓ ÉÀÇ ñ"),
                                                  3, {QStringLiteral("Open the settings of the printer")});
    GuideWindow* window = open(package);
    GuideEditorModel& model = modelOf(window);
    const QString logo = QDir(environment.root()).filePath(QStringLiteral("wide-logo.png"));
    ASSERT_TRUE(GuideWindowEnvironment::stepPicture(0).scaled(1200, 300).save(logo));
    model.useLogoFile(logo);
    model.changeGuide([](Guide& guide) {
        guide.branding.accent = RGBA{0.2, 0.5, 0.9, 1};
        GuideStep& first = guide.steps[0];
        first.pixelWidth = 1600;
        first.pixelHeight = 1000;
        first.text = QStringLiteral("Click the gear at the top right, then choose Printers.");
        first.crop = GuideRect{0.1, 0.1, 0.8, 0.8};
        first.annotations = {
            {QUuid::createUuid(), GuideAnnotation::Kind::redaction, {0.05, 0.2}, {0.33, 0.5}},
            {QUuid::createUuid(), GuideAnnotation::Kind::highlight, {0.4, 0.18}, {0.95, 0.37}},
            GuideAnnotation::clickRing(0.83, 0.85, 960, 600),
            {QUuid::createUuid(), GuideAnnotation::Kind::arrow, {0.55, 0.62}, {0.76, 0.8}},
        };
    });
    QFile::remove(
        QDir(package).filePath(guideImagesFolderName + QLatin1Char('/') + *model.guide().steps[2].image));
    model.changeGuide([&](Guide& guide) {
        guide.steps[1].image.reset();
        guide.steps[1].imageFailure = notSavedReason(package);
    });
    const QString empty = environment.makeGuide(QStringLiteral("Empty"), 0);
    GuideWindow* emptyWindow = open(empty);

    struct Shown {
        const char* what;
        GuideWindow* window;
        std::function<void()> show;
    };
    const Shown panes[] = {
        {"no steps", emptyWindow, [] {}},
        {"the cover", window, [&] { model.selectStep(std::nullopt); }},
        {"a step with marks", window, [&] { model.selectStep(model.guide().steps[0].id); }},
        {"a missing picture", window, [&] { model.selectStep(model.guide().steps[2].id); }},
        {"a picture not saved", window, [&] { model.selectStep(model.guide().steps[1].id); }},
    };
    // The smallest size, the size a window is made at, the largest first frame and a large one.
    for (const QSize size : {QSize(900, 560), QSize(1180, 760), QSize(1280, 820), QSize(1700, 1000)}) {
        for (const Shown& pane : panes) {
            pane.window->resize(size);
            pane.show();
            GuideWindowEnvironment::settle();
            QCoreApplication::processEvents();
            const QStringList cut = cutOff(pane.window);
            EXPECT_TRUE(cut.isEmpty())
                << pane.what << " at " << size.width() << " x " << size.height() << ":\n"
                << cut.join(u'\n').toStdString();
        }
    }
}

// A guide captured while its pictures could not be saved (read from its file, as the window opens
// it after the capture): the steps without their picture show a warning in place of a blank
// picture, their box's help tag and their row's description say why, and the step itself shows
// the reason with the way to give it a picture.
TEST_F(GuideWindowTest, AStepCapturedWithoutItsPictureSaysWhy) {
    const QString package = environment.makeGuide(QStringLiteral("Full Disk"), 2);
    auto saved = loadGuide(package);
    ASSERT_TRUE(saved);
    const QString reason = notSavedReason(package);
    saved->steps[1].image.reset();
    saved->steps[1].imageFailure = reason;
    ASSERT_TRUE(saveGuide(*saved, package));
    GuideWindow* window = open(package);
    GuideEditorModel& model = modelOf(window);
    GuideWindowEnvironment::settle();
    GuideStepListView& list = window->editorView()->stepList().view();
    const QUuid lost = model.guide().steps[1].id;
    EXPECT_EQ(helpTagsOnBox(list, lost),
              QStringList{plainToolTip(QStringLiteral("Picture not saved: ") + reason)});
    EXPECT_EQ(helpTagsOnBox(list, model.guide().steps[0].id), QStringList());
    EXPECT_EQ(list.item(list.rowOf(lost))->data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Picture not saved: ") + reason);
    // The box holds the warning sign in the attention colour, not an empty fill.
    const QImage shown = list.viewport()->grab().toImage();
    const QRect row = list.visualItemRect(list.item(list.rowOf(lost)));
    const QColor attention = themeColor(ThemeRole::attention, list.palette());
    int warning = 0;
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x < row.left() + 80; ++x)
            if (QColor(shown.pixel(x, y)) == attention) ++warning;
    EXPECT_GT(warning, 20);

    model.selectStep(lost);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->editorView()->shownPane(), CentrePane::pictureNotSaved);
    auto* description = window->findChild<WrappingText*>(QStringLiteral("panelDescription"));
    ASSERT_TRUE(description);
    const QString said = QStringLiteral("This step’s picture could not be saved when it was captured: ") +
                         reason + QStringLiteral(". Add a picture, or delete the step.");
    EXPECT_EQ(description->text(), said);
    // What is copied and what a screen reader reads is the path as it is on disk, nothing put in.
    description->selectAll();
    description->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), said);
    QTextCursor path(description->document());
    path.setPosition(int(said.indexOf(reason)));
    path.setPosition(int(said.indexOf(reason) + reason.indexOf(QStringLiteral(" could not"))),
                     QTextCursor::KeepAnchor);
    description->setTextCursor(path);
    description->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QFileInfo(package).absolutePath() + QStringLiteral("/0B1C2D3E-4150-6172-8394-15B6C7D8E9F0."
                                                                 "kavrelguide/Images/6F1C0E2A-1B7D-4F7E-"
                                                                 "9C1A-2B3C4D5E6F70.png"));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(description);
    ASSERT_TRUE(read && read->textInterface());
    EXPECT_EQ(read->textInterface()->text(0, read->textInterface()->characterCount()), said);
}

TEST_F(GuideWindowTest, BadgesTellTheirMeaningInHelpTags) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Badges"), 2));
    GuideEditorModel& model = modelOf(window);
    model.changeGuide([](Guide& guide) {
        guide.steps[0].annotations = {
            {QUuid::createUuid(), GuideAnnotation::Kind::redaction, {0.1, 0.1}, {0.3, 0.3}}};
    });
    QCoreApplication::processEvents();
    EXPECT_EQ(helpTagsOnRow(window->editorView()->stepList().view(), model.guide().steps[0].id),
              QStringList{QStringLiteral("Has redactions")});
    EXPECT_EQ(helpTagsOnRow(window->editorView()->stepList().view(), model.guide().steps[1].id),
              QStringList());
}

TEST_F(GuideWindowTest, EveryFocusedControlHasAName) {
    GuideWindow* window = open(environment.makeGuide(QStringLiteral("Focus"), 2));
    EXPECT_EQ(unnamedInFocusChain(window), QStringList());
    modelOf(window).selectStep(std::nullopt);
    EXPECT_EQ(unnamedInFocusChain(window), QStringList());
}

} // namespace
} // namespace nembor::test
