// Guide capture without a video on the real X display (Xvfb under the test runner): the guide
// frame stream, and clicks made with XTest becoming steps.
#include "guides/GuidePackage.h"
#include "platform/capture/ScreenContent.h"
#include "platform/capture/TestPatternWindow.h"
#include "platform/core/MonotonicClock.h"
#include "platform/input/SyntheticDesktop.h"
#include "recording/GuideStepCapture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace nembor {
namespace {

bool eventually(const std::function<bool()>& condition) {
    QDeadlineTimer deadline(8000);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void settle(int ms = 200) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class GuideCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(probeScreenCapture()) << probeScreenCapture().error().message.toStdString();
        auto content = readScreenContent(true);
        ASSERT_TRUE(content && !content->displays.empty());
        display = content->displays.front();
        ASSERT_TRUE(temporary.isValid());
    }

    Guide newGuide() {
        Guide guide;
        guide.id = QUuid::createUuid();
        guide.created = QDateTime::currentDateTimeUtc();
        return guide;
    }

    ScreenDisplay display;
    QTemporaryDir temporary;
};

TEST_F(GuideCaptureTest, StreamFillsItsStoreAndEveryStopEmptiesIt) {
    auto filter = NemborRecorder::contentFilter(display);
    ASSERT_TRUE(filter);
    auto made = GuideFrameStream::make(*filter);
    ASSERT_TRUE(made) << made.error().message.toStdString();
    GuideFrameStream& stream = **made;
    EXPECT_EQ(stream.pixelSize(), encodableSize(display.frame.width(), display.frame.height()));
    EXPECT_EQ(stream.configuration().framesPerSecond, 15);
    EXPECT_EQ(stream.configuration().queueDepth, 5);
    EXPECT_FALSE(stream.isRunning());
    int failures = 0;
    stream.onFailure = [&](const CaptureError&) { ++failures; };

    stream.stop(); // stopped already: nothing happens
    ASSERT_TRUE(stream.start());
    ASSERT_TRUE(stream.start()) << "starting a running stream changes nothing";
    ASSERT_TRUE(eventually([&] { return bool(stream.frames()->frame(monotonicSeconds())); }));
    const auto frame = stream.frames()->frame(monotonicSeconds());
    EXPECT_EQ(QSize(frame->width, frame->height), stream.pixelSize().toSize());
    EXPECT_LE(frame->time, monotonicSeconds()) << "frames are stamped on the capture clock";

    stream.stop();
    EXPECT_FALSE(stream.isRunning());
    EXPECT_FALSE(stream.frames()->frame(monotonicSeconds()));
    settle();
    EXPECT_EQ(failures, 0) << "a stop asked for is never a failure";

    ASSERT_TRUE(stream.start()) << "a stopped stream starts again";
    ASSERT_TRUE(eventually([&] { return bool(stream.frames()->frame(monotonicSeconds())); }));
    stream.handleStop(CaptureError{QStringLiteral("The display could not be read.")});
    stream.handleStop(CaptureError{QStringLiteral("again")});
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(stream.isRunning());
    EXPECT_FALSE(stream.frames()->frame(monotonicSeconds())) << "after a failure the store is empty";
}

TEST_F(GuideCaptureTest, AWindowStreamHasTheWindowsSize) {
    const int slot = int(getpid() % 24);
    auto window =
        TestPatternWindow::open(QRect(QPoint(60 + (slot % 8) * 200, 60 + (slot / 8) * 250), QSize(300, 200)),
                                QStringLiteral("Guide window"));
    ASSERT_TRUE(window) << window.error().message.toStdString();
    ScreenWindow source;
    source.id = (*window)->id();
    auto filter = NemborRecorder::contentFilter(source);
    ASSERT_TRUE(filter) << filter.error().message.toStdString();
    auto stream = GuideFrameStream::make(*filter);
    ASSERT_TRUE(stream && (*stream)->start());
    ASSERT_TRUE(eventually([&] { return bool((*stream)->frames()->frame(monotonicSeconds())); }));
    const auto frame = (*stream)->frames()->frame(monotonicSeconds());
    EXPECT_EQ(QSize(frame->width, frame->height), QSize(300, 200));
}

// One recording in guide mode: two clicks `apart` points apart, one right after the other.
struct ClickRun {
    int apart;
    std::size_t steps;
};

class GuideClicks : public GuideCaptureTest, public ::testing::WithParamInterface<ClickRun> {};

TEST_P(GuideClicks, BecomeStepsWithPicturesOfTheScreenAndClickRings) {
    auto desk = SyntheticDesktop::open();
    ASSERT_TRUE(desk);
    const QString folder = makeGuidePackage(temporary.path()).value();
    auto made = GuideStepCapture::make(display, folder, newGuide(), {});
    ASSERT_TRUE(made) << made.error().message.toStdString();
    GuideStepCapture& capture = **made;
    int alerts = 0;
    capture.recorder().alert = [&] { ++alerts; };

    capture.addStep();
    EXPECT_EQ(alerts, 1) << "Add Step before the recording runs gives the alert";
    EXPECT_EQ(capture.recorder().pending(), 0);

    ASSERT_TRUE(capture.start());
    ASSERT_TRUE(eventually([&] { return bool(capture.stream().frames()->frame(monotonicSeconds())); }));
    settle(); // the click monitor is listening
    const QPoint first = display.frame.topLeft() + QPoint(200, 150);
    int asked = 0;
    capture.recorder().onChange = [&] { ++asked; };
    (*desk)->movePointer(first);
    (*desk)->click(1);
    (*desk)->sync();
    ASSERT_TRUE(eventually([&] { return asked > 0; })) << "the first click is taken";
    (*desk)->movePointer(first + QPoint(GetParam().apart, 0));
    (*desk)->click(1);
    (*desk)->sync();
    settle(300);

    bool finished = false;
    capture.finish([&] { finished = true; });
    ASSERT_TRUE(eventually([&] { return finished; }));
    EXPECT_FALSE(capture.isRecording());
    EXPECT_EQ(alerts, 1);

    const Guide& guide = capture.recorder().guide();
    ASSERT_EQ(guide.steps.size(), GetParam().steps);
    for (const GuideStep& step : guide.steps) {
        ASSERT_TRUE(step.image);
        QImageReader picture(guideImagePath(folder, *step.image).value());
        EXPECT_EQ(picture.size(), display.frame.size());
        EXPECT_EQ(QSize(step.pixelWidth, step.pixelHeight), display.frame.size());
        ASSERT_TRUE(step.click);
        EXPECT_NEAR(step.click->y, 150.0 / display.frame.height(), 1e-6);
        ASSERT_EQ(step.annotations.size(), 1u);
        EXPECT_EQ(step.annotations[0].kind, GuideAnnotation::Kind::click);
    }
    EXPECT_NEAR(guide.steps[0].click->x, 200.0 / display.frame.width(), 1e-6);

    QFile stored(folder + QStringLiteral("/guide.json"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonArray steps =
        QJsonDocument::fromJson(stored.readAll()).object().value(QStringLiteral("steps")).toArray();
    ASSERT_EQ(std::size_t(steps.size()), GetParam().steps);
    for (const auto& step : steps)
        EXPECT_EQ(step.toObject()
                      .value(QStringLiteral("annotations"))
                      .toArray()
                      .first()
                      .toObject()
                      .value(QStringLiteral("kind")),
                  QStringLiteral("click"));
}

INSTANTIATE_TEST_SUITE_P(TenPointsApartAreTwoStepsFiveAreOne, GuideClicks,
                         ::testing::Values(ClickRun{10, 2}, ClickRun{5, 1}),
                         [](const ::testing::TestParamInfo<ClickRun>& run) {
                             return "Apart" + std::to_string(run.param.apart);
                         });

TEST_F(GuideCaptureTest, AddStepWhileRecordingTakesAManualStepAndNoneWhilePaused) {
    const QString folder = makeGuidePackage(temporary.path()).value();
    GuideStepCapture::Options options;
    options.stepOnClick = false;
    auto made = GuideStepCapture::make(display, folder, newGuide(), options);
    ASSERT_TRUE(made);
    GuideStepCapture& capture = **made;
    int alerts = 0;
    capture.recorder().alert = [&] { ++alerts; };
    ASSERT_TRUE(capture.start());
    ASSERT_TRUE(eventually([&] { return bool(capture.stream().frames()->frame(monotonicSeconds())); }));
    capture.addStep();
    capture.pause();
    capture.addStep();
    EXPECT_EQ(alerts, 1);
    bool finished = false;
    capture.finish([&] { finished = true; });
    ASSERT_TRUE(eventually([&] { return finished; }));
    ASSERT_EQ(capture.recorder().guide().steps.size(), 1u);
    EXPECT_EQ(capture.recorder().guide().steps[0].origin, GuideStep::Origin::manual);
}

} // namespace
} // namespace nembor
