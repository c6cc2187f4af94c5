// Export runs of the editor model on the small real package of the fixture: version names and
// free names, notes, cancel, failures and replacing a chosen file.

#include "EditorFixture.h"

#include "composition/Composition.h"
#include "model/ExportDestination.h"

#include <QFileInfo>

namespace nembor::test {
namespace {

class EditorExportTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        exports = folder.filePath(QStringLiteral("Exports"));
        staging = folder.filePath(QStringLiteral("Staging"));
    }

    // Opens the package with its own project record (frame rate, length).
    EditorModel& openWith(const ProjectFile& record) {
        EditorModel::Services services;
        services.clock = clock;
        services.player = player;
        services.defaults = defaults.get();
        services.makeComposition = maker;
        model = std::make_unique<EditorModel>(record, services);
        model->setUndoManager(&undo);
        waitForComposition();
        return *model;
    }

    // Opens the package, short enough to export quickly.
    EditorModel& openShort(const std::function<void(ProjectStyle&)>& style = {}) {
        open();
        model->setExportStagingFolder(staging);
        model->changeStyle([&](ProjectStyle& s) {
            s.edits.setTrim(0, 0.3, recordingLength);
            if (style) style(s);
        });
        return *model;
    }

    void waitForRun() {
        const QDeadlineTimer deadline(180000);
        while (!deadline.hasExpired() && model->isExporting())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        ASSERT_FALSE(model->isExporting());
        EXPECT_EQ(model->exportVersionCount(), 1);
    }

    QStringList exported() const { return QDir(exports).entryList(QDir::Files, QDir::Name); }
    // What an export left in the staging folder; the lock file that marks this process as the owner
    // of its staged files stays while the process runs.
    QStringList staged() const {
        QStringList left = QDir(staging).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeIf([](const QString& name) { return name.startsWith(QLatin1String(".owner-")); });
        return left;
    }

    QString exports;
    QString staging;
};

TEST_F(EditorExportTest, VersionsAreNamedForTheDestinationAndShape) {
    struct Case {
        ExportDestination destination;
        OutputPreset output;
        std::vector<FrameShape> versions;
        QStringList names;
    };
    const std::vector<Case> cases{
        {ExportDestination::youtube,
         OutputPreset::landscape1080,
         {FrameShape::landscape, FrameShape::vertical},
         {"Demo (YouTube)", "Demo (YouTube, Vertical 9x16)"}},
        {ExportDestination::custom, OutputPreset::square1080, {FrameShape::square}, {"Demo (Square 1x1)"}},
        {ExportDestination::custom, OutputPreset::landscape1080, {FrameShape::landscape}, {"Demo"}},
        {ExportDestination::custom,
         OutputPreset::landscape4K,
         {FrameShape::landscape, FrameShape::square},
         {"Demo (4K)", "Demo (Square 1x1)"}},
        {ExportDestination::shorts,
         OutputPreset::landscape1080,
         {FrameShape::square, FrameShape::vertical},
         {"Demo (Shorts)", "Demo (Shorts, Square 1x1)"}},
    };
    open();
    for (const Case& c : cases) {
        model->changeStyle([&](ProjectStyle& s) {
            s.destination = c.destination;
            s.output = c.output;
            s.versions = c.versions;
        });
        QStringList names;
        for (const auto& v : model->exportVersionList())
            names << v.name;
        EXPECT_EQ(names, c.names) << int(c.destination);
    }
}

TEST_F(EditorExportTest, FrameRatesFollowTheRecordingAndTheStyle) {
    struct Case {
        std::optional<std::int64_t> recorded;
        ExportDestination destination;
        std::int64_t styleRate;
        int largestOffered;
        int selected;
    };
    const std::vector<Case> cases{
        {120, ExportDestination::custom, 100, 120, 100},
        {60, ExportDestination::custom, 100, 60, 60},
        {60, ExportDestination::custom, 20, 60, 24},
        {30, ExportDestination::custom, 49, 60, 48},
        {std::nullopt, ExportDestination::youtube, 24, 60, 60},
        {240, ExportDestination::x, 240, 240, 60},
    };
    for (const Case& c : cases) {
        ProjectFile record = projectFile();
        record.project.framesPerSecond = c.recorded;
        openWith(record);
        model->changeStyle([&](ProjectStyle& s) {
            s.destination = c.destination;
            s.frameRate = c.styleRate;
        });
        const std::vector<int> offered = model->availablePresets();
        EXPECT_EQ(offered.front(), 24);
        EXPECT_EQ(offered.back(), c.largestOffered);
        EXPECT_EQ(model->selectedPreset(), c.selected) << c.styleRate;
    }
}

TEST_F(EditorExportTest, DurationNoteAppearsJustAboveTheLimit) {
    // A made-up composition lets the project record claim any length.
    maker = [](const QString&, std::shared_ptr<const RenderPlan>, QSize) {
        return std::expected<Composition, CompositionError>(Composition{});
    };
    struct Case {
        ExportDestination destination;
        double length;
        std::optional<QString> ending;
    };
    const std::vector<Case> cases{
        {ExportDestination::x, 185.2, QStringLiteral(" This video is 3:05.2.")},
        {ExportDestination::shorts, 180.05, std::nullopt},
        {ExportDestination::shorts, 180.1, QStringLiteral(" This video is 3:00.1.")},
        {ExportDestination::youtube, 5000, std::nullopt},
    };
    for (const Case& c : cases) {
        ProjectFile record = projectFile();
        record.project.duration = c.length;
        openWith(record);
        model->changeStyle([&](ProjectStyle& s) { s.destination = c.destination; });
        waitForCompositionWork();
        const std::optional<QString> note = model->durationNote();
        ASSERT_EQ(note.has_value(), c.ending.has_value()) << c.length;
        if (note) {
            EXPECT_TRUE(note->startsWith(durationLimit(c.destination)->warning)) << note->toStdString();
            EXPECT_TRUE(note->endsWith(*c.ending)) << note->toStdString();
        }
    }
}

TEST_F(EditorExportTest, ExportWritesEveryVersionAndNeverReplacesAnEarlierOne) {
    openShort([](ProjectStyle& s) { s.versions = std::vector{FrameShape::landscape, FrameShape::vertical}; });
    std::vector<double> progress;
    auto watch = QObject::connect(model.get(), &EditorModel::exportProgressChanged, [&] {
        if (model->exportProgress()) progress.push_back(*model->exportProgress());
    });
    model->exportVersions(exports);
    EXPECT_EQ(model->exportVersionCount(), 2);
    waitForRun();
    QObject::disconnect(watch);
    model->exportVersions(exports);
    waitForRun();

    EXPECT_FALSE(model->exportError()) << model->exportError()->toStdString();
    EXPECT_EQ(exported(),
              (QStringList{"Demo (YouTube) 2.mp4", "Demo (YouTube).mp4",
                           "Demo (YouTube, Vertical 9x16) 2.mp4", "Demo (YouTube, Vertical 9x16).mp4"}));
    EXPECT_EQ(model->exportedURL(),
              QDir(exports).filePath(QStringLiteral("Demo (YouTube, Vertical 9x16) 2.mp4")));
    EXPECT_TRUE(staged().isEmpty()) << staged().join(u',').toStdString();
    for (const QString& name : exported())
        EXPECT_GT(QFileInfo(QDir(exports).filePath(name)).size(), 1000) << name.toStdString();
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](double p) { return p == 0.5; }));
}

TEST_F(EditorExportTest, CancelledRunLeavesNoFileBehind) {
    openShort([](ProjectStyle& s) { s.versions = std::vector{FrameShape::landscape, FrameShape::square}; });
    // At once, while the first composition is still being made.
    model->exportVersions(exports);
    model->cancelExport();
    waitForRun();
    EXPECT_TRUE(exported().isEmpty());
    EXPECT_FALSE(model->exportError());
    EXPECT_FALSE(model->exportedURL());

    // Between two versions: the first file stays, the second is never made.
    QObject::connect(model.get(), &EditorModel::exportedURLChanged, [&] {
        if (model->exportedURL()) model->cancelExport();
    });
    model->exportVersions(exports);
    waitForRun();
    EXPECT_EQ(exported(), QStringList{"Demo (YouTube).mp4"});
    EXPECT_FALSE(model->exportError());
    EXPECT_TRUE(staged().isEmpty()) << staged().join(u',').toStdString();
}

TEST_F(EditorExportTest, FailedPlacementStopsTheRunAndKeepsEarlierFiles) {
    openShort();
    int placements = 0;
    model->runExport(
        {{FrameShape::landscape, "one"}, {FrameShape::square, "two"}, {FrameShape::vertical, "three"}},
        [&](const QString& file, const QString& name) -> std::expected<QString, QString> {
            ++placements;
            if (name == QStringLiteral("two")) return std::unexpected(QStringLiteral("No room."));
            return EditorModel::placeInFolder(file, name, exports);
        });
    waitForRun();
    EXPECT_EQ(placements, 2);
    EXPECT_EQ(exported(), QStringList{"one.mp4"});
    EXPECT_EQ(model->exportedURL(), QDir(exports).filePath(QStringLiteral("one.mp4")));
    EXPECT_EQ(model->exportError(), QStringLiteral("No room."));
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(EditorExportTest, ExportToAFileReplacesItOnlyThroughTheTrash) {
    openShort();
    model->setPreviewShape(FrameShape::vertical);
    const QString data = folder.filePath(QStringLiteral("data"));
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QString chosen = QDir(exports).filePath(QStringLiteral("Mine.mp4"));
    QDir().mkpath(exports);
    auto writeOld = [&] {
        QFile old(chosen);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old export");
    };

    // No trash can be made (its folder is a file): the old file stays and the run says why.
    writeOld();
    QFile(data).open(QIODevice::WriteOnly);
    qputenv("XDG_DATA_HOME", data.toUtf8());
    model->exportVideoTo(chosen);
    waitForRun();
    ASSERT_TRUE(model->exportError());
    EXPECT_TRUE(model->exportError()->contains(QStringLiteral("Mine.mp4")))
        << model->exportError()->toStdString();
    QFile kept(chosen);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old export");
    kept.close();

    // With a trash the old file goes there and the new vertical export takes its place.
    QFile::remove(data);
    model->exportVideoTo(chosen);
    waitForRun();
    qputenv("XDG_DATA_HOME", oldData);
    EXPECT_EQ(model->exportedURL(), chosen);
    QFile trashed(data + QStringLiteral("/Trash/files/Mine.mp4"));
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), "old export");
    EXPECT_GT(QFileInfo(chosen).size(), 1000);
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(EditorExportTest, GifRunReplacesTheChosenFileAndCancelLeavesItAlone) {
    openShort();
    EXPECT_EQ(model->suggestedGIFName(), QStringLiteral("Demo.gif"));
    const QString data = folder.filePath(QStringLiteral("data"));
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.toUtf8());
    QDir().mkpath(exports);
    const QString chosen = QDir(exports).filePath(QStringLiteral("Clip.gif"));
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old gif");
    old.close();

    model->exportGIF(chosen);
    model->cancelExport();
    waitForRun();
    EXPECT_FALSE(model->exportError());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old gif");
    old.close();

    model->exportGIF(chosen);
    // A video export asked for meanwhile is ignored.
    model->exportVersions(exports);
    EXPECT_EQ(model->exportVersionCount(), 1);
    waitForRun();
    qputenv("XDG_DATA_HOME", oldData);
    EXPECT_FALSE(model->exportError());
    EXPECT_EQ(model->exportedURL(), chosen);
    EXPECT_EQ(exported(), QStringList{"Clip.gif"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_TRUE(old.read(6).startsWith("GIF8"));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/Trash/files/Clip.gif")));
    EXPECT_TRUE(staged().isEmpty());
}

TEST_F(EditorExportTest, LongVideosGetAGifWarning) {
    maker = [](const QString&, std::shared_ptr<const RenderPlan>, QSize) {
        return std::expected<Composition, CompositionError>(Composition{});
    };
    for (double length : {60.0, 61.0}) {
        ProjectFile record = projectFile();
        record.project.duration = length;
        openWith(record);
        waitForCompositionWork();
        EXPECT_EQ(model->gifPanelMessage().has_value(), length > 60) << length;
    }
    EXPECT_EQ(
        model->gifPanelMessage(),
        QStringLiteral("This video is 1:01.0 long. GIFs work best for short clips; long ones get large."));
}

} // namespace
} // namespace nembor::test
