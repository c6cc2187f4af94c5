// Pictures of the project window with the sample project, light and dark: at a default size, at
// its narrowest, at its smallest, default and a large size, with a tall (Shorts) preview, while
// exporting, and the failed state.

#include "EditorUiFixture.h"

#include "editor-ui/PreviewView.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

namespace nembor::test {

TEST(EditorWindowPictures, SampleProject) {
    EditorWindow* window = openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Picture")));
    ASSERT_NE(window->editorView(), nullptr);
    settle(window, {960, 640});
    expectWindowPictures(window, QStringLiteral("editor-window"), {960, 640});
    settle(window, {820, 620});
    expectWindowPictures(window, QStringLiteral("editor-window-narrow"), {820, 620});
    closeWindow(window);
}

// The window at the smallest size it allows, at the size a new window takes and at a large one.
TEST(EditorWindowPictures, EverySize) {
    EditorWindow* window = openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Sizes")));
    ASSERT_NE(window->editorView(), nullptr);
    const struct {
        const char* name;
        QSize size;
    } sizes[] = {{"editor-window-minimum", window->minimumSize()},
                 {"editor-window-default", {1280, 820}},
                 {"editor-window-large", {1800, 1100}}};
    for (const auto& shown : sizes) {
        settle(window, shown.size);
        expectWindowPictures(window, QString::fromLatin1(shown.name), shown.size);
    }
    closeWindow(window);
}

TEST(EditorWindowPictures, TallPreview) {
    EditorWindow* window = openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Tall")));
    EditorModel& model = *window->session().model();
    model.changeStyle([](ProjectStyle& style) { style.destination = ExportDestination::shorts; });
    waitUntil([&] { return !model.isBuildingComposition(); }, 20000);
    settle(window, {960, 640});
    const QRectF rect = window->editorView()->preview().pictureRect();
    EXPECT_NEAR(rect.width() / rect.height(), 1080.0 / 1920.0, 0.01);
    expectWindowPictures(window, QStringLiteral("editor-window-shorts"), {960, 640});
    closeWindow(window);
}

TEST(EditorWindowPictures, Exporting) {
    EditorWindow* window = openReady(EditorUiEnvironment::shared().copyOfSample(QStringLiteral("Exporting")));
    EditorModel& model = *window->session().model();
    QTemporaryDir folder;
    EditorUiEnvironment::shared().storage().setFolder(folder.path(), StorageLocations::Kind::exports, true);
    settle(window, {960, 640});
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("exportButton")), Qt::LeftButton);
    ASSERT_TRUE(model.isExporting());
    {
        // The export goes on while the pictures are taken: hold the footer at the progress it
        // showed when the export began, so that both pictures show one state.
        const QSignalBlocker still(&model);
        expectWindowPictures(window, QStringLiteral("editor-window-exporting"), {960, 640});
    }
    model.cancelExport();
    waitUntil([&] { return !model.isExporting(); }, 30000);
    closeWindow(window);
}

TEST(EditorWindowPictures, Failed) {
    const QString package =
        QDir(EditorUiEnvironment::shared().root()).filePath(QStringLiteral("Unreadable.kavrelnembor"));
    QDir().mkpath(package);
    QFile record(QDir(package).filePath(QStringLiteral("project.json")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("[1, 2");
    record.close();
    EditorWindow* window = EditorWindowController::open(package);
    ASSERT_TRUE(showAndWait(window));
    ASSERT_TRUE(waitUntil([&] { return window->session().state() == EditorSession::State::failed; }));
    expectWindowPictures(window, QStringLiteral("editor-window-failed"), {960, 640});
    closeWindow(window);
}

} // namespace nembor::test
