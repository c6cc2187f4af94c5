// The step recorder with frames made by the test: which clicks become steps, what a step holds,
// the pictures on disk, a picture that cannot be written, flushing and video times.
#include "guides/GuidePackage.h"
#include "guides/GuideRecorder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace nembor {
namespace {

bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(10000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

ScreenFrame frameAt(double time, QColor colour = Qt::darkCyan) {
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(colour);
    return ScreenFrame::fromImage(picture, time);
}

class GuideRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        folder = makeGuidePackage(temporary.path()).value();
        Guide guide;
        guide.id = QUuid::createUuid();
        guide.created = QDateTime::currentDateTimeUtc();
        frames = std::make_shared<RecentFrames>();
        frames->add(frameAt(0));
        recorder = std::make_unique<GuideRecorder>(folder, guide, frames, [this] { return area; });
        ASSERT_TRUE(saveGuide(recorder->guide(), folder));
        recorder->alert = [this] { ++alerts; };
        recorder->onChange = [this] { ++changes; };
    }

    // Waits until every step asked for is in the guide.
    void flush() {
        bool done = false;
        recorder->flush([&] { done = true; });
        ASSERT_TRUE(eventually([&] { return done; }));
        EXPECT_EQ(recorder->pending(), 0);
    }

    std::size_t stepsAfter(const std::vector<std::array<double, 3>>& clicks) {
        for (const auto& [x, y, time] : clicks)
            recorder->handleClick(x, y, time);
        flush();
        return recorder->guide().steps.size();
    }

    QTemporaryDir temporary;
    QString folder;
    std::optional<QRectF> area = QRectF(0, 0, 1000, 500);
    std::shared_ptr<RecentFrames> frames;
    std::unique_ptr<GuideRecorder> recorder;
    int alerts = 0;
    int changes = 0;
};

TEST_F(GuideRecorderTest, DoubleClicksAndBouncesAreOneStep) {
    // The area is 1000 × 500 points: 0.005 of its width is 5 points, 0.01 is 10.
    const struct {
        const char* what;
        std::vector<std::array<double, 3>> clicks;
        std::size_t steps;
    } cases[] = {
        {"5 points apart within 0.4 s", {{0.5, 0.5, 0.0}, {0.505, 0.5, 0.3}}, 1},
        {"10 points apart within 0.4 s", {{0.5, 0.5, 0.0}, {0.51, 0.5, 0.3}}, 2},
        {"same place 0.5 s apart", {{0.5, 0.5, 0.0}, {0.5, 0.5, 0.5}}, 2},
        {"an ignored click does not move the last click",
         {{0.5, 0.5, 0.0}, {0.5, 0.5, 0.3}, {0.5, 0.5, 0.6}},
         2},
        {"8 points apart vertically counts as apart", {{0.5, 0.5, 0.0}, {0.5, 0.516, 0.1}}, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_EQ(stepsAfter(c.clicks), c.steps) << c.what;
    }
}

TEST_F(GuideRecorderTest, WithoutAnAreaTheRuleCountsInThousandthsOfTheArea) {
    area.reset();
    EXPECT_EQ(stepsAfter({{0.5, 0.5, 0.0}, {0.505, 0.5, 0.2}}), 1u);
    EXPECT_EQ(stepsAfter({{0.5, 0.5, 1.0}, {0.509, 0.5, 1.2}}), 3u);
}

TEST_F(GuideRecorderTest, ClicksJustOnTheEdgeCountAndAreClampedOutsideOnesAreIgnoredSilently) {
    EXPECT_EQ(stepsAfter({{1.002, 0.5, 0.0}, {0.5, -0.0015, 1.0}}), 0u);
    EXPECT_EQ(alerts, 0);
    EXPECT_EQ(changes, 0);
    ASSERT_EQ(stepsAfter({{1.0005, -0.0005, 2.0}}), 1u);
    EXPECT_EQ(recorder->guide().steps[0].click, (GuidePoint{1, 0}));
}

TEST_F(GuideRecorderTest, AClickStepHoldsItsPictureItsRingAndItsPoint) {
    frames->add(frameAt(5.0, Qt::darkRed));
    std::vector<int> pendingSeen;
    recorder->onChange = [&] { pendingSeen.push_back(recorder->pending()); };
    QImage animation;
    recorder->onPicture = [&](const QImage& copy) { animation = copy; };
    ASSERT_EQ(stepsAfter({{0.25, 0.75, 5.0}}), 1u);
    EXPECT_EQ(pendingSeen, (std::vector<int>{1, 0}));

    const GuideStep& step = recorder->guide().steps[0];
    EXPECT_EQ(step.origin, GuideStep::Origin::click);
    EXPECT_EQ(step.click, (GuidePoint{0.25, 0.75}));
    EXPECT_TRUE(step.title.isEmpty() && step.text.isEmpty());
    EXPECT_FALSE(step.videoTime);
    EXPECT_FALSE(step.crop);
    EXPECT_TRUE(step.created);
    ASSERT_EQ(step.annotations.size(), 1u);
    EXPECT_EQ(step.annotations[0].kind, GuideAnnotation::Kind::click);
    const GuideRect ring = step.annotations[0].box();
    EXPECT_NEAR(ring.x + ring.width / 2, 0.25, 1e-9);
    EXPECT_NEAR(ring.width * 320, 40, 1e-9) << "a 40-pixel ring on a small picture";
    EXPECT_EQ(step.pixelWidth, 320);
    EXPECT_EQ(step.pixelHeight, 200);

    ASSERT_TRUE(step.image);
    EXPECT_FALSE(QUuid::fromString(QFileInfo(*step.image).completeBaseName()).isNull())
        << step.image->toStdString();
    const QImage written(guideImagePath(folder, *step.image).value());
    ASSERT_EQ(written.size(), QSize(320, 200));
    EXPECT_EQ(written.pixelColor(10, 10), QColor(Qt::darkRed)) << "the frame of the click's time";
    EXPECT_EQ(animation.size(), QSize(320, 200)) << "small pictures fly as they are";

    const auto saved = loadGuide(folder);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->steps, recorder->guide().steps) << "guide.json is saved after each step";
    EXPECT_EQ(recorder->hostTimes().at(step.id), 5.0);
}

TEST_F(GuideRecorderTest, AddStepIsManualWithoutClickAndNeverFiltered) {
    recorder->handleClick(0.5, 0.5, 1.0);
    recorder->capture(std::nullopt, GuideStep::Origin::manual, 1.1);
    recorder->capture(std::nullopt, GuideStep::Origin::manual, 1.2);
    flush();
    const auto& steps = recorder->guide().steps;
    ASSERT_EQ(steps.size(), 3u);
    for (std::size_t i : {1u, 2u}) {
        EXPECT_EQ(steps[i].origin, GuideStep::Origin::manual);
        EXPECT_FALSE(steps[i].click);
        EXPECT_TRUE(steps[i].annotations.empty());
        EXPECT_TRUE(steps[i].image);
    }
    EXPECT_EQ(steps[0].origin, GuideStep::Origin::click) << "steps keep the order they were asked in";
}

TEST_F(GuideRecorderTest, WithoutAFrameTheAlertSoundsAndNothingChanges) {
    frames->clear();
    recorder->capture(std::nullopt, GuideStep::Origin::manual, 1.0);
    recorder->handleClick(0.5, 0.5, 1.0);
    EXPECT_EQ(alerts, 2);
    EXPECT_EQ(recorder->pending(), 0);
    EXPECT_EQ(changes, 0);
    flush();
    EXPECT_TRUE(recorder->guide().steps.empty());
}

TEST_F(GuideRecorderTest, APictureThatCannotBeWrittenKeepsItsStepAndTellsTheUser) {
    // "Images" taken by a plain file: no picture can be written there.
    ASSERT_TRUE(QDir(folder + QStringLiteral("/Images")).removeRecursively());
    QFile blocker(folder + QStringLiteral("/Images"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QStringList told;
    recorder->onPictureFailure = [&](const QString& sentence) { told << sentence; };
    bool flew = false;
    recorder->onPicture = [&](const QImage&) { flew = true; };

    ASSERT_EQ(stepsAfter({{0.5, 0.5, 1.0}}), 1u);
    const GuideStep& step = recorder->guide().steps[0];
    EXPECT_FALSE(step.image);
    EXPECT_EQ(step.click, (GuidePoint{0.5, 0.5}));
    EXPECT_EQ(step.origin, GuideStep::Origin::click);
    // The step keeps why it has no picture; the person is told which step and why.
    ASSERT_TRUE(step.imageFailure);
    EXPECT_TRUE(step.imageFailure->contains(folder + QStringLiteral("/Images")))
        << step.imageFailure->toStdString();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], QStringLiteral("Step 1 was added without its picture. ") + *step.imageFailure);
    EXPECT_FALSE(flew);
    const auto saved = loadGuide(folder);
    ASSERT_TRUE(saved && saved->steps.size() == 1u) << "the step is saved in its place";
    EXPECT_EQ(saved->steps[0].imageFailure, step.imageFailure);

    // Once pictures can be written again, the next step's saved picture brings a count in place of
    // the failure's sentence.
    QStringList counted;
    recorder->onPictureSavedAfterFailure = [&](const QString& sentence) { counted << sentence; };
    ASSERT_TRUE(blocker.remove());
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Images")));
    ASSERT_EQ(stepsAfter({{0.2, 0.2, 2.0}}), 2u);
    EXPECT_TRUE(recorder->guide().steps[1].image);
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(counted, QStringList{QStringLiteral("1 step was added without its picture.")});
}

TEST_F(GuideRecorderTest, FlushWithNothingPendingReturns) {
    flush();
    EXPECT_EQ(changes, 0);
}

TEST_F(GuideRecorderTest, VideoTimesComeFromTheHostTimesOfTheSteps) {
    recorder->capture(std::nullopt, GuideStep::Origin::manual, 10.0);
    recorder->capture(std::nullopt, GuideStep::Origin::manual, 20.0);
    recorder->capture(std::nullopt, GuideStep::Origin::manual, 30.0);
    flush();
    auto times = recorder->setVideoTimes([](double host) -> std::optional<double> {
        if (host >= 30) return std::nullopt; // past the end of the recording
        return host - 9.5;
    });
    ASSERT_TRUE(times);
    ASSERT_EQ(times->steps.size(), 3u);
    EXPECT_EQ(times->steps[0].videoTime, 0.5);
    EXPECT_EQ(times->steps[1].videoTime, 10.5);
    EXPECT_FALSE(times->steps[2].videoTime);
    EXPECT_EQ(loadGuide(folder)->steps, times->steps);

    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto failed = recorder->setVideoTimes([](double) { return std::optional<double>(1); });
    EXPECT_FALSE(failed) << "a save that fails is passed on";
    EXPECT_EQ(recorder->guide().steps[0].videoTime, 1) << "the new times stay in memory";
}

} // namespace
} // namespace nembor
