// Loading a package, the edit path with its undo steps, the delayed save and closing.

#include "EditorFixture.h"

#include "model/Preferences.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocale>

namespace nembor::test {
namespace {

using EditorModelTest = EditorTest;

ProjectStyle withPadding(ProjectStyle style, double padding) {
    style.padding = padding;
    return style;
}

TEST_F(EditorModelTest, OpensWithTheStoredStyleElseTheNewProjectStyleElseTheDefault) {
    EXPECT_EQ(open(false).style(), ProjectStyle{});
    EXPECT_EQ(model->cleanupThreshold(), 0.8);
    EXPECT_EQ(model->captionLanguage(), QLocale::system().bcp47Name());
    model.reset();
    defaults->setDouble(QStringLiteral("cleanupPauseThreshold"), 1.25);

    ProjectStyle look;
    look.padding = 0.2;
    look.cornerRadius = 0.1;
    NewProjectStyle::save(*defaults, look);
    EXPECT_EQ(open(false).style().padding, 0.2);
    EXPECT_EQ(model->cleanupThreshold(), 1.25);
    model.reset();

    ProjectStyle stored;
    stored.padding = 0.13;
    stored.versionOverride = OutputPreset::square1080; // never kept by a read
    writeFile(PackageLayout::styleFile, *encodeStyleJson(stored, JsonForm::package));
    EXPECT_EQ(open(false).style().padding, 0.13);
    EXPECT_FALSE(model->style().versionOverride);
    EXPECT_FALSE(model->loadNote());
}

TEST_F(EditorModelTest, UnreadableStyleIsKeptAsideAndClosingPrunesNothing) {
    const QByteArray damaged = "{\"padding\": 0.3, \"music\": {\"file\": \"music-1234abcd.m4a\"";
    writeFile(PackageLayout::styleFile, damaged);
    writeFile("music-1234abcd.m4a", "music");
    writeFile("logo-5678abcd.png", "logo");

    open(false);
    EXPECT_EQ(model->style(), ProjectStyle{});
    ASSERT_TRUE(model->loadNote());
    EXPECT_TRUE(model->loadNote()->contains(QStringLiteral("style-unreadable.json")))
        << model->loadNote()->toStdString();
    EXPECT_EQ(readFile("style-unreadable.json"), damaged);

    model->changeStyle([](ProjectStyle& s) { s.padding = 0.1; });
    model->close();
    EXPECT_EQ(readFile("style-unreadable.json"), damaged);
    EXPECT_TRUE(QFileInfo::exists(file("music-1234abcd.m4a")));
    EXPECT_TRUE(QFileInfo::exists(file("logo-5678abcd.png")));
    EXPECT_TRUE(decodeJsonBytes<ProjectStyle>(readFile(PackageLayout::styleFile)));

    // A second damaged file does not replace the first one kept aside.
    writeFile(PackageLayout::styleFile, "[]");
    model.reset();
    open(false);
    EXPECT_EQ(readFile("style-unreadable.json"), damaged);
    EXPECT_EQ(readFile("style-unreadable-2.json"), QByteArray("[]"));

    // Opened again with a readable style: the files the kept style names are still not pruned.
    model->close();
    model.reset();
    open(false);
    EXPECT_FALSE(model->loadNote());
    model->close();
    EXPECT_TRUE(QFileInfo::exists(file("music-1234abcd.m4a")));
    EXPECT_TRUE(QFileInfo::exists(file("logo-5678abcd.png")));
    EXPECT_EQ(readFile("style-unreadable.json"), damaged);
}

TEST_F(EditorModelTest, ChangesCloserThanTheMergeIntervalFormOneUndoStep) {
    open(false);
    const ProjectStyle original = model->style();

    model->setStyle(withPadding(original, 0.1));
    clock->advance(0.5);
    model->setStyle(withPadding(original, 0.2));
    EXPECT_EQ(undo.undoCount(), 1);
    undo.undo();
    EXPECT_EQ(model->style(), original);
    undo.redo();
    EXPECT_EQ(model->style(), withPadding(original, 0.2));

    // After an undo or redo the next change is a step of its own, however soon.
    clock->advance(0.1);
    model->setStyle(withPadding(original, 0.3));
    EXPECT_EQ(undo.undoCount(), 2);

    // 1 s apart: two steps; exactly 0.8 s after the last registration: merged.
    clock->advance(1.0);
    model->setStyle(withPadding(original, 0.4));
    clock->advance(1.0);
    model->setStyle(withPadding(original, 0.5));
    EXPECT_EQ(undo.undoCount(), 4);
    clock->advance(0.8);
    model->setStyle(withPadding(original, 0.6));
    EXPECT_EQ(undo.undoCount(), 4);

    // An edit that is its own step, 0.1 s after a slider change.
    clock->advance(0.1);
    model->splitAtPlayhead(); // nothing to split at 0: no change, no step
    EXPECT_EQ(undo.undoCount(), 4);
    model->startOwnUndoStep();
    model->setStyle(withPadding(original, 0.7));
    EXPECT_EQ(undo.undoCount(), 5);

    undo.undo();
    EXPECT_EQ(model->style(), withPadding(original, 0.6));
    undo.undo();
    EXPECT_EQ(model->style(), withPadding(original, 0.4));
}

TEST_F(EditorModelTest, AnEqualStyleChangesNothing) {
    open(false);
    int plans = 0;
    int saves = 0;
    QObject::connect(model.get(), &EditorModel::planChanged, [&] { ++plans; });
    QObject::connect(model.get(), &EditorModel::styleSaved, [&] { ++saves; });
    model->setStyle(ProjectStyle(model->style()));
    clock->advance(2);
    EXPECT_EQ(plans, 0);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(undo.undoCount(), 0);
    EXPECT_EQ(clock->pending(), 0u);
}

TEST_F(EditorModelTest, ABurstOfChangesIsWrittenOnce) {
    open(false);
    int saves = 0;
    QObject::connect(model.get(), &EditorModel::styleSaved, [&] { ++saves; });
    for (int i = 1; i <= 10; ++i) {
        model->changeStyle([i](ProjectStyle& s) { s.padding = 0.01 * i; });
        clock->advance(0.05);
    }
    clock->advance(0.5); // 0.55 s after the last change
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(QFileInfo::exists(file(PackageLayout::styleFile)));
    clock->advance(0.06);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(decodeJsonBytes<ProjectStyle>(readFile(PackageLayout::styleFile))->padding, 0.1);
    clock->advance(5);
    EXPECT_EQ(saves, 1);
    // Undo writes too: the restored style reaches the file.
    undo.undo();
    clock->advance(0.6);
    EXPECT_EQ(*decodeJsonBytes<ProjectStyle>(readFile(PackageLayout::styleFile)), ProjectStyle{});
}

TEST_F(EditorModelTest, ClosingSavesAtOnceAndTheDelayedSaveStillRuns) {
    open(false);
    int saves = 0;
    QObject::connect(model.get(), &EditorModel::styleSaved, [&] { ++saves; });
    model->changeStyle([](ProjectStyle& s) { s.shadow = 0.1; });
    clock->advance(0.2);
    model->close();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(decodeJsonBytes<ProjectStyle>(readFile(PackageLayout::styleFile))->shadow, 0.1);
    clock->advance(0.5);
    EXPECT_EQ(saves, 2);
}

TEST_F(EditorModelTest, AFailedSaveIsReportedAndTheNextChangeRetries) {
    open(false);
    ASSERT_TRUE(QDir(package).mkdir(QStringLiteral("style.json"))); // a folder where the file goes
    model->changeStyle([](ProjectStyle& s) { s.padding = 0.15; });
    clock->advance(0.6);
    ASSERT_TRUE(model->saveError());
    EXPECT_TRUE(model->saveError()->startsWith(QStringLiteral("Changes cannot be saved into the project: ")));
    EXPECT_EQ(model->style().padding, 0.15);

    ASSERT_TRUE(QDir(package).rmdir(QStringLiteral("style.json")));
    model->changeStyle([](ProjectStyle& s) { s.padding = 0.16; });
    clock->advance(0.6);
    EXPECT_FALSE(model->saveError());
    EXPECT_EQ(decodeJsonBytes<ProjectStyle>(readFile(PackageLayout::styleFile))->padding, 0.16);
}

TEST_F(EditorModelTest, ARenamedPackageIsFollowed) {
    open(false);
    const QString renamed = folder.filePath(QStringLiteral("Renamed.kavrelnembor"));
    ASSERT_TRUE(QDir().rename(package, renamed));
    EXPECT_EQ(model->packageURL(), renamed);
    model->saveStyle();
    EXPECT_TRUE(QFileInfo::exists(renamed + QStringLiteral("/style.json")));
    EXPECT_FALSE(QFileInfo::exists(package));
}

TEST_F(EditorModelTest, ClosingDeletesOnlyUnusedImportsInsideThePackage) {
    QTemporaryDir outside;
    const QString precious = outside.filePath(QStringLiteral("precious.png"));
    QFile(precious).open(QIODevice::WriteOnly);
    for (const char* name : {"music-aaaa1111.m4a", "music-bbbb2222.m4a", "logo-cccc3333.png",
                             "wallpaper-dddd4444.jpg", "notes.txt", "cursor-1.png"})
        writeFile(name, "x");
    ASSERT_TRUE(QFile::link(precious, file("logo-link.png")));
    ASSERT_TRUE(QDir(package).mkdir(QStringLiteral("music-folder")));
    writeFile("music-folder/inside.m4a", "x");

    ProjectStyle style;
    style.music = BackgroundMusic{};
    style.music->file = QStringLiteral("music-aaaa1111.m4a");
    style.wallpaper = QStringLiteral("../") + QFileInfo(precious).fileName(); // never a path out
    writeFile(PackageLayout::styleFile, *encodeStyleJson(style, JsonForm::package));

    open(false).close();
    const QStringList left =
        QDir(package).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    EXPECT_EQ(left, (QStringList{"cursor-1.png", "music-aaaa1111.m4a", "music-folder", "notes.txt",
                                 "pointer.json", "recording.mov", "style.json"}));
    EXPECT_TRUE(QFileInfo::exists(precious));
    EXPECT_TRUE(QFileInfo::exists(file("music-folder/inside.m4a")));
}

TEST_F(EditorModelTest, SelectingOneKindClearsTheOthers) {
    open(false);
    const QUuid zoom = QUuid::createUuid();
    model->setSelectedTextID(QUuid::createUuid());
    model->setSelectedZoomID(zoom);
    EXPECT_FALSE(model->selectedTextID());
    model->setSelectedSegmentStart(1.0);
    EXPECT_FALSE(model->selectedZoomID());
    model->setSelectedZoomID(zoom);
    EXPECT_FALSE(model->selectedSegmentStart());
    // The segment start it already has still clears the zoom; clearing the segment clears nothing.
    model->setSelectedSegmentStart(std::nullopt);
    EXPECT_TRUE(model->selectedZoomID());
    model->setSelectedSegmentStart(1.0);
    model->setSelectedZoomID(zoom);
    model->setSelectedSegmentStart(std::nullopt);
    model->setSelectedSegmentStart(1.0);
    EXPECT_FALSE(model->selectedZoomID());
}

TEST_F(EditorModelTest, ZoomSelectionFollowsAutomaticSegmentsOnly) {
    open(false);
    ASSERT_FALSE(model->segments().empty());
    model->setSelectedZoomID(model->workingZooms().front().id);
    model->changeStyle([](ProjectStyle& s) { s.zoomSpeed = 0.9; }); // other timing, other segments
    EXPECT_FALSE(model->selectedZoomID());

    model->updateZoom([&] {
        ZoomEdit z = model->workingZooms().front();
        z.depth = 2.5;
        return z;
    }());
    ASSERT_TRUE(model->style().zooms);
    model->setSelectedZoomID(model->style().zooms->front().id);
    model->changeStyle([](ProjectStyle& s) { s.zoomSpeed = 0.2; });
    EXPECT_TRUE(model->selectedZoomID());
}

TEST_F(EditorModelTest, PreviewShapeOverridesTheOutputOnlyForAnotherShape) {
    open(false);
    int plans = 0;
    QObject::connect(model.get(), &EditorModel::planChanged, [&] { ++plans; });
    model->setPreviewShape(FrameShape::landscape); // the YouTube destination's own shape
    EXPECT_FALSE(model->plan().style.versionOverride);
    EXPECT_EQ(plans, 1);
    model->setPreviewShape(FrameShape::landscape);
    EXPECT_EQ(plans, 1);
    model->setPreviewShape(FrameShape::vertical);
    EXPECT_EQ(model->plan().style.versionOverride, OutputPreset::vertical1080);
    EXPECT_FALSE(model->style().versionOverride);
    EXPECT_EQ(EditorModel::previewRenderSize(model->plan().style), QSize(900, 1600));
    ProjectStyle fourK;
    fourK.destination = ExportDestination::youtube4K;
    EXPECT_EQ(EditorModel::previewRenderSize(fourK), QSize(1600, 900));
}

TEST_F(EditorModelTest, WithoutAnUndoHistoryChangesStillApplyAndSave) {
    open(false);
    model->setUndoManager(nullptr);
    model->changeStyle([](ProjectStyle& s) { s.padding = 0.12; });
    clock->advance(0.6);
    EXPECT_EQ(decodeJsonBytes<ProjectStyle>(readFile(PackageLayout::styleFile))->padding, 0.12);
    EXPECT_EQ(model->plan().style.padding, 0.12);
    EXPECT_EQ(undo.undoCount(), 0);
}

// Runs the event loop until `done` holds or a long deadline passes.
template <class Condition> bool waitUntil(Condition done) {
    const QDeadlineTimer deadline(30000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST_F(EditorModelTest, TheRecordingsSoundMakesTheMicrophoneTheAudioSource) {
    open(false);
    EXPECT_TRUE(waitUntil([&] { return !model->audioSources().empty(); }));
    EXPECT_EQ(model->audioSources(), std::vector<AudioSource>{AudioSource::microphone});
}

// A package received from someone may link its files to the recipient's own: the stored levels
// and the saved style replace the links, and the files they point to stay as they were.
TEST_F(EditorModelTest, SavesNeverWriteThroughALinkOutOfThePackage) {
    const QString outside = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile notes(outside);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("the user's notes");
    }
    for (const char* name : {"audio-levels.json", "style.json"})
        ASSERT_TRUE(QFile::link(outside, file(name)));
    open(false);
    model->changeStyle([](ProjectStyle& s) { s.enhanceVoice = true; });
    EXPECT_TRUE(waitUntil([&] { return !model->isListening(); }));
    clock->advance(0.6);
    EXPECT_FALSE(model->saveError());
    for (const char* name : {"audio-levels.json", "style.json"})
        EXPECT_FALSE(QFileInfo(file(name)).isSymLink()) << name;
    EXPECT_TRUE(decodeJsonBytes<ProjectStyle>(readFile(PackageLayout::styleFile))->enhanceVoice);
    QFile notes(outside);
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    EXPECT_EQ(notes.readAll(), QByteArray("the user's notes"));
}

TEST_F(EditorModelTest, VoiceEnhancementLoadsTheAudioAnalysisOnce) {
    open(false);
    int runs = 0;
    QObject::connect(model.get(), &EditorModel::isListeningChanged,
                     [&] { runs += model->isListening() ? 1 : 0; });
    model->changeStyle([](ProjectStyle& s) { s.enhanceVoice = true; });
    EXPECT_TRUE(model->isListening());
    EXPECT_TRUE(waitUntil([&] { return !model->isListening(); }));
    // The package had no levels: they were measured from the recording's sound and stored.
    ASSERT_TRUE(model->audioAnalysis());
    ASSERT_TRUE(*model->audioAnalysis());
    EXPECT_TRUE(QFile::exists(file("audio-levels.json")));
    model->changeStyle([](ProjectStyle& s) { s.enhanceVoice = false; });
    model->changeStyle([](ProjectStyle& s) { s.enhanceVoice = true; });
    EXPECT_FALSE(model->isListening());
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace nembor::test
