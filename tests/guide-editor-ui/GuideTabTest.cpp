// The guide editor in a project window's Guide tab, driven with real input: steps made from the
// recording's clicks and a step taken from the frame at the playhead, each found in the model.

#include "GuideWindowFixture.h"

#include "editor-ui/EditorView.h"
#include "editor-ui/EditorWindowController.h"
#include "editor/EditorModel.h"
#include "guide-editor-ui/GuideEditorView.h"
#include "guide-editor-ui/GuideStepList.h"
#include "model/SampleProject.h"
#include "support/QuickSample.h"

#include <QDirIterator>
#include <QFile>

namespace nembor::test {
namespace {

// A small sample project (720 × 450, two seconds, one recorded click in it), made once.
QString sampleProject() {
    static const QString made = [] {
        auto built = SampleProject::create(quickSampleOptions(
            QDir(GuideWindowEnvironment::shared().root()).filePath(QStringLiteral("Sample")), 2.0));
        if (!built) ADD_FAILURE() << "sample not made: " << built.error().message.toStdString();
        return built.value_or(QString());
    }();
    return made;
}

class GuideTabTest : public ::testing::Test {
protected:
    GuideWindowEnvironment& environment = GuideWindowEnvironment::shared();
    QPointer<EditorWindow> window;

    void SetUp() override {
        EditorWindowController::setModelServices([this] {
            EditorModelServices services;
            services.defaults = &environment.defaults();
            services.storage = &environment.storage();
            return services;
        });
        EditorView::setGuideViewFactory([](GuideEditorModel& guide, QWidget* parent) -> QWidget* {
            return new GuideEditorView(guide, parent);
        });
    }

    void TearDown() override {
        if (window) window->close();
        GuideWindowEnvironment::settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditorView::setGuideViewFactory({});
        EditorWindowController::setModelServices({});
    }

    // A copy of the sample in its project window, ready.
    EditorModel& openCopy(const QString& name) {
        const QString copy =
            QDir(environment.root())
                .filePath(QStringLiteral("Copies/") + name + QStringLiteral(".kavrelnembor"));
        QDir().mkpath(copy);
        QDirIterator files(sampleProject(), QDir::Files);
        while (files.hasNext()) {
            const QString file = files.next();
            QFile::copy(file, QDir(copy).filePath(QFileInfo(file).fileName()));
        }
        window = EditorWindowController::open(copy);
        EXPECT_TRUE(showAndWait(window));
        EXPECT_TRUE(
            waitUntil([this] { return window->session().state() == EditorSession::State::ready; }, 30000));
        return *window->session().model();
    }
};

TEST_F(GuideTabTest, MakesStepsFromClicksAndAddsTheFrameAtThePlayhead) {
    ASSERT_FALSE(sampleProject().isEmpty());
    EditorModel& project = openCopy(QStringLiteral("Clicks"));
    clickNamed(window->findChild<QWidget*>(QStringLiteral("tabPicker")), QStringLiteral("Guide"));
    GuideEditorModel* guide = project.guideModel();
    ASSERT_TRUE(guide);
    const auto steps = [guide] { return guide->guide().steps; };
    std::vector<double> clicks;
    for (const Click& click : SampleProject::pointerTrack().second)
        if (click.time <= project.recordingDuration()) clicks.push_back(click.time);
    ASSERT_FALSE(clicks.empty());

    // The empty guide offers both, its texts and buttons whole also in the smallest window.
    const QSize size = window->size();
    window->resize(window->minimumSize());
    QCoreApplication::processEvents();
    auto* view = window->findChild<GuideEditorView*>();
    ASSERT_TRUE(view);
    const QStringList cut = cutOff(view);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    window->resize(size);
    QCoreApplication::processEvents();
    // Each click of the recording becomes a step with its picture.
    clickNamed(window, QStringLiteral("Make Steps from Clicks"));
    ASSERT_TRUE(waitUntil([&] { return !project.isMakingStepsFromClicks() && !steps().empty(); }, 60000));
    const std::vector<GuideStep> made = steps();
    ASSERT_EQ(made.size(), clicks.size());
    for (std::size_t i = 0; i < clicks.size(); ++i) {
        const GuideStep& step = made[i];
        EXPECT_EQ(step.origin, GuideStep::Origin::click);
        ASSERT_TRUE(step.videoTime);
        EXPECT_NEAR(*step.videoTime, clicks[i], 0.5);
        EXPECT_TRUE(step.image);
        EXPECT_FALSE(guide->isPictureMissing(step));
    }

    // The add menu takes the frame under the playhead as a step of its own; Ctrl+Z takes it back.
    project.seek(0.4);
    const double playhead = project.guidePlayheadTime();
    auto* list = window->findChild<GuideStepList*>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(
        chooseFromMenu(findByName(list, QStringLiteral("Add Step")), QStringLiteral("Add Step at Playhead")));
    ASSERT_TRUE(waitUntil([&] { return steps().size() == clicks.size() + 1; }, 30000));
    const std::vector<GuideStep> now = steps();
    const auto added = std::ranges::find(now, GuideStep::Origin::videoFrame, &GuideStep::origin);
    ASSERT_NE(added, now.end());
    ASSERT_TRUE(added->videoTime);
    EXPECT_NEAR(*added->videoTime, playhead, 0.001);
    EXPECT_NEAR(playhead, 0.4, 0.05);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(steps().size(), clicks.size());
}

TEST_F(GuideTabTest, CutAndTrimmedMomentsAreToldApartByTheirHelpTagsAndEveryStepsInspectorFits) {
    ASSERT_FALSE(sampleProject().isEmpty());
    EditorModel& project = openCopy(QStringLiteral("Badges"));
    clickNamed(window->findChild<QWidget*>(QStringLiteral("tabPicker")), QStringLiteral("Guide"));
    GuideEditorModel* guide = project.guideModel();
    ASSERT_TRUE(guide);
    const QString picture = QDir(environment.root()).filePath(QStringLiteral("badge-step.png"));
    ASSERT_TRUE(GuideWindowEnvironment::stepPicture(1).save(picture));
    guide->importFiles({picture, picture, picture});
    ASSERT_TRUE(waitUntil([&] { return guide->guide().steps.size() == 3; }));
    // The recording is two seconds long: the part from 1.0 to 1.5 s is cut, everything before
    // 0.3 s trimmed.
    project.changeStyle([](ProjectStyle& style) {
        style.edits.trimStart = 0.3;
        style.edits.splits = {1.0, 1.5};
        style.edits.removed = {1.0};
    });
    guide->changeGuide([](Guide& g) {
        g.steps[0].videoTime = 0.1;
        g.steps[1].videoTime = 1.2;
        g.steps[2].videoTime = 1.8;
    });
    QCoreApplication::processEvents();
    GuideStepListView& list = window->findChild<GuideStepList*>()->view();
    const auto steps = guide->guide().steps;
    EXPECT_EQ(helpTagsOnRow(list, steps[0].id),
              QStringList{QStringLiteral("Its moment is trimmed from the video")});
    EXPECT_EQ(helpTagsOnRow(list, steps[1].id),
              QStringList{QStringLiteral("Its moment is cut from the video")});
    EXPECT_EQ(helpTagsOnRow(list, steps[2].id), QStringList());

    // Each step's inspector, with the row that offers its part of the video, fits its column.
    for (const GuideStep& step : steps) {
        guide->selectStep(step.id);
        QCoreApplication::processEvents();
        const QStringList cut = cutOff(window->findChild<GuideEditorView*>());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
    }
}

} // namespace
} // namespace nembor::test
