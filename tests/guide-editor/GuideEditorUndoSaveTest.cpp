// The guide editor model's undo steps, delayed save, close and loading from a project package.

#include "GuideEditorFixture.h"

namespace nembor::test {
namespace {

using Model = GuideEditorModel;

TEST_F(GuideEditorTest, OpensWithTheFirstStepOrTheCoverSelected) {
    EXPECT_EQ(open(guideWith({})).selection(), Model::Selection::cover());
    const GuideStep first = pictureStep();
    Model& guide = open(guideWith({first, pictureStep()}));
    EXPECT_EQ(guide.selection(), Model::Selection::step(first.id));
    EXPECT_FALSE(guide.selectedAnnotationID());
    EXPECT_EQ(guide.stepNumber(QUuid::createUuid()), 1);
}

TEST_F(GuideEditorTest, TypingMergesWithinTheIntervalAndStandAloneEditsDoNot) {
    const GuideStep step = pictureStep();
    Model& guide = open(guideWith({step, pictureStep()}));
    guide.setTitle(step.id, true, QStringLiteral("O"));
    clock->advance(0.5);
    guide.setTitle(step.id, true, QStringLiteral("Op"));
    EXPECT_EQ(undo.undoCount(), 1);
    clock->advance(1);
    guide.setTitle(step.id, true, QStringLiteral("Ope"));
    EXPECT_EQ(undo.undoCount(), 2);
    clock->advance(0.1);
    guide.deleteStep(step.id); // right after typing, still its own step
    EXPECT_EQ(undo.undoCount(), 3);

    undo.undo();
    ASSERT_EQ(guide.guide().steps.size(), 2u);
    EXPECT_EQ(guide.guide().steps[0].title, QStringLiteral("Ope"));
    const Guide beforeUndo = guide.guide();
    undo.undo();
    EXPECT_EQ(guide.guide().steps[0].title, QStringLiteral("Op"));
    undo.redo();
    EXPECT_EQ(guide.guide(), beforeUndo);
    // The first change after a redo is a new step even within the interval.
    guide.setTitle(step.id, true, QStringLiteral("Open"));
    EXPECT_EQ(undo.undoCount(), 3);
}

TEST_F(GuideEditorTest, AGuideEditMergesOnlyIntoItsOwnNewestStep) {
    const GuideStep step = pictureStep();
    Model& guide = open(guideWith({step}));
    QObject video;
    int videoValue = 0;
    guide.setTitle(step.id, true, QStringLiteral("A"));
    clock->advance(0.2);
    undo.registerUndo(&video, [&videoValue] { videoValue = 0; }); // a video edit
    videoValue = 1;
    clock->advance(0.3);
    guide.setTitle(step.id, true, QStringLiteral("AB"));
    EXPECT_EQ(undo.undoCount(), 3);

    undo.undo(); // the newest change goes first
    EXPECT_EQ(guide.guide().steps[0].title, QStringLiteral("A"));
    EXPECT_EQ(videoValue, 1);
    undo.undo();
    EXPECT_EQ(videoValue, 0);
    undo.undo();
    EXPECT_EQ(guide.guide().steps[0].title, QString());
}

TEST_F(GuideEditorTest, EqualAssignmentsAndEditsWithoutUndoHistory) {
    Model& guide = open(guideWith({pictureStep()}));
    SignalCount saved(&guide, &Model::guideSaved);
    guide.setGuide(Guide(guide.guide()));
    EXPECT_EQ(undo.undoCount(), 0);
    EXPECT_EQ(clock->pending(), 0u);

    guide.setUndoManager(nullptr);
    guide.setText(guide.guide().steps[0].id, false, QStringLiteral("Then press Share."));
    EXPECT_EQ(undo.undoCount(), 0);
    clock->advance(1);
    EXPECT_EQ(saved.count, 1);
    EXPECT_EQ(loadGuide(package).value().steps[0].text, QStringLiteral("Then press Share."));
}

TEST_F(GuideEditorTest, TenQuickChangesWriteTheGuideOnce) {
    const GuideStep step = pictureStep();
    Model& guide = open(guideWith({step}));
    SignalCount saved(&guide, &Model::guideSaved);
    for (int i = 1; i <= 10; ++i) {
        guide.setTitle(step.id, true, QString(i, QLatin1Char('x')));
        clock->advance(0.1);
    }
    EXPECT_EQ(saved.count, 0);
    clock->advance(0.49);
    EXPECT_EQ(saved.count, 0);
    clock->advance(0.02);
    EXPECT_EQ(saved.count, 1);
    EXPECT_EQ(loadGuide(package).value().steps[0].title, QString(10, QLatin1Char('x')));
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(QDir(package).filePath(guideThumbnailName)); }));

    // Closing 0.3 s after a change writes once, at the close, and never again.
    guide.setTitle(step.id, true, QStringLiteral("Share"));
    clock->advance(0.3);
    guide.close();
    EXPECT_EQ(saved.count, 2);
    clock->advance(5);
    EXPECT_EQ(saved.count, 2);
}

TEST_F(GuideEditorTest, AFailedSaveIsReportedAndCleared) {
    Model& guide = open(guideWith({pictureStep()}));
    const QString document = QDir(package).filePath(guideDocumentName);
    ASSERT_TRUE(QDir().mkpath(document)); // a folder where the file must go
    EXPECT_FALSE(guide.save());
    ASSERT_TRUE(guide.saveError());
    EXPECT_TRUE(guide.saveError()->startsWith(QStringLiteral("Changes cannot be saved into the guide: ")));
    ASSERT_TRUE(QDir(document).removeRecursively());
    EXPECT_TRUE(guide.save());
    EXPECT_FALSE(guide.saveError());
}

TEST_F(GuideEditorTest, CloseRemovesUnusedPicturesOnlyAfterASuccessfulSave) {
    const GuideStep kept = pictureStep();
    const GuideStep removed = pictureStep(Qt::blue);
    Model& guide = open(guideWith({kept, removed}));
    const QString stray = storeStepPicture(solidPicture(8, 8, Qt::red), package).value();
    ASSERT_TRUE(QDir().mkpath(QDir(package).filePath(guideAssetsFolderName)));
    QFile(QDir(package).filePath(guideAssetsFolderName + QStringLiteral("/old-logo.png")))
        .open(QIODevice::WriteOnly);
    guide.deleteStep(removed.id);
    undo.undo(); // the step comes back with its picture
    EXPECT_TRUE(images().contains(*removed.image));
    guide.deleteStep(removed.id);

    // The save fails: the pictures stay, whatever the guide in memory names.
    const QString document = QDir(package).filePath(guideDocumentName);
    ASSERT_TRUE(QDir().mkpath(document));
    guide.close();
    ASSERT_TRUE(guide.saveError());
    EXPECT_TRUE(images().contains(*removed.image));
    EXPECT_TRUE(images().contains(stray));
    ASSERT_TRUE(QDir(document).removeRecursively());

    Model& again = open(guide.guide());
    again.close();
    EXPECT_EQ(images(), QStringList{*kept.image});
    EXPECT_FALSE(images().contains(stray));
    EXPECT_TRUE(QDir(QDir(package).filePath(guideAssetsFolderName)).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(document));
}

TEST_F(GuideEditorTest, ProjectWithoutAGuideGetsAnEmptyOneSavedAtTheClose) {
    const QString project = folder.filePath(QStringLiteral("Demo.kavrelnembor"));
    ASSERT_TRUE(QDir().mkpath(project));
    auto guide = Model::loadFromProject(project, QStringLiteral("Demo"), services());
    EXPECT_EQ(guide->guide().title, QStringLiteral("Demo"));
    EXPECT_TRUE(guide->guide().steps.empty());
    EXPECT_FALSE(guide->isOwnPackage());
    EXPECT_EQ(guide->guideFolderURL(), QDir(project).filePath(QStringLiteral("Guide")));
    EXPECT_FALSE(QFileInfo::exists(guide->guideFolderURL()));
    guide->close();
    EXPECT_EQ(loadGuide(guide->guideFolderURL()).value().title, QStringLiteral("Demo"));
    EXPECT_FALSE(QFileInfo::exists(QDir(guide->guideFolderURL()).filePath(guideThumbnailName)));
}

TEST_F(GuideEditorTest, AnUnreadableProjectGuideIsNeverOverwrittenNorCleaned) {
    struct Case {
        const char* name;
        QByteArray document;
    };
    const Case cases[] = {
        {"damaged", QByteArray("{\"steps\": [")},
        {"newer", QByteArray("{\"version\": 7, \"steps\": []}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString project =
            folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".kavrelnembor"));
        const QString guideFolder = QDir(project).filePath(QStringLiteral("Guide"));
        ASSERT_TRUE(QDir().mkpath(guideFolder));
        const QString picture = storeStepPicture(solidPicture(8, 8, Qt::red), guideFolder).value();
        QFile file(QDir(guideFolder).filePath(guideDocumentName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.document);
        file.close();

        auto guide = Model::loadFromProject(project, QStringLiteral("Demo"), services());
        ASSERT_TRUE(guide->loadFailure());
        ASSERT_TRUE(guide->message());
        EXPECT_TRUE(guide->message()->contains(*guide->loadFailure()));
        guide->setUndoManager(&undo);
        // Nothing is added into its folder: no step picture, no imported file, no logo.
        EXPECT_FALSE(
            guide->addStep(solidPicture(16, 16, Qt::blue), GuideStep::Origin::imported, std::nullopt));
        const QString file2 = folder.filePath(QStringLiteral("picture.png"));
        ASSERT_TRUE(solidPicture(16, 16, Qt::green).save(file2));
        bool imported = false;
        guide->importFiles({file2}, [&imported] { imported = true; });
        EXPECT_TRUE(imported);
        guide->useLogoFile(file2);
        EXPECT_TRUE(guide->guide().steps.empty());
        EXPECT_EQ(QDir(QDir(guideFolder).filePath(guideImagesFolderName)).entryList(QDir::Files),
                  QStringList{picture});
        EXPECT_FALSE(QFileInfo::exists(QDir(guideFolder).filePath(guideAssetsFolderName)));
        clock->advance(1);
        guide->close();
        EXPECT_TRUE(guide->saveError());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.document);
        file.close();
        EXPECT_TRUE(QFileInfo::exists(
            QDir(guideFolder).filePath(guideImagesFolderName + QLatin1Char('/') + picture)));
    }
}

TEST_F(GuideEditorTest, AMovedPackageIsSavedWhereItIsNow) {
    Model& guide = open(guideWith({pictureStep()}));
    const QString moved = QFileInfo(package).dir().filePath(QStringLiteral("Renamed.kavrelguide"));
    ASSERT_TRUE(QDir().rename(package, moved));
    EXPECT_EQ(guide.packageURL(), moved);
    EXPECT_TRUE(guide.save());
    EXPECT_TRUE(QFileInfo::exists(QDir(moved).filePath(guideDocumentName)));
    EXPECT_FALSE(QFileInfo::exists(package));
    package = moved;
}

TEST_F(GuideEditorTest, ExportFormatComesFromTheDefaultsAndGoesBack) {
    for (const auto& [stored, format] : std::vector<std::pair<QString, GuideExportFormat>>{
             {QStringLiteral("HTML"), GuideExportFormat::pdf},
             {QStringLiteral("word"), GuideExportFormat::pdf},
             {QStringLiteral("markdown"), GuideExportFormat::markdown}}) {
        defaults->setText(QStringLiteral("guideExportFormat"), stored);
        EXPECT_EQ(open(guideWith({})).exportFormat(), format) << stored.toStdString();
    }
    model->setExportFormat(GuideExportFormat::html);
    EXPECT_EQ(open(guideWith({})).exportFormat(), GuideExportFormat::html);
}

} // namespace
} // namespace nembor::test
