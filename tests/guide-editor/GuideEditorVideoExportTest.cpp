// The guide editor model's link to its video, its logo and exports, and making a video project.

#include "GuideEditorFixture.h"

namespace nembor::test {
namespace {

using Model = GuideEditorModel;
using Moment = Model::VideoMoment;

GuideStep at(double time) {
    GuideStep step;
    step.id = QUuid::createUuid();
    step.videoTime = time;
    return step;
}

TEST_F(GuideEditorTest, WhereAStepsMomentLiesInTheEditedVideo) {
    Model& guide = open(guideWith({}));
    EXPECT_FALSE(guide.videoMoment(at(1))); // no video
    FakeVideo video;
    guide.setVideo(&video);
    EXPECT_FALSE(guide.videoMoment(GuideStep{}));

    struct Case {
        const char* name;
        double trimStart;
        std::vector<double> cut; // a left-out segment from, to
        double intro;
        double time;
        std::optional<Moment> moment;
    };
    const Case cases[] = {
        {"just past the end", 0, {}, 0, 20.01, Moment{Moment::Kind::kept, 20}},
        {"beyond the end", 0, {}, 0, 20.03, std::nullopt},
        {"at the trim start", 5, {}, 0, 4.99, Moment{Moment::Kind::kept, 0}},
        {"before the trim start", 5, {}, 0, 4.97, Moment{Moment::Kind::trimmed, 0}},
        {"in a left-out part", 0, {10, 12}, 0, 11, Moment{Moment::Kind::cut, 10}},
        {"after a left-out part", 0, {10, 12}, 0, 13, Moment{Moment::Kind::kept, 11}},
        {"after an intro card", 0, {}, 3, 1, Moment{Moment::Kind::kept, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        video.edits = EditList{};
        video.edits.trimStart = c.trimStart;
        if (!c.cut.empty()) {
            video.edits.split(c.cut[0], video.duration);
            video.edits.split(c.cut[1], video.duration);
            video.edits.toggleRemoved(c.cut[0], video.duration);
        }
        video.intro = c.intro;
        const auto moment = guide.videoMoment(at(c.time));
        ASSERT_EQ(moment.has_value(), c.moment.has_value());
        if (!moment) continue;
        EXPECT_EQ(moment->kind, c.moment->kind);
        EXPECT_NEAR(moment->time, c.moment->time, 1e-6);
    }
}

TEST_F(GuideEditorTest, ShowInVideoAndSelectionSeekOnlyToKeptMoments) {
    const GuideStep kept = at(3), trimmed = at(1);
    Model& guide = open(guideWith({at(0.5), kept, trimmed}));
    FakeVideo video;
    video.edits.trimStart = 2;
    guide.setVideo(&video);

    guide.showInVideo(trimmed);
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(video.guideTab);
    EXPECT_TRUE(video.seeks.empty());
    guide.selectStep(trimmed.id);
    EXPECT_TRUE(video.seeks.empty());

    guide.selectStep(kept.id);
    EXPECT_EQ(video.seeks, std::vector<double>{3});
    guide.selectStep(kept.id); // selecting it again does nothing
    EXPECT_EQ(video.seeks.size(), 1u);
    EXPECT_TRUE(video.guideTab); // selection does not switch tabs
    guide.showInVideo(kept);
    EXPECT_FALSE(video.guideTab);
    EXPECT_EQ(video.seeks.size(), 2u);
    EXPECT_EQ(video.pauses, 2);

    guide.setVideo(nullptr);
    guide.showInVideo(kept); // a guide without video
    EXPECT_EQ(beeps, 2);
}

TEST_F(GuideEditorTest, AStepFromAVideoFrameHasTheFramesSizeAndMoment) {
    const GuideStep first = pictureStep(), last = pictureStep();
    Model& guide = open(guideWith({first, last}));
    auto video = std::make_unique<FakeVideo>();
    video->frame = solidPicture(2880, 1800, Qt::darkCyan);
    guide.setVideo(video.get());
    guide.addStepFromVideoFrame(*video, 12.345);
    EXPECT_EQ(video->askedSize, 2880);
    ASSERT_EQ(guide.guide().steps.size(), 3u);
    const GuideStep& made = guide.guide().steps[1]; // after the selected first step
    EXPECT_EQ(made.pixelWidth, 2880);
    EXPECT_EQ(made.pixelHeight, 1800);
    EXPECT_EQ(made.videoTime, 12.345);
    EXPECT_EQ(made.origin, GuideStep::Origin::videoFrame);
    EXPECT_FALSE(made.click);
    EXPECT_EQ(guide.selectedStepIndex(), 1);

    video->frame = QImage();
    const Guide before = guide.guide();
    guide.addStepFromVideoFrame(*video, 1);
    EXPECT_EQ(guide.message(), QStringLiteral("The frame at the playhead could not be read."));
    EXPECT_EQ(guide.guide(), before);

    video.reset(); // the video is held weakly
    EXPECT_EQ(guide.video(), nullptr);
}

TEST_F(GuideEditorTest, LogosStayUntilTheCloseAndUndoBringsTheFirstBack) {
    Model& guide = open(guideWith({pictureStep()}));
    const QString picture = folder.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(solidPicture(3000, 600, Qt::darkBlue).save(picture));
    guide.useLogoFile(folder.filePath(QStringLiteral("nothing.png")));
    EXPECT_EQ(guide.message(), QStringLiteral("The picture could not be read."));
    guide.useLogoFile(picture);
    const auto first = guide.guide().branding.logo;
    clock->advance(0.1);
    guide.useLogoFile(picture);
    ASSERT_TRUE(first);
    EXPECT_NE(guide.guide().branding.logo, first);
    ASSERT_TRUE(guide.logoImage());
    EXPECT_EQ(guide.logoImage()->width(), 1200);
    undo.undo();
    EXPECT_EQ(guide.guide().branding.logo, first);
    const QDir assets(QDir(package).filePath(guideAssetsFolderName));
    EXPECT_EQ(assets.entryList(QDir::Files).size(), 2);
    guide.close();
    EXPECT_EQ(assets.entryList(QDir::Files), QStringList{*first});
}

TEST_F(GuideEditorTest, ExportsNameTheirFileAndReportFailures) {
    GuideStep step = pictureStep();
    step.title = QStringLiteral("Open the menu");
    Model& guide = open(guideWith({step}));
    guide.changeGuide([](Guide& g) { g.title = QStringLiteral("Share: a/b"); });
    EXPECT_EQ(guide.suggestedExportName(GuideExportFormat::pdf), QStringLiteral("Share. a-b.pdf"));
    EXPECT_EQ(guide.suggestedExportName(GuideExportFormat::markdown), QStringLiteral("Share. a-b"));
    guide.changeGuide([](Guide& g) { g.title = QStringLiteral("  "); });
    EXPECT_EQ(guide.suggestedExportName(GuideExportFormat::html), QStringLiteral("Untitled Guide.html"));
    // Full stops and letters outside ASCII stay whole in every format's name.
    for (const auto& [title, safe] :
         {std::pair{u"Guide 16 Dec 2026, 14:14:05"_qs, u"Guide 16 Dec 2026, 14.14.05"_qs},
          std::pair{u" Schulungsvideo Nr. 42 ✓ ÉÀÇ ñ "_qs, u"Schulungsvideo Nr. 42 ✓ ÉÀÇ ñ"_qs}}) {
        guide.changeGuide([&](Guide& g) { g.title = title; });
        EXPECT_EQ(guide.suggestedExportName(GuideExportFormat::pdf), safe + u".pdf"_qs);
        EXPECT_EQ(guide.suggestedExportName(GuideExportFormat::html), safe + u".html"_qs);
        EXPECT_EQ(guide.suggestedExportName(GuideExportFormat::markdown), safe);
    }

    // The panel is offered once the guide is saved; a second export while one runs opens none.
    int panels = 0;
    QString destination = folder.filePath(QStringLiteral("guide.pdf"));
    desktop.chooseSaveFile = [&](const QString&, const QString&, const QString&, const QString& type,
                                 QWidget*, std::function<void(std::optional<QString>)> done) {
        ++panels;
        EXPECT_EQ(type, QStringLiteral("application/pdf"));
        done(destination);
    };
    guide.setDesktop(desktop);
    SignalCount finished(&guide, &Model::exportFinished);
    guide.exportGuide(GuideExportFormat::pdf);
    EXPECT_TRUE(QFileInfo::exists(QDir(package).filePath(guideDocumentName)));
    EXPECT_EQ(guide.exporting(), GuideExportFormat::pdf);
    guide.exportGuide(GuideExportFormat::pdf);
    EXPECT_EQ(panels, 1);
    ASSERT_TRUE(waitFor([&] { return finished.count == 1; }));
    EXPECT_EQ(guide.exportedURL(), destination);
    EXPECT_FALSE(guide.exporting());
    EXPECT_GT(QFileInfo(destination).size(), 0);

    // A missing picture fails with the sentence that names the step; the error stays after a
    // later success until the alert clears it.
    QFile::remove(QDir(package).filePath(guideImagesFolderName + QLatin1Char('/') + *step.image));
    guide.exportTo(GuideExportFormat::html, folder.filePath(QStringLiteral("guide.html")));
    ASSERT_TRUE(waitFor([&] { return finished.count == 2; }));
    EXPECT_FALSE(guide.exportedURL());
    EXPECT_EQ(
        guide.exportError(),
        QStringLiteral("A picture is missing (step 1). Replace it or delete the step, then export again."));
    guide.deleteStep(step.id);
    guide.exportTo(GuideExportFormat::markdown, folder.filePath(QStringLiteral("notes")));
    ASSERT_TRUE(waitFor([&] { return finished.count == 3; }));
    EXPECT_TRUE(guide.exportedURL());
    EXPECT_TRUE(guide.exportError());
}

TEST_F(GuideEditorTest, MakingAVideoPutsAProjectInTheProjectsFolderAndOpensIt) {
    Model& empty = open(guideWith({}));
    empty.makeVideo();
    EXPECT_FALSE(empty.makingVideo());

    GuideStep step = pictureStep(QColor(200, 80, 40), QSize(320, 200));
    step.title = QStringLiteral("Open the menu");
    step.click = GuidePoint{0.4, 0.5};
    Model& guide = open(guideWith({step}));
    guide.changeGuide([](Guide& g) { g.title = QStringLiteral("   "); });
    std::vector<QString> made;
    QObject::connect(&guide, &Model::videoMade, [&made](const QString& p) { made.push_back(p); });
    guide.makeVideo();
    EXPECT_TRUE(guide.makingVideo());
    guide.makeVideo(); // ignored while making
    ASSERT_TRUE(waitFor([&] { return !made.empty(); }));
    EXPECT_EQ(made.size(), 1u);
    EXPECT_FALSE(guide.makingVideo());
    EXPECT_FALSE(guide.exportError());
    const QString project = made.at(0);
    ASSERT_FALSE(project.isEmpty());
    EXPECT_EQ(QFileInfo(project).dir().absolutePath(), QDir(storage->projectsFolder()).absolutePath());
    EXPECT_EQ(QFileInfo(project).fileName(), QStringLiteral("Untitled Guide.kavrelnembor"));
    EXPECT_TRUE(QFileInfo::exists(QDir(project).filePath(QStringLiteral("recording.mov"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(project).filePath(QStringLiteral("project.json"))));
    EXPECT_EQ(opened, std::vector<QString>{project});
    ASSERT_TRUE(waitFor([&] { return !library->loading(); }));
    ASSERT_EQ(library->items().size(), 1u);
}

TEST_F(GuideEditorTest, AVideoStillReachesTheProjectsFolderWhenTheGuideClosesMeanwhile) {
    Model& guide = open(guideWith({pictureStep()}));
    guide.makeVideo();
    guide.close();
    model.reset();
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_TRUE(QFileInfo(opened[0]).isDir());
    EXPECT_EQ(QFileInfo(opened[0]).dir().absolutePath(), QDir(storage->projectsFolder()).absolutePath());
}

} // namespace
} // namespace nembor::test
