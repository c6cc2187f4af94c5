// The export footer's last-export block with real exports: a file exported into the export folder
// is named by its name, one exported elsewhere (Export As) by where it went.

#include "inspector/OutputFooter.h"
#include "model/StorageLocations.h"
#include "SectionTesting.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLabel>

namespace nembor::test {

class OutputFooterTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        StorageLocations::Environment environment;
        for (const char* name : {"Documents", "support", "caches", "Videos", "home/Exports", "home/Desktop"})
            QDir(folder.path()).mkpath(QString::fromLatin1(name));
        environment.documentsFolder = folder.filePath(QStringLiteral("Documents"));
        environment.applicationSupportFolder = folder.filePath(QStringLiteral("support"));
        environment.cachesFolder = folder.filePath(QStringLiteral("caches"));
        environment.moviesFolder = folder.filePath(QStringLiteral("Videos"));
        environment.realHomeFolder = folder.filePath(QStringLiteral("home"));
        locations = std::make_unique<StorageLocations>(*defaults, environment);
        locations->setFolder(folder.filePath(QStringLiteral("home/Exports")), StorageLocations::Kind::exports,
                             false);
        storage = locations.get();
    }

    // Runs the export the call starts to its end.
    void exportWith(EditorModel& editor, const std::function<void()>& start) {
        start();
        const QDeadlineTimer deadline(120000);
        while (!deadline.hasExpired() && editor.isExporting())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        ASSERT_FALSE(editor.isExporting());
        ASSERT_FALSE(editor.exportError()) << editor.exportError()->toStdString();
        ASSERT_TRUE(editor.exportedURL());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<StorageLocations> locations;
};

TEST_F(OutputFooterTest, TheLastExportIsNamedWithWhereItWent) {
    EditorModel& editor = open();
    editor.setExportStagingFolder(folder.filePath(QStringLiteral("Staging")));
    editor.changeStyle([](ProjectStyle& s) { s.edits.setTrim(0, 0.3, recordingLength); });
    SectionHost host;
    host.hold(new OutputFooter(editor));
    ASSERT_TRUE(showAndWait(&host));
    auto* folderLine = host.findChild<QLabel*>(QStringLiteral("exportFolderLine"));
    auto* exported = host.findChild<QLabel*>(QStringLiteral("exportedName"));
    ASSERT_TRUE(folderLine && exported);
    EXPECT_EQ(folderLine->text(), QStringLiteral("Saves to ~/Exports"));

    // Export As to another folder: the file is named with that folder.
    const QString elsewhere = folder.filePath(QStringLiteral("home/Desktop/Clip.mp4"));
    exportWith(editor, [&] { editor.exportVideoTo(elsewhere); });
    EXPECT_EQ(*editor.exportedURL(), elsewhere);
    EXPECT_TRUE(exported->isVisibleTo(&host));
    EXPECT_EQ(exported->text(), QStringLiteral("~/Desktop/Clip.mp4"));
    EXPECT_EQ(folderLine->text(), QStringLiteral("Saves to ~/Exports")); // where Export saves, as before

    // Export into the export folder, which the line above names: the file's name alone.
    exportWith(editor, [&] { editor.exportVideo(); });
    EXPECT_EQ(QFileInfo(*editor.exportedURL()).absolutePath(),
              folder.filePath(QStringLiteral("home/Exports")));
    EXPECT_EQ(exported->text(), QFileInfo(*editor.exportedURL()).fileName());
}

// The footer after an Export As to the desktop, with the export folder set.
TEST_F(OutputFooterTest, ExportedElsewherePictures) {
    EditorModel& editor = open();
    editor.setExportStagingFolder(folder.filePath(QStringLiteral("Staging")));
    editor.changeStyle([](ProjectStyle& s) { s.edits.setTrim(0, 0.3, recordingLength); });
    SectionHost host;
    host.hold(new OutputFooter(editor));
    ASSERT_TRUE(showAndWait(&host));
    exportWith(editor,
               [&] { editor.exportVideoTo(folder.filePath(QStringLiteral("home/Desktop/Clip.mp4"))); });
    QCoreApplication::processEvents();
    expectWindowPictures(&host, QStringLiteral("export-footer-elsewhere"), host.size());
}

} // namespace nembor::test
